/*
 * swap_probe: a GLUT window that edits its picture the way the program does
 * (draws over the last picture, never clears between frames) and checks,
 * after every frame, what the back buffer and the window hold.
 *
 *   swap_probe present   each frame shown with presentFrame (the copy)
 *   swap_probe swap      each frame shown with glutSwapBuffers
 *
 * Frame k adds one more marker; the expected picture is the background with
 * every marker so far.  One line per frame on standard output:
 *
 *   frame K back D1 window D2
 *
 * D1: pixels of the back buffer, D2: pixels of the window (read with
 * XGetImage) farther than 3 per channel from the expected picture.  Then
 * "done", and exit status 0.  Used by scribble_test with and without the
 * scribbling swap preloaded.
 */
#include "edit.h"

#include <GL/glut.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

enum { WIDTH = 480, HEIGHT = 360, FRAMES = 8 };

static bool useSwap;

/* Expected picture, bottom row first, RGB. */
static std::vector<unsigned char> expected(WIDTH *HEIGHT * 3);

static void fill(std::vector<unsigned char> *rgb, int r, int g, int b)
{
	for (size_t i = 0; i < rgb->size(); i += 3) {
		(*rgb)[i] = static_cast<unsigned char>(r);
		(*rgb)[i + 1] = static_cast<unsigned char>(g);
		(*rgb)[i + 2] = static_cast<unsigned char>(b);
	}
}

static void expectMarker(int x, int y)
{
	for (int row = y - 1; row <= y + 1; row++)
		for (int col = x - 1; col <= x + 1; col++) {
			unsigned char *p = &expected[(static_cast<size_t>(row) * WIDTH + col) * 3];
			p[0] = 26;
			p[1] = 51;
			p[2] = 77;
		}
}

static long differing(const std::vector<unsigned char> &a)
{
	long count = 0;
	for (size_t i = 0; i < a.size(); i += 3)
		for (int c = 0; c < 3; c++)
			if (abs(a[i + c] - expected[i + c]) > 3) {
				count++;
				break;
			}
	return count;
}

static std::vector<unsigned char> readBack()
{
	std::vector<unsigned char> rgb(WIDTH * HEIGHT * 3);
	glFinish();
	glReadBuffer(GL_BACK);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(0, 0, WIDTH, HEIGHT, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
	return rgb;
}

/* The window as the X server shows it, bottom row first; empty if it
 * cannot be read. */
static std::vector<unsigned char> readWindow()
{
	Display *dpy = glXGetCurrentDisplay();
	Window win = glXGetCurrentDrawable();
	std::vector<unsigned char> rgb;
	XSync(dpy, False);
	XImage *image = XGetImage(dpy, win, 0, 0, WIDTH, HEIGHT, AllPlanes, ZPixmap);
	if (!image)
		return rgb;
	rgb.resize(WIDTH * HEIGHT * 3);
	for (int row = 0; row < HEIGHT; row++)
		for (int col = 0; col < WIDTH; col++) {
			unsigned long pixel = XGetPixel(image, col, row);
			unsigned char *p =
			        &rgb[(static_cast<size_t>(HEIGHT - 1 - row) * WIDTH + col) * 3];
			p[0] = static_cast<unsigned char>((pixel & image->red_mask) >> 16);
			p[1] = static_cast<unsigned char>((pixel & image->green_mask) >> 8);
			p[2] = static_cast<unsigned char>(pixel & image->blue_mask);
		}
	XDestroyImage(image);
	return rgb;
}

static void sleepMs(int ms)
{
	struct timespec ts = {0, ms * 1000000L};
	nanosleep(&ts, nullptr);
}

static void runFrames()
{
	glClear(GL_COLOR_BUFFER_BIT);
	fill(&expected, 217, 230, 242);
	for (int k = 0; k < FRAMES; k++) {
		/* Draw over the last picture, never clear: the edit cycle's way. */
		int x = 40 + 50 * k, y = 60 + 30 * k;
		drawPoint(x, y, false);
		expectMarker(x, y);
		if (useSwap)
			glutSwapBuffers();
		else
			presentFrame();
		long back = differing(readBack());
		/* The window may lag the GL calls by a moment: poll, bounded. */
		long window = -1;
		for (int tries = 0; tries < 100; tries++) {
			std::vector<unsigned char> shown = readWindow();
			window = shown.empty() ? WIDTH * HEIGHT : differing(shown);
			if (window == 0)
				break;
			sleepMs(10);
		}
		printf("frame %d back %ld window %ld\n", k, back, window);
	}
	printf("done\n");
	fflush(stdout);
	exit(0);
}

static void display()
{
	static bool ran = false;
	if (ran)
		return;
	ran = true;
	runFrames();
}

int main(int argc, char **argv)
{
	glutInit(&argc, argv);
	if (argc != 2 || (strcmp(argv[1], "swap") != 0 && strcmp(argv[1], "present") != 0)) {
		fprintf(stderr, "usage: swap_probe swap|present\n");
		return 2;
	}
	useSwap = strcmp(argv[1], "swap") == 0;
	glutInitDisplayMode(GLUT_DOUBLE | GLUT_RGB);
	glutInitWindowSize(WIDTH, HEIGHT);
	glutInitWindowPosition(50, 50);
	glutCreateWindow("swap probe");
	glutDisplayFunc(display);
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glViewport(0, 0, WIDTH, HEIGHT);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0.0, WIDTH, 0.0, HEIGHT, -1.0, 1.0);
	glMatrixMode(GL_MODELVIEW);
	glLoadIdentity();
	glMatrixMode(GL_PROJECTION);
	glutMainLoop();
	return 1;
}
