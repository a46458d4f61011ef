/*
 * What the present costs per edit cycle, against a true swap, and how that
 * follows the window's size.
 *
 * A real GLUT window, the tests' (run under a display: xvfb-run -a
 * bench_present), a scene of a few points and its circle (radius about
 * 150, in the bottom-left 480 x 360), one point dragged back and forth.
 * Each iteration is one edit cycle ended by glFinish, so the figure holds
 * the GL work and not only its queueing:
 *
 *   EditCycleCopyPresent   editCycle as the program runs it: a drag step,
 *                          whose present copies what the erase and the draw
 *                          touched from the back buffer to the front
 *   EditCycleSwap          the same cycle with glutSwapBuffers in place of
 *                          the present (right only where the swap keeps the
 *                          back buffer, which is what the copy removes)
 *   PresentOnly / SwapOnly the present of the whole window (presentFrame,
 *                          as display shows a frame) and the swap alone
 *
 * The argument is the window: 0 for 480 x 360 (the program's), 1 for
 * 1280 x 1024, 2 for 1920 x 1080, 3 for 4000 x 4000.  After the run a
 * summary gives each size's figures against 480 x 360's, from this run:
 * a drag step must not cost more than twice as much in the largest window
 * as in the program's own, since it changes the same pixels.
 */
#include "edit.h"
#include "gl_window.h"

#include <GL/freeglut.h>

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>

enum { SIZE_COUNT = 4 };
static const int SIZES[SIZE_COUNT][2] = {{480, 360}, {1280, 1024}, {1920, 1080}, {4000, 4000}};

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

/* Seconds per iteration of each benchmark at each size, for the summary. */
enum { CYCLE_COPY, CYCLE_SWAP, PRESENT, SWAP, KINDS };
static const char *const KIND_NAMES[KINDS] = {"drag step (copy)", "drag step (swap)",
                                              "whole present", "swap"};
static double figures[KINDS][SIZE_COUNT];

typedef std::chrono::steady_clock Clock;

static void keep(int kind, benchmark::State &state, double seconds)
{
	if (state.iterations() > 0)
		figures[kind][state.range(0)] = seconds / static_cast<double>(state.iterations());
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
	Clock::time_point start = Clock::now();
	for (auto _ : state) {
		editCycle(moveSelected, 380 + (k & 15), 90 + (k & 7));
		glFinish();
		k++;
	}
	keep(CYCLE_COPY, state, std::chrono::duration<double>(Clock::now() - start).count());
}

static void EditCycleSwap(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	int k = 0;
	Clock::time_point start = Clock::now();
	for (auto _ : state) {
		drawScene(true);
		moveSelected(380 + (k & 15), 90 + (k & 7));
		refit();
		drawScene(false);
		glutSwapBuffers();
		glFinish();
		k++;
	}
	keep(CYCLE_SWAP, state, std::chrono::duration<double>(Clock::now() - start).count());
}

static void PresentOnly(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	Clock::time_point start = Clock::now();
	for (auto _ : state) {
		presentFrame();
		glFinish();
	}
	keep(PRESENT, state, std::chrono::duration<double>(Clock::now() - start).count());
}

static void SwapOnly(benchmark::State &state)
{
	prepare(static_cast<int>(state.range(0)));
	Clock::time_point start = Clock::now();
	for (auto _ : state) {
		glutSwapBuffers();
		glFinish();
	}
	keep(SWAP, state, std::chrono::duration<double>(Clock::now() - start).count());
}

BENCHMARK(EditCycleCopyPresent)->DenseRange(0, SIZE_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(EditCycleSwap)->DenseRange(0, SIZE_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(PresentOnly)->DenseRange(0, SIZE_COUNT - 1)->Unit(benchmark::kMicrosecond);
BENCHMARK(SwapOnly)->DenseRange(0, SIZE_COUNT - 1)->Unit(benchmark::kMicrosecond);

/* Each kind at each size, and its ratio to the program's own size. */
static void printSummary()
{
	printf("\nSummary of this run (microseconds per iteration, each ended by glFinish;\n"
	       "ratio: against the same at 480 x 360):\n");
	printf("  %-18s", "");
	for (int z = 0; z < SIZE_COUNT; z++) {
		char size[32];
		snprintf(size, sizeof size, "%dx%d", SIZES[z][0], SIZES[z][1]);
		printf(" %10s %6s", size, "ratio");
	}
	printf("\n");
	for (int k = 0; k < KINDS; k++) {
		printf("  %-18s", KIND_NAMES[k]);
		for (int z = 0; z < SIZE_COUNT; z++) {
			if (figures[k][z] > 0 && figures[k][0] > 0)
				printf(" %10.1f %6.2f", figures[k][z] * 1e6,
				       figures[k][z] / figures[k][0]);
			else
				printf(" %10s %6s", "-", "-");
		}
		printf("\n");
	}
	double small = figures[CYCLE_COPY][0], large = figures[CYCLE_COPY][SIZE_COUNT - 1];
	if (small > 0 && large > 0)
		printf("  a drag step at %dx%d costs %.2f times the one at %dx%d: %s\n",
		       SIZES[SIZE_COUNT - 1][0], SIZES[SIZE_COUNT - 1][1], large / small,
		       SIZES[0][0], SIZES[0][1],
		       large <= 2 * small ? "at most twice" : "MORE than twice");
}

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	benchmark::RunSpecifiedBenchmarks();
	printSummary();
	benchmark::Shutdown();
	return 0;
}
