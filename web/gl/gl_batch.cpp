/*
 * gl_batch.cpp: the GL 1.1 entry points of the web build, batching points.
 * See gl_batch.h for what and why.
 */
#include "gl_batch.h"

#include <GL/gl.h>

#include <cassert>
#include <cstring>

/* Emscripten's own implementations (gl_real.js), called underneath. */
extern "C" {
void realBegin(GLenum mode);
void realEnd();
void realVertex2i(GLint x, GLint y);
void realColor4fv(const GLfloat *v);
void realPointSize(GLfloat size);
void realClear(GLbitfield mask);
void realClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a);
void realViewport(GLint x, GLint y, GLsizei width, GLsizei height);
void realMatrixMode(GLenum mode);
void realLoadIdentity();
void realOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f);
void realFlush();
void realFinish();
void realReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                    void *pixels);
GLenum realGetError();
void realGetIntegerv(GLenum name, GLint *value);
const GLubyte *realGetString(GLenum name);
void realDrawPoints(const GLfloat *xy, GLsizei count);
}

/* ---- state ---------------------------------------------------------------- */
enum Pair { OUTSIDE, INSIDE_POINTS, INSIDE_OTHER }; /* where we are in glBegin/glEnd */
static Pair pair = OUTSIDE;                         /* the current glBegin .. glEnd */
static GLfloat color[4] = {1, 1, 1, 1};             /* current colour, as last given */
static GLfloat size = 1;                            /* current point size */
static GLfloat runColor[4] = {1, 1, 1, 1};          /* colour of the pending run */
static GLfloat runSize = 1;                         /* point size of the pending run */
static GLfloat run[2 * RUN_CAPACITY];               /* pending run: x0, y0, x1, y1, ... */
static int runCount = 0;                            /* vertices in run */
static GLenum pending = GL_NO_ERROR;                /* the layer's pending error */

/* ---- errors --------------------------------------------------------------- */

/* Records code unless one is pending, here or underneath: the first error
 * wins, as in a GL with one error flag. */
static void recordError(GLenum code)
{
	if (pending != GL_NO_ERROR)
		return;
	GLenum below = realGetError();
	pending = below != GL_NO_ERROR ? below : code;
}

/* True (and GL_INVALID_OPERATION recorded) inside glBegin .. glEnd, where
 * the caller is not allowed. */
static bool insidePair()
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
	realColor4fv(runColor);
	realPointSize(runSize);
	realDrawPoints(run, runCount);
	runCount = 0;
}

/* Draws the pending run and gives the GL underneath the current colour and
 * size: before a call passed through that uses them.  Told every time
 * rather than tracked: the GL underneath starts afresh when a lost context
 * comes back. */
static void settleWithState()
{
	drawRun();
	realColor4fv(color);
	realPointSize(size);
}

/* ---- primitives ----------------------------------------------------------- */

extern "C" void glBegin(GLenum mode)
{
	if (insidePair())
		return;
	if (mode == GL_POINTS) {
		pair = INSIDE_POINTS;
		return;
	}
	/* Only points are batched; anything else goes through as it came. */
	settleWithState();
	pair = INSIDE_OTHER;
	realBegin(mode);
}

extern "C" void glEnd()
{
	if (pair == OUTSIDE) {
		recordError(GL_INVALID_OPERATION);
		return;
	}
	if (pair == INSIDE_OTHER)
		realEnd();
	pair = OUTSIDE;
}

extern "C" void glVertex2i(GLint x, GLint y)
{
	if (pair == INSIDE_OTHER) {
		realVertex2i(x, y);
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
		realColor4fv(color); /* per vertex there; else told when used */
}

extern "C" void glPointSize(GLfloat s)
{
	if (insidePair())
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
	if (insidePair())
		return;
	drawRun();
	realClear(mask);
}

extern "C" void glClearColor(GLclampf r, GLclampf g, GLclampf b, GLclampf a)
{
	if (insidePair())
		return;
	realClearColor(r, g, b, a); /* changes nothing a pending run draws */
}

extern "C" void glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
	if (insidePair())
		return;
	drawRun();
	realViewport(x, y, width, height);
}

extern "C" void glMatrixMode(GLenum mode)
{
	if (insidePair())
		return;
	realMatrixMode(mode); /* which matrix is current changes no vertex */
}

extern "C" void glLoadIdentity()
{
	if (insidePair())
		return;
	drawRun();
	realLoadIdentity();
}

extern "C" void glOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
	if (insidePair())
		return;
	if (l == r || b == t || n == f) {
		recordError(GL_INVALID_VALUE);
		return;
	}
	drawRun();
	realOrtho(l, r, b, t, n, f);
}

extern "C" void glFlush()
{
	if (insidePair())
		return;
	drawRun();
	realFlush();
}

extern "C" void glFinish()
{
	if (insidePair())
		return;
	drawRun();
	realFinish();
}

extern "C" void glReadPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum format, GLenum type,
                             void *pixels)
{
	if (insidePair())
		return;
	drawRun();
	realReadPixels(x, y, w, h, format, type, pixels);
}

extern "C" GLenum glGetError()
{
	if (insidePair())
		return GL_NO_ERROR;
	drawRun(); /* so that the pending run's own errors are seen */
	if (pending != GL_NO_ERROR) {
		GLenum code = pending;
		pending = GL_NO_ERROR;
		return code;
	}
	return realGetError();
}

extern "C" void glGetIntegerv(GLenum name, GLint *value)
{
	if (insidePair())
		return;
	settleWithState(); /* the current colour and size are queries too */
	realGetIntegerv(name, value);
}

extern "C" const GLubyte *glGetString(GLenum name)
{
	if (insidePair())
		return nullptr;
	return realGetString(name);
}
