/*
 * Gives tests one real GLUT window and two ways to see what drawing did: the vertices GL received,
 * or the pixels it left. The window's id is kept for the whole process, and opening it must come
 * first, since the other functions act on the current GL context. A capture swaps in its own
 * projection and viewport, runs the drawing in feedback mode, puts the old state back, then
 * decodes the returned tokens.
 */
#include "gl_window.h"

#include <GL/freeglut.h>

#include <dlfcn.h>
#include <link.h>

#include <cerrno> /* program_invocation_short_name */
#include <cstdio>
#include <cstdlib>
#include <cstring>

static int testWindow = 0;

/* Keeps the GL driver (Mesa's *_dri.so, loaded by libGL when the window is
 * created) in memory until the process ends.  Mesa unloads it at exit, before
 * LeakSanitizer looks, and the driver's own allocations would then show as
 * leaks from an unknown module that no suppression by library name can
 * match. */
static int pinDriver(struct dl_phdr_info *info, size_t, void *)
{
	// RTLD_NOLOAD finds only a library already in memory, and RTLD_NODELETE makes it stay there;
	// the handle is not needed.
	if (info->dlpi_name && strstr(info->dlpi_name, "_dri.so"))
		dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
	return 0;
}

void setPixelProjection(int width, int height)
{
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glViewport(0, 0, width, height);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
}

void openTestWindow(int width, int height)
{
	// Later calls ignore width and height and leave the projection as it is.
	if (testWindow) {
		glutSetWindow(testWindow);
		return;
	}
	if (!getenv("DISPLAY")) {
		fprintf(stderr,
		        "%s needs an X display (e.g. xvfb-run -a; scripts/test starts one)\n",
		        program_invocation_short_name);
		exit(2);
	}
	int argc = 1;
	char name[] = "gltest";
	char *argv[] = {name, nullptr};
	glutInit(&argc, argv);
	glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
	glutInitWindowSize(width, height);
	glutInitWindowPosition(0, 0);
	testWindow = glutCreateWindow("gl test");
	glutDisplayFunc([] {});
	// Without a callback GLUT's default reshape would set the viewport itself.
	glutReshapeFunc([](int, int) {});
	for (int i = 0; i < 20; i++)
		glutMainLoopEvent();
	dl_iterate_phdr(pinDriver, nullptr);
	setPixelProjection(width, height);
	while (glGetError() != GL_NO_ERROR) {}
}

std::vector<Vertex2> captureVertices(const std::function<void()> &draw, long long left,
                                     long long bottom, long long right, long long top,
                                     bool *overflow)
{
	static std::vector<GLfloat> buffer(1 << 24);
	GLint mode;
	glGetIntegerv(GL_MATRIX_MODE, &mode);
	GLint viewport[4];
	glGetIntegerv(GL_VIEWPORT, viewport);
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	double w = static_cast<double>(right - left + 1), h = static_cast<double>(top - bottom + 1);
	GLint maxDims[2];
	glGetIntegerv(GL_MAX_VIEWPORT_DIMS, maxDims);
	// GL silently clamps a larger viewport, which would break the one unit per pixel mapping.
	if (w > maxDims[0] || h > maxDims[1] || w < 1 || h < 1) {
		fprintf(stderr, "capture rectangle %gx%g beyond the viewport limit %dx%d\n", w, h,
		        maxDims[0], maxDims[1]);
		abort();
	}
	/* Window coordinates are then x - left + 0.5 and y - bottom + 0.5:
	 * pixel centres, exact in float. */
	glOrtho(left - 0.5, right + 0.5, bottom - 0.5, top + 0.5, -1.0, 1.0);
	glViewport(0, 0, static_cast<GLsizei>(w), static_cast<GLsizei>(h));
	glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
	glRenderMode(GL_FEEDBACK);
	draw();
	GLint n = glRenderMode(GL_RENDER);
	glMatrixMode(GL_PROJECTION);
	glPopMatrix();
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	glMatrixMode(mode);
	// A negative count means overflow; the loop below then does not run and the result is empty.
	if (overflow)
		*overflow = n < 0;
	std::vector<Vertex2> out;
	for (GLint i = 0; i < n;) {
		GLfloat token = buffer[i];
		if (token == GL_POINT_TOKEN) {
			// The cast truncates, so the added quarter absorbs small errors: 3.499 gives 3.249,
			// hence 3, where 2.999 would give 2.
			double fx = buffer[i + 1], fy = buffer[i + 2];
			out.push_back({left + static_cast<long long>(fx - 0.5 + 0.25),
			               bottom + static_cast<long long>(fy - 0.5 + 0.25)});
			i += 3;
		} else if (token == GL_PASS_THROUGH_TOKEN) {
			i += 2;
		} else {
			fprintf(stderr, "unexpected feedback token %g\n", token);
			abort();
		}
	}
	return out;
}

std::vector<unsigned char> readBackBuffer(int width, int height)
{
	std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
	glReadBuffer(GL_BACK);
	// Rows are packed: at width 5 a row is 15 bytes, which the default alignment of 4 would pad to
	// 16, overrunning the vector.
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
	return pixels;
}
