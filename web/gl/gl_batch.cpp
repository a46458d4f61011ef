/*
 * gl_batch.cpp: the GL 1.1 entry points of the web build, batching points.
 * See gl_batch.h for what and why.
 */
#include "gl_batch.h"

#include <GL/gl.h>

#include <cassert>
#include <cstring>

/* Underneath: Emscripten's own GL functions, which it also exports under
 * the prefix emscripten_ so that a program that defines the gl names
 * itself, as this layer does, still reaches them.  The emulation replaces
 * two of them when the context is made (gl_real.js): those are looked up at
 * each call. */
extern "C" {
void emscripten_glBegin(GLenum mode);
void emscripten_glEnd();
void emscripten_glVertex2i(GLint x, GLint y);
void emscripten_glColor4fv(const GLfloat *v);
void emscripten_glPointSize(GLfloat size);
void emscripten_glClear(GLbitfield mask);
void emscripten_glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void emscripten_glViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void emscripten_glMatrixMode(GLenum mode);
void emscripten_glLoadIdentity();
void emscripten_glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
void emscripten_glFlush();
void emscripten_glFinish();
void emscripten_glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                             void *pixels);
GLenum emscripten_glGetError();
void emscripten_glVertexPointer(GLint size, GLenum type, GLsizei stride, const void *pointer);
void emscripten_glEnableClientState(GLenum array);
void emscripten_glDisableClientState(GLenum array);
void emscripten_glDrawArrays(GLenum mode, GLint first, GLsizei count);
void currentGetIntegerv(GLenum name, GLint *value);
const GLubyte *currentGetString(GLenum name);
}

#ifdef ORBELANZA_GL_TEMP_BUFFER_BYTES
/* A full run's vertices must fit the emulation's temporary buffers, which
 * the web build sizes for it (web/gl/CMakeLists.txt): a larger draw would
 * find no buffer there. */
static_assert(RUN_CAPACITY * 2 * sizeof(GLfloat) <= ORBELANZA_GL_TEMP_BUFFER_BYTES,
              "a full run does not fit the emulation's temporary buffers");
#endif

/* ---- state ---------------------------------------------------------------- */
enum Pair { OUTSIDE, INSIDE_POINTS, INSIDE_OTHER }; /* where we are in glBegin/glEnd */
static Pair pair = OUTSIDE;                         /* the current glBegin .. glEnd */
static GLfloat color[4] = {1, 1, 1, 1};             /* current colour, as last given */
static GLfloat size = 1;                            /* current point size */
static GLfloat runColor[4] = {1, 1, 1, 1};          /* colour of the pending run */
static GLfloat runSize = 1;                         /* point size of the pending run */
static GLfloat run[2 * RUN_CAPACITY];               /* pending run: x0, y0, x1, y1, ... */
static int runCount = 0;                            /* vertices in run */
static GLenum pendingError = GL_NO_ERROR;           /* the layer's pending error */

/* ---- errors --------------------------------------------------------------- */

/* Records code unless one is pending, here or underneath: the first error
 * wins, as in a GL with one error flag. */
static void recordError(GLenum code)
{
	if (pendingError != GL_NO_ERROR)
		return;
	GLenum below = emscripten_glGetError();
	pendingError = below != GL_NO_ERROR ? below : code;
}

/* True (and GL_INVALID_OPERATION recorded) inside glBegin .. glEnd, where
 * the caller is not allowed. */
static bool refuseInsidePair()
{
	if (pair == OUTSIDE)
		return false;
	recordError(GL_INVALID_OPERATION);
	return true;
}

/* ---- the run -------------------------------------------------------------- */

static bool sameColor(const GLfloat *a, const GLfloat *b)
{
	return std::memcmp(a, b, 4 * sizeof(GLfloat)) == 0; /* bits, so NaN matches itself */
}

/* Draws the pending run with its colour and size. */
static void drawRun()
{
	assert(runCount >= 0 && runCount <= RUN_CAPACITY);
	if (runCount == 0)
		return;
	emscripten_glColor4fv(runColor);
	emscripten_glPointSize(runSize);
	/* From a client-side vertex array, which the emulation copies at the
	 * draw. */
	emscripten_glVertexPointer(2, GL_FLOAT, 0, run);
	emscripten_glEnableClientState(GL_VERTEX_ARRAY);
	emscripten_glDrawArrays(GL_POINTS, 0, runCount);
	emscripten_glDisableClientState(GL_VERTEX_ARRAY);
	runCount = 0;
}

/* Draws the pending run and gives the GL underneath the current colour and
 * size: before a call passed through that uses them.  Told every time
 * rather than tracked: the GL underneath starts afresh when a lost context
 * comes back. */
static void drawRunAndSyncState()
{
	drawRun();
	emscripten_glColor4fv(color);
	emscripten_glPointSize(size);
}

