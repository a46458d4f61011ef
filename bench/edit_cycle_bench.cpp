/*
 * The cost of one edit cycle as the radius grows.  The points lie on an arc
 * of a circle of the given radius whose top passes through the middle of the
 * window (whole-number coordinates, like mouse positions; for large radii
 * the arc reaches far past the window edges, as dragged points can), so the
 * real fit finds about that radius.  Each iteration is the edit cycle of a
 * motion that leaves the point where it is: erase, "move", refit, draw,
 * present, then glFinish so that GL's own work is counted.
 *
 * BM_EditCycle draws the scene as the program does (the circle clipped to the
 * window); BM_FullWalkCycle is the same cycle drawing the full walk with
 * drawCircle, for comparison.  Compare them as ratios within one run.
 *
 *     DISPLAY=:N bench_edit_cycle [--benchmark_filter=...]
 */
#include "arc_points.h"
#include "bench_window.h"
#include "edit.h"
#include "raster.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>

static const int W = 480, H = 360;

static void BM_EditCycle(benchmark::State &state)
{
	placeArcPoints(static_cast<double>(state.range(0)), static_cast<int>(state.range(1)), W, H);
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	for (auto _ : state) {
		editCycle(keepPoint, points[0].x, points[0].y);
		glFinish();
	}
	state.counters["radius"] = radius;
}

/* The same cycle with the circle drawn by the full walk. */
static void drawFull(bool erase)
{
	for (int i = 0; i < pointCount; i++)
		drawPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y), erase);
	drawCircle(roundToInt(center[0]), roundToInt(center[1]), roundToInt(radius));
}

static void BM_FullWalkCycle(benchmark::State &state)
{
	placeArcPoints(static_cast<double>(state.range(0)), static_cast<int>(state.range(1)), W, H);
	glClear(GL_COLOR_BUFFER_BIT);
	drawFull(false);
	for (auto _ : state) {
		drawFull(true);
		keepPoint(points[0].x, points[0].y);
		refit();
		drawFull(false);
		presentFrame();
		glFinish();
	}
	state.counters["radius"] = radius;
}

BENCHMARK(BM_EditCycle)
        ->ArgsProduct({{100, 10000, 1000000, 10000000}, {3, 500}})
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_FullWalkCycle)
        ->ArgsProduct({{10000, 1000000}, {3, 500}})
        ->Unit(benchmark::kMicrosecond);

int main(int argc, char **argv)
{
	benchmark::Initialize(&argc, argv);
	if (benchmark::ReportUnrecognizedArguments(argc, argv))
		return 1;
	openBenchWindow(W, H);
	benchmark::RunSpecifiedBenchmarks();
	benchmark::Shutdown();
	return 0;
}
