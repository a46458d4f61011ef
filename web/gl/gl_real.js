/*
 * gl_real.js: the two GL functions of Emscripten's that gl_batch.cpp cannot
 * reach by their emscripten_gl names.
 *
 * gl_batch.cpp defines the GL entry points the program calls, and reaches
 * Emscripten's own underneath through the copies Emscripten exports as
 * emscripten_glBegin, emscripten_glClear and so on.  A WebAssembly import is
 * bound once, when the module is instantiated.  The GL emulation replaces
 * glGetIntegerv and glGetString (both names, gl and emscripten_gl) when it is
 * set up on a context, which is after that: an import of either would keep
 * WebGL's own function, which answers none of the emulation's names
 * (GL_MAX_TEXTURE_UNITS, three ARB limits) and gives GL_EXTENSIONS without
 * the names the emulation adds (the report's extensions line).  So these
 * two look the function up at each call.  (The emulation replaces more,
 * glEnable, glGetBooleanv, the shader calls among them, but the layer
 * calls none of those.)
 */
mergeInto(LibraryManager.library, {
	currentGetIntegerv__deps: ['glGetIntegerv'],
	currentGetIntegerv: function(name, value) { _glGetIntegerv(name, value); },
	currentGetString__deps: ['glGetString'],
	currentGetString: function(name) { return _glGetString(name); },
});
