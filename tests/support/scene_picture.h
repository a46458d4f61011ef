/*
 * Pictures of the scene for the in-process tests: read-back buffers, the
 * picture the scene should leave over a given one, and comparison by color
 * distance (COLOR_TOLERANCE, color_tolerance.h, says why), never byte for
 * byte.  These pictures are GL's: bottom row first (GlPicture), unlike the
 * end-to-end tests' pictures of X (top row first, xharness.h).
 *
 * Where the pixels are (checked on llvmpipe): a size-1 GL point at vertex
 * (x, y) lights pixel (x, y), column x from the left and row y from the
 * bottom; a marker, a point of size 3, lights the 3x3 block around it.
 */
#ifndef ORBELANZA_SCENE_PICTURE_H
#define ORBELANZA_SCENE_PICTURE_H

#include "color_tolerance.h"
#include "edit.h"
#include "gl_window.h"

#include <GL/gl.h>
#include <GL/glut.h>

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

/* RGB, 3 bytes a pixel, bottom row first (as glReadPixels gives it). */
typedef std::vector<unsigned char> GlPicture;

inline unsigned char colorByte(float c)
{
	return static_cast<unsigned char>(c * 255.0f + 0.5f);
}

inline GlPicture uniformPicture(int w, int h, const Color &c)
{
	GlPicture p(static_cast<size_t>(w) * h * 3);
	for (size_t i = 0; i < p.size(); i += 3) {
		p[i] = colorByte(c.r);
		p[i + 1] = colorByte(c.g);
		p[i + 2] = colorByte(c.b);
	}
	return p;
}

inline void paint(GlPicture &p, int w, int h, long long x, long long y, const Color &c)
{
	if (x < 0 || y < 0 || x >= w || y >= h)
		return;
	size_t i = (static_cast<size_t>(y) * w + static_cast<size_t>(x)) * 3;
	p[i] = colorByte(c.r);
	p[i + 1] = colorByte(c.g);
	p[i + 2] = colorByte(c.b);
}

/* base with the current scene painted on it in color (pointColor: what
 * drawScene(false) should leave in a w by h window; backgroundColor: what
 * drawScene(true) should): the 3x3 block of every marker (from
 * points[] directly), and every circle pixel that GL receives from
 * drawScene(false) inside the window (feedback capture; the markers come
 * first in that capture, so the ones inside the window are skipped). */
inline GlPicture sceneOver(const GlPicture &base, int w, int h, const Color &color = pointColor)
{
	GlPicture p = base;
	int markersInside = 0;
	for (int i = 0; i < pointCount; i++) {
		long long x = static_cast<long long>(points[i].x);
		long long y = static_cast<long long>(points[i].y);
		markersInside += x >= 0 && x < w && y >= 0 && y < h;
		for (int dx = -1; dx <= 1; dx++)
			for (int dy = -1; dy <= 1; dy++)
				paint(p, w, h, x + dx, y + dy, color);
	}
	std::vector<Vertex2> v = captureVertices([] { drawScene(false); }, 0, 0, w - 1, h - 1);
	for (size_t i = static_cast<size_t>(markersInside); i < v.size(); i++)
		paint(p, w, h, v[i].x, v[i].y, color);
	return p;
}

/* Pixels of a and b (both w wide) whose colours differ by more than
 * tolerance in some channel; the first few are described in *where. */
inline int differences(const GlPicture &a, const GlPicture &b, int w, int tolerance,
                       std::string *where)
{
	if (a.size() != b.size()) {
		*where = "pictures of different sizes";
		return -1;
	}
	std::ostringstream out;
	int n = 0;
	for (size_t i = 0; i < a.size(); i += 3) {
		int d = 0;
		for (int k = 0; k < 3; k++) {
			int e = std::abs(a[i + k] - b[i + k]);
			d = e > d ? e : d;
		}
		if (d <= tolerance)
			continue;
		if (n++ < 8) {
			size_t px = i / 3;
			out << " (" << px % w << "," << px / w << "): " << int(a[i]) << ","
			    << int(a[i + 1]) << "," << int(a[i + 2]) << " vs " << int(b[i]) << ","
			    << int(b[i + 1]) << "," << int(b[i + 2]) << ";";
		}
	}
	*where = out.str();
	return n;
}

/* The front buffer (what the window shows), like readBackBuffer. */
inline GlPicture readFrontBuffer(int w, int h)
{
	GlPicture p(static_cast<size_t>(w) * h * 3);
	glReadBuffer(GL_FRONT);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, w, h, GL_RGB, GL_UNSIGNED_BYTE, p.data());
	glReadBuffer(GL_BACK);
	return p;
}

/* Fills the rectangle x, y, w by h of the back buffer with one colour, by a
 * scissored clear: no primitive is drawn, so the current colour, the point
 * size and the matrices stay as they are, and so does the clear colour
 * (restored).  (A clear needs no shader; under the sanitizer build the
 * first triangle a process draws has made LeakSanitizer's exit scan crash
 * inside the GL stack, once the tests ran under CTest.) */
inline void fillRect(int x, int y, int w, int h, float r, float g, float b)
{
	GLfloat clear[4];
	glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
	glEnable(GL_SCISSOR_TEST);
	glScissor(x, y, w, h);
	glClearColor(r, g, b, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
	glDisable(GL_SCISSOR_TEST);
	glClearColor(clear[0], clear[1], clear[2], clear[3]);
}

/* Fills the back buffer with stripes 8 pixels wide in colours that are
 * neither the background nor the point colour, so that a pixel the scene
 * code wrongly touches, clears or leaves alone shows. */
inline void paintStripes(int w, int h)
{
	for (int x = 0; x < w; x += 8)
		fillRect(x, 0, 8, h, (x % 24) / 24.0f, 0.5f + (x % 16) / 40.0f, 0.1f);
}

/* The test window current at width x height with the program's projection,
 * and the scene as the program starts it (edit's resetScene) but for that
 * window size; no drag. */
inline void startScene(int width, int height)
{
	openTestWindow(width, height);
	setPixelProjection(width, height);
	resetScene();
	windowWidth = width;
	windowHeight = height;
	mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0); /* no drag left over */
}

#endif
