/*
 * What the copying present costs per edit cycle, against a true swap.
 *
 * A real GLUT window, the tests' (run under a display: xvfb-run -a
 * bench_present), a scene of a few points and its circle, one point dragged
 * back and forth.  Each iteration is one edit cycle ended by glFinish, so
 * the figure holds the GL work and not only its queueing:
 *
 *   EditCycleCopyPresent   editCycle as the program runs it: presentFrame
 *                          copies the back buffer to the front
 *   EditCycleSwap          the same cycle with glutSwapBuffers in place of
 *                          presentFrame (right only where the swap keeps the
 *                          back buffer, which is what the copy removes)
 *   PresentOnly / SwapOnly the present step alone
 *
 * The argument is the window: 0 for 480 x 360 (the program's), 1 for
 * 1280 x 1024.  Compare the two cycles as a ratio within one run.
 */
#include "edit.h"
#include "gl_window.h"

#include <GL/freeglut.h>

#include <benchmark/benchmark.h>

static const int SIZES[2][2] = {{480, 360}, {1280, 1024}};

static void reshapeTo(int width, int height)
{
	windowWidth = width;
	windowHeight = height;
	glViewport(0, 0, width, height);
	glMatrixMode(GL_PROJECTION);
	glLoadIdentity();
	glOrtho(0.0, width, 0.0, height, -1.0, 1.0);
}

static int reshapedW = 0, reshapedH = 0;
static void onReshape(int w, int h)
{
	reshapedW = w;
	reshapedH = h;
}
static void onDisplay() {}

/* The window at the wanted size, the scene in it, drawn once in full. */
static void prepare(int size)
{
	static bool open = false;
	if (!open) {
		openTestWindow(480, 360); /* ends the process without a display */
		/* The window's first reshape went to openTestWindow's callback. */
		reshapedW = 480;
		reshapedH = 360;
		glutDisplayFunc(onDisplay);
		glutReshapeFunc(onReshape);
		glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
		open = true;
	}
	int w = SIZES[size][0], h = SIZES[size][1];
	glutReshapeWindow(w, h);
	/* Bounded: the reshape arrives within a few event rounds. */
	for (int i = 0; i < 2000 && (reshapedW != w || reshapedH != h); i++)
		glutMainLoopEvent();
	reshapeTo(w, h);

	static const double scene[][2] = {
	        {100, 100}, {380, 90}, {240, 300}, {120, 250}, {300, 200}};
	pointCount = 0;
	for (const auto &p : scene) {
		points[pointCount].x = p[0];
		points[pointCount].y = p[1];
		pointCount++;
	}
	selectedPoint = 1;
	refit();
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	presentFrame();
	glFinish();
}

static void moveSelected(double x, double y)
{
	points[selectedPoint].x = x;
	points[selectedPoint].y = y;
}

static void EditCycleCopyPresent(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	int k = 0;
	for (auto _ : state) {
		editCycle(moveSelected, 380 + (k & 15), 90 + (k & 7));
		glFinish();
		k++;
	}
}

static void EditCycleSwap(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	int k = 0;
	for (auto _ : state) {
		drawScene(true);
		moveSelected(380 + (k & 15), 90 + (k & 7));
		refit();
		drawScene(false);
		glutSwapBuffers();
		glFinish();
		k++;
	}
}

static void PresentOnly(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	for (auto _ : state) {
		presentFrame();
		glFinish();
	}
}

static void SwapOnly(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	for (auto _ : state) {
		glutSwapBuffers();
		glFinish();
	}
}

BENCHMARK(EditCycleCopyPresent)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditCycleSwap)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwapOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
