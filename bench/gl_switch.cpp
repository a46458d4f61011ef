/*
 * gl_switch.cpp: the switched GL entry points and their forwarding.  See
 * gl_switch.h, which lists them and says why.
 */
#include "gl_switch.h"

#include <GL/gl.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>

// Stands between the statically linked drawing code and libGL: a wrapper under each switched GL
// name asks passGL whether to go on, and if so calls through the realGL table. The table starts
// out all null and is filled by resolveGL, so a forwarded call made before that would jump through
// a null pointer. The switch and both counters are plain globals without locking, and nothing here
// resets the counts.
bool forwardGL = true;
long forwardedCalls = 0;
long droppedCalls = 0;

static struct {
	void (*begin)(GLenum);
	void (*end)();
	void (*vertex2i)(GLint, GLint);
	void (*color4fv)(const GLfloat *);
	void (*pointSize)(GLfloat);
	void (*drawBuffer)(GLenum);
	void (*rasterPos2i)(GLint, GLint);
	void (*copyPixels)(GLint, GLint, GLsizei, GLsizei, GLenum);
	void (*flush)();
	void (*viewport)(GLint, GLint, GLsizei, GLsizei);
	void (*matrixMode)(GLenum);
	void (*loadIdentity)();
	void (*ortho)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble, GLdouble);
} realGL;

// Each wrapper calls this exactly once, so the two counts add up to the switched calls made. A
// glBegin, glVertex2i, glEnd sequence adds 3 to one of them.
static bool passGL()
{
	if (forwardGL) {
		forwardedCalls++;
		return true;
	}
	droppedCalls++;
	return false;
}

extern "C" {
__attribute__((visibility("hidden"))) void switchedBegin(GLenum mode) __asm__("glBegin");
__attribute__((visibility("hidden"))) void switchedEnd() __asm__("glEnd");
__attribute__((visibility("hidden"))) void switchedVertex2i(GLint x, GLint y) __asm__("glVertex2i");
__attribute__((visibility("hidden"))) void switchedColor4fv(const GLfloat *v) __asm__("glColor4fv");
__attribute__((visibility("hidden"))) void switchedPointSize(GLfloat size) __asm__("glPointSize");
__attribute__((visibility("hidden"))) void switchedDrawBuffer(GLenum mode) __asm__("glDrawBuffer");
__attribute__((visibility("hidden"))) void switchedRasterPos2i(GLint x,
                                                               GLint y) __asm__("glRasterPos2i");
__attribute__((visibility("hidden"))) void
switchedCopyPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum type) __asm__("glCopyPixels");
__attribute__((visibility("hidden"))) void switchedFlush() __asm__("glFlush");
__attribute__((visibility("hidden"))) void switchedViewport(GLint x, GLint y, GLsizei w,
                                                            GLsizei h) __asm__("glViewport");
__attribute__((visibility("hidden"))) void switchedMatrixMode(GLenum mode) __asm__("glMatrixMode");
__attribute__((visibility("hidden"))) void switchedLoadIdentity() __asm__("glLoadIdentity");
__attribute__((visibility("hidden"))) void switchedOrtho(GLdouble l, GLdouble r, GLdouble b,
                                                         GLdouble t, GLdouble n,
                                                         GLdouble f) __asm__("glOrtho");
}

void switchedBegin(GLenum mode)
{
	if (passGL())
		realGL.begin(mode);
}

// Flip forwardGL only outside a begin/end pair; otherwise libGL sees one half of it.
void switchedEnd()
{
	if (passGL())
		realGL.end();
}

void switchedVertex2i(GLint x, GLint y)
{
	if (passGL())
		realGL.vertex2i(x, y);
}

void switchedColor4fv(const GLfloat *v)
{
	if (passGL())
		realGL.color4fv(v);
}

void switchedPointSize(GLfloat size)
{
	if (passGL())
		realGL.pointSize(size);
}

// A dropped state call leaves libGL with the last forwarded value.
void switchedDrawBuffer(GLenum mode)
{
	if (passGL())
		realGL.drawBuffer(mode);
}

void switchedRasterPos2i(GLint x, GLint y)
{
	if (passGL())
		realGL.rasterPos2i(x, y);
}

void switchedCopyPixels(GLint x, GLint y, GLsizei w, GLsizei h, GLenum type)
{
	if (passGL())
		realGL.copyPixels(x, y, w, h, type);
}

void switchedFlush()
{
	if (passGL())
		realGL.flush();
}

void switchedViewport(GLint x, GLint y, GLsizei w, GLsizei h)
{
	if (passGL())
		realGL.viewport(x, y, w, h);
}

void switchedMatrixMode(GLenum mode)
{
	if (passGL())
		realGL.matrixMode(mode);
}

void switchedLoadIdentity()
{
	if (passGL())
		realGL.loadIdentity();
}

void switchedOrtho(GLdouble l, GLdouble r, GLdouble b, GLdouble t, GLdouble n, GLdouble f)
{
	if (passGL())
		realGL.ortho(l, r, b, t, n, f);
}

static void *lookUp(const char *name)
{
	// RTLD_NEXT searches the objects loaded after this one, so the result is not the wrapper
	// itself.
	void *f = dlsym(RTLD_NEXT, name);
	if (!f) {
		fprintf(stderr, "gl_switch: libGL has no %s\n", name);
		exit(2);
	}
	return f;
}

void resolveGL()
{
	realGL.begin = reinterpret_cast<void (*)(GLenum)>(lookUp("glBegin"));
	realGL.end = reinterpret_cast<void (*)()>(lookUp("glEnd"));
	realGL.vertex2i = reinterpret_cast<void (*)(GLint, GLint)>(lookUp("glVertex2i"));
	realGL.color4fv = reinterpret_cast<void (*)(const GLfloat *)>(lookUp("glColor4fv"));
	realGL.pointSize = reinterpret_cast<void (*)(GLfloat)>(lookUp("glPointSize"));
	realGL.drawBuffer = reinterpret_cast<void (*)(GLenum)>(lookUp("glDrawBuffer"));
	realGL.rasterPos2i = reinterpret_cast<void (*)(GLint, GLint)>(lookUp("glRasterPos2i"));
	realGL.copyPixels = reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei, GLenum)>(
	        lookUp("glCopyPixels"));
	realGL.flush = reinterpret_cast<void (*)()>(lookUp("glFlush"));
	realGL.viewport =
	        reinterpret_cast<void (*)(GLint, GLint, GLsizei, GLsizei)>(lookUp("glViewport"));
	realGL.matrixMode = reinterpret_cast<void (*)(GLenum)>(lookUp("glMatrixMode"));
	realGL.loadIdentity = reinterpret_cast<void (*)()>(lookUp("glLoadIdentity"));
	realGL.ortho = reinterpret_cast<void (*)(GLdouble, GLdouble, GLdouble, GLdouble, GLdouble,
	                                         GLdouble)>(lookUp("glOrtho"));
}
