/*
 * desktop.cpp: what the desktops (POSIX and Windows) share: the present,
 * the end, the view and its limit, all plain GL and the standard library.
 * See platform.h.
 */
#include "platform.h"

#include "graphics.h"

#include <cstdlib>

/* A desktop GL context lives as long as its window. */
void watchContext(void (*)()) {}

/* Copy, do not swap (platform.h says why).  Raster position (x, y) is the
 * pixel (x, y) under the one-unit-per-pixel projection, exactly, and lies
 * inside the viewport (the rectangle lies in the drawn part), so it is
 * valid.  The copy's cost is the rectangle's: the edit cycle hands over
 * only what it changed. */
void showFrame(int x, int y, int width, int height)
{
	glDrawBuffer(GL_FRONT);
	glRasterPos2i(x, y);
	glCopyPixels(x, y, width, height, GL_COLOR);
	glDrawBuffer(GL_BACK);
	glFlush();
}

/* Desktop GL lights, for a point at whole vertex (x, y), the pixel (x, y):
 * the plain projection is exact. */
void setPixelView(int width, int height)
{
	glViewport(0, 0, width, height);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0.0, static_cast<double>(width), 0.0, static_cast<double>(height), -1.0, 1.0);
}

/* GL's largest viewport, asked once: it is fixed for the one context the
 * program has. */
void viewLimit(int *width, int *height)
{
	static GLint limit[2] = {0, 0};
	static bool asked = false;
	if (!asked) {
		glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
		asked = true;
	}
	*width = limit[0];
	*height = limit[1];
}

void endProgram()
{
	exit(0);
}
