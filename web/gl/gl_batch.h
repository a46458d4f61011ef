/*
 * gl_batch: the web build's layer under the program's GL 1.1 calls.
 *
 * Why: in the browser every glBegin/glEnd pair becomes a WebGL draw call of
 * Emscripten's immediate-mode emulation, and an edit cycle at 500 points
 * makes about a thousand of them (each marker its own pair, with two point
 * size changes).  The layer collects the vertices of glBegin(GL_POINTS) ..
 * glEnd into one buffer while the colour and the point size stay the same,
 * and hands each run to the emulation as one glDrawArrays: an edit cycle
 * then draws four times (markers and circle, erased and drawn).  The
 * program's sources do not change: the layer defines the GL entry points
 * themselves, so app/, edit/ and raster/ call it without knowing; underneath
 * it calls Emscripten's own functions by their emscripten_gl names (and two
 * through gl_real.js), which draw the pixels exactly as without the layer.
 *
 * The calls it implements: the fifteen the program makes on the web, and
 * glFinish and glReadPixels, which whoever reads the picture back (the
 * benchmark) calls.  The build checks that the program calls no other GL
 * function (check_imports.mjs, from the .wasm's imports): one would reach
 * the emulation past the layer's state.
 *
 *   glBegin glEnd glVertex2i            GL_POINTS batched; any other mode is
 *                                       passed through unbatched
 *   glColor4fv glPointSize              the current colour and size; a run
 *                                       is drawn when either changes
 *   glClear glClearColor glViewport     passed through (glClear and
 *   glMatrixMode glLoadIdentity glOrtho glViewport and the two matrix loads
 *                                       draw the pending run first)
 *   glFlush glFinish glReadPixels       draw the pending run, then pass
 *                                       through
 *   glGetError                          draws the pending run, then the one
 *                                       pending code (below)
 *   glGetIntegerv glGetString           passed through (GLU's strings are
 *                                       the platform's, not GL's); seven
 *                                       GL 1.1 names WebGL lacks
 *                                       (GL_DOUBLEBUFFER, GL_STEREO,
 *                                       GL_AUX_BUFFERS, GL_ACCUM_*_BITS)
 *                                       are refused here as WebGL would,
 *                                       GL_INVALID_ENUM and nothing
 *                                       written, without asking it (each
 *                                       it is asked for is a warning on
 *                                       the browser's console)
 *
 * GL's rules kept: between glBegin and glEnd only glVertex2i and glColor4fv
 * are allowed; every other call there records GL_INVALID_OPERATION and does
 * nothing (glGetError returns 0), as do glBegin inside a pair and glEnd
 * outside one.  glPointSize of 0 or less records GL_INVALID_VALUE, as does
 * glOrtho with an empty range.  The rest is checked where it is passed to.
 *
 * Errors: one pending code, as WebGL keeps it.  The first error wins: when
 * the layer finds one, any code already pending underneath is taken first
 * and kept instead.  glGetError returns the layer's code if it holds one,
 * else what the GL underneath has pending.
 *
 * Invariants (the first checked with assert in gl_batch.cpp, all of them
 * by tests/webgl_batch_test.cpp):
 *   - the run holds 0 .. RUN_CAPACITY vertices, all drawn with runColor and
 *     runSize, which were the current colour and size when each was added;
 *   - the calls passed through that use the current colour or size
 *     (another mode's glBegin, glGetIntegerv) find them set underneath;
 *   - vertices are drawn in the order they came: a run is drawn before any
 *     call that could be affected by it or change what its vertices mean.
 * A run is never left pending past a present: the program's every drawing
 * path ends in glFlush (presentFrame), and the browser shows the canvas
 * only after the callback returns.
 */
#ifndef ORBELANZA_GL_BATCH_H
#define ORBELANZA_GL_BATCH_H

/* Vertices one run holds; a fuller run is drawn and a new one started (the
 * order stays the same).  500 markers, or a window's clipped circle, fit in
 * one. */
enum { RUN_CAPACITY = 8192 };

#endif
