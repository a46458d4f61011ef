/*
 * In-process GL for tests: one real GLUT window on $DISPLAY (Mesa under
 * Xvfb in the test run), vertex capture through GL feedback mode, and pixel
 * read-back.  Nothing here imitates GL: what the tests see is what GL did.
 */
#ifndef ORBELANZA_GL_WINDOW_H
#define ORBELANZA_GL_WINDOW_H

#include <GL/gl.h>

#include <functional>
#include <vector>

struct Vertex2 {
	long long x, y;
	bool operator==(const Vertex2 &o) const
	{
		return x == o.x && y == o.y;
	}
};

/* Opens the test window once per process (width by height, double-buffered
 * RGB, like the program's) and makes its context current.  Later calls only
 * make sure it is current.  Leaves the projection at one unit per pixel for
 * the window's size and no GL error pending.  Without $DISPLAY it ends the
 * process with status 2.  The tests and the benchmarks share it. */
void openTestWindow(int width = 480, int height = 360);

/* Runs draw() in GL_FEEDBACK mode and returns the point vertices GL received,
 * in order, repeats included, as integers.  The projection during the
 * capture maps [left - 0.5, right + 0.5] x [bottom - 0.5, top + 0.5] onto the
 * view volume, so every vertex with left <= x <= right, bottom <= y <= top is
 * kept and every other is dropped by GL's own clipping.  The rectangle may
 * be at most GL_MAX_VIEWPORT_DIMS wide and high (16384 on llvmpipe), since
 * the capture maps one unit to one pixel of the viewport to keep the
 * coordinates exact; a larger one aborts the test.  Restores the
 * projection and matrix mode afterwards.  overflow is set when the feedback
 * buffer was too small (the capture is then incomplete). */
std::vector<Vertex2> captureVertices(const std::function<void()> &draw, long long left,
                                     long long bottom, long long right, long long top,
                                     bool *overflow = nullptr);

/* RGB of every pixel of the back buffer (the one drawn into), bottom row
 * first, 3 bytes a pixel. */
std::vector<unsigned char> readBackBuffer(int width, int height);

/* Sets the one-unit-per-pixel projection of the program for width by height
 * (viewport, ortho 0..w, 0..h, model-view identity), leaving GL_PROJECTION
 * current as the program does. */
void setPixelProjection(int width, int height);

#endif
