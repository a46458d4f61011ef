/*
 * gl_real.js: Emscripten's own GL functions, under gl_batch.cpp's names.
 *
 * gl_batch.cpp defines the GL entry points the program calls, so the
 * emulation's functions of those names are no longer the program's; these
 * wrappers reach them.  Each looks its function up when called, not when
 * defined: the emulation replaces some (glGetIntegerv, glGetString,
 * glDrawArrays) when the context is created.
 */
mergeInto(LibraryManager.library, {
  realBegin__deps: ['glBegin'],
  realBegin: function(mode) { _glBegin(mode); },
  realEnd__deps: ['glEnd'],
  realEnd: function() { _glEnd(); },
  realVertex2i__deps: ['glVertex2i'],
  realVertex2i: function(x, y) { _glVertex2i(x, y); },
  realColor4fv__deps: ['glColor4fv'],
  realColor4fv: function(v) { _glColor4fv(v); },
  realPointSize__deps: ['glPointSize'],
  realPointSize: function(s) { _glPointSize(s); },
  realClear__deps: ['glClear'],
  realClear: function(mask) { _glClear(mask); },
  realClearColor__deps: ['glClearColor'],
  realClearColor: function(r, g, b, a) { _glClearColor(r, g, b, a); },
  realViewport__deps: ['glViewport'],
  realViewport: function(x, y, w, h) { _glViewport(x, y, w, h); },
  realMatrixMode__deps: ['glMatrixMode'],
  realMatrixMode: function(mode) { _glMatrixMode(mode); },
  realLoadIdentity__deps: ['glLoadIdentity'],
  realLoadIdentity: function() { _glLoadIdentity(); },
  realOrtho__deps: ['glOrtho'],
  realOrtho: function(l, r, b, t, n, f) { _glOrtho(l, r, b, t, n, f); },
  realFlush__deps: ['glFlush'],
  realFlush: function() { _glFlush(); },
  realFinish__deps: ['glFinish'],
  realFinish: function() { _glFinish(); },
  realReadPixels__deps: ['glReadPixels'],
  realReadPixels: function(x, y, w, h, format, type, pixels) {
    _glReadPixels(x, y, w, h, format, type, pixels);
  },
  realGetError__deps: ['glGetError'],
  realGetError: function() { return _glGetError(); },
  realGetIntegerv__deps: ['glGetIntegerv'],
  realGetIntegerv: function(name, value) { _glGetIntegerv(name, value); },
  realGetString__deps: ['glGetString'],
  realGetString: function(name) { return _glGetString(name); },

  /* One run of points, x0, y0, x1, y1, ... as floats at xy, drawn by the
   * emulation from a client-side vertex array (it copies them at the draw),
   * with the colour and point size already set. */
  realDrawPoints__deps: ['glVertexPointer', 'glEnableClientState', 'glDisableClientState',
                         'glDrawArrays'],
  realDrawPoints: function(xy, count) {
    _glVertexPointer(2, 0x1406 /* GL_FLOAT */, 0, xy);
    _glEnableClientState(0x8074 /* GL_VERTEX_ARRAY */);
    _glDrawArrays(0 /* GL_POINTS */, 0, count);
    _glDisableClientState(0x8074);
  },
});