/* ---- primitives ----------------------------------------------------------- */

extern "C" void glBegin(GLenum mode)
{
	if (refuseInsidePair())
		return;
	if (mode == GL_POINTS) {
		pair = INSIDE_POINTS;
		return;
	}
	/* Only points are batched; anything else goes through as it came. */
	drawRunAndSyncState();
	pair = INSIDE_OTHER;
	emscripten_glBegin(mode);
}

extern "C" void glEnd()
{
	if (pair == OUTSIDE) {
		recordError(GL_INVALID_OPERATION);
		return;
	}
	if (pair == INSIDE_OTHER)
		emscripten_glEnd();
	pair = OUTSIDE;
}

extern "C" void glVertex2i(GLint x, GLint y)
{
	if (pair == INSIDE_OTHER) {
		emscripten_glVertex2i(x, y);
		return;
	}
	if (pair == OUTSIDE)
		return; /* GL leaves a vertex outside a pair undefined; we draw nothing */
	if (runCount > 0 &&
	    (runCount == RUN_CAPACITY || runSize != size || !sameColor(runColor, color)))
		drawRun();
	if (runCount == 0) {
		std::memcpy(runColor, color, sizeof color);
		runSize = size;
	}
	/* As the emulation stores glVertex2i: the nearest float. */
	run[2 * runCount] = static_cast<GLfloat>(x);
	run[2 * runCount + 1] = static_cast<GLfloat>(y);
	runCount += 1;
	assert(sameColor(runColor, color) && runSize == size);
}

/* ---- current state -------------------------------------------------------- */

extern "C" void glColor4fv(const GLfloat *v)
{
	std::memcpy(color, v, sizeof color);
	if (pair == INSIDE_OTHER)
		emscripten_glColor4fv(color); /* per vertex there; else told when used */
}

extern "C" void glPointSize(GLfloat s)
{
	if (refuseInsidePair())
		return;
	if (!(s > 0)) {
		recordError(GL_INVALID_VALUE);
		return;
	}
	size = s;
}

/* ---- passed through ------------------------------------------------------- */

extern "C" void glClear(GLbitfield mask)
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glClear(mask);
}

extern "C" void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
	if (refuseInsidePair())
		return;
	emscripten_glClearColor(r, g, b, a); /* changes nothing a pending run draws */
}

extern "C" void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glViewport(x, y, width, height);
}

extern "C" void glMatrixMode(GLenum mode)
{
	if (refuseInsidePair())
		return;
	emscripten_glMatrixMode(mode); /* which matrix is current changes no vertex */
}

extern "C" void glLoadIdentity()
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glLoadIdentity();
}

extern "C" void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
	if (refuseInsidePair())
		return;
	if (l == r || b == t || n == f) {
		recordError(GL_INVALID_VALUE);
		return;
	}
	drawRun();
	emscripten_glOrtho(l, r, b, t, n, f);
}

extern "C" void glFlush()
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glFlush();
}

extern "C" void glFinish()
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glFinish();
}

extern "C" void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                             void *pixels)
{
	if (refuseInsidePair())
		return;
	drawRun();
	emscripten_glReadPixels(x, y, w, h, format, type, pixels);
}

extern "C" GLenum glGetError()
{
	if (refuseInsidePair())
		return GL_NO_ERROR;
	drawRun(); /* so that the pending run's own errors are seen */
	if (pendingError != GL_NO_ERROR) {
		GLenum code = pendingError;
		pendingError = GL_NO_ERROR;
		return code;
	}
	return emscripten_glGetError();
}

/* The framebuffer's GL 1.1 properties that WebGL has no name for, which the
 * start-up report asks for (app.cpp): WebGL would refuse each with
 * GL_INVALID_ENUM, writing nothing, and say so on the browser's console
 * every time.  Refused here the same way, without asking it. */
static bool unknownToWebGL(GLenum name)
{
	switch (name) {
	case GL_DOUBLEBUFFER:
	case GL_STEREO:
	case GL_AUX_BUFFERS:
	case GL_ACCUM_RED_BITS:
	case GL_ACCUM_GREEN_BITS:
	case GL_ACCUM_BLUE_BITS:
	case GL_ACCUM_ALPHA_BITS: return true;
	default: return false;
	}
}

extern "C" void glGetIntegerv(GLenum name, GLint *value)
{
	if (refuseInsidePair())
		return;
	if (unknownToWebGL(name)) {
		drawRun(); /* its errors, if any, came first */
		recordError(GL_INVALID_ENUM);
		return;
	}
	drawRunAndSyncState(); /* the current colour and size are queries too */
	currentGetIntegerv(name, value);
}

extern "C" const GLubyte *glGetString(GLenum name)
{
	if (refuseInsidePair())
		return nullptr;
	return currentGetString(name);
}
