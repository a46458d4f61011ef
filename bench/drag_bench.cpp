/*
 * What one step of a drag costs, and how much of it is the program's own
 * work.  A real GLUT window of 480 x 360 with the program's projection, real
 * GL (Mesa under Xvfb), and the program's own callbacks:
 *
 *   BM_ClearSwap      the baseline frame: glClear, glutSwapBuffers, glFinish
 *   BM_Drag           one drag step with 3, 100 or 500 points: a left press
 *                     through mouse() picks point 0 (so motion is the live
 *                     motion callback), then every iteration is one motion()
 *                     call, alternating between the point's place and 4
 *                     pixels right and 3 down, so the point really moves and
 *                     the circle is refitted and redrawn each time
 *   BM_AddPoint500    adding the 500th point: a left press and release
 *                     through mouse() on free space (the window's centre,
 *                     about 140 pixels inside the circle) with 499 points
 *                     present, so the hit test scans all 499 and the edit
 *                     cycle appends, refits and redraws
 *
 * The points lie around a circle of radius 150 in the middle of the window,
 * each moved by up to 3 pixels either way, whole numbers as mouse positions
 * are.  Every timed iteration ends with glFinish, so GL's work is counted
 * and not only its queueing.  Times are taken per iteration with the steady
 * clock (manual time), so only the event itself is timed: the 500th point is
 * taken away again after each iteration, outside the timed part, through
 * the keyboard's DEL path (keyboard(127), its console line held back
 * through the program's line sink: checked before the run)
 * followed by glFinish, so every click starts from the state and the
 * picture a user with 499 points would have, and no work of the deletion
 * spills into the next timed click.
 *
 * The split into own work and GL.  The product libraries' GL calls go
 * through a switch (gl_switch.h: which entry points, and how), on or off.
 * Every benchmark above but the baseline runs twice, gl:1 with forwarding
 * and gl:0 without (and without the closing glFinish, which is GL's).
 * "Own work" is the gl:0 figure: the
 * callbacks, the hit test, the fit, the clipped walk, freeglut's
 * glutMotionFunc, and the call into each switched entry point with its
 * counter and test.  "GL" is the gl:1 figure less that.  Own work runs on
 * warm caches when GL does nothing, so inside a full cycle it may cost a
 * little more; that difference is counted as GL here.
 *
 * Before the benchmarks a check shows that the switch does what it says: a
 * drag cycle must reach the switched entry points (all of its GL calls
 * counted there, so none bypasses them), forward every one with the switch
 * on and none with it off, make the same number of calls either way, leave
 * with it on a picture equal to a fresh draw of the scene in the back
 * buffer and its copy in the front (within the tests' colour tolerance),
 * and with it off change no pixel.  A second check deletes a point with
 * standard output pointed into a scratch file: the deletion's line must
 * reach the line sink and no byte the descriptor.  The run stops if any of
 * that fails.  With --self-check only the checks run (the test suite runs it so:
 * bench/edit.cmake).
 *
 * After the run a summary gives each cycle against the baseline frame and
 * the own work against the cycle, all from the figures of this run.
 *
 *     DISPLAY=:N bench_drag [--self-check | --benchmark_filter=...]
 */
#include "bench_window.h"
#include "edit.h"
#include "gl_switch.h"
#include "platform.h"
#include "scene_picture.h"

#include <GL/freeglut.h>
#include <benchmark/benchmark.h>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

static const int W = 480, H = 360;

/* ---- window and scene -------------------------------------------------- */

/* n points around the circle of centre (240, 180) and radius 150, evenly
 * spaced from angle 0.3, each moved by -3 .. 3 pixels in x and in y (a fixed
 * pseudo-random sequence, the same every run) and whole numbers, as mouse
 * positions are; then the fit, as the clicks that placed them would leave
 * it.  Point 0 is at about (383, 224). */
static void placeScene(int n)
{
	const double pi = 3.14159265358979323846;
	unsigned s = 12345u;
	for (int i = 0; i < n; i++) {
		double a = 0.3 + 2 * pi * i / n;
		s = s * 1103515245u + 12345u;
		int jx = static_cast<int>((s >> 16) % 7u) - 3;
		s = s * 1103515245u + 12345u;
		int jy = static_cast<int>((s >> 16) % 7u) - 3;
		points[i].x = std::round(240 + 150 * std::cos(a)) + jx;
		points[i].y = std::round(180 + 150 * std::sin(a)) + jy;
	}
	pointCount = n;
	selectedPoint = -1;
	refit();
}

/* The window row (y downwards) of a scene y, as mouse() and motion() take
 * it. */
static int windowRow(double sceneY)
{
	return H - static_cast<int>(sceneY);
}

/* The scene drawn afresh, as display() would, with GL on. */
static void redraw()
{
	forwardGL = true;
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	presentFrame();
	glFinish();
}

/* The lines the program wrote while deleteLastPoint held them back, and
 * the last of them. */
static long heldLines = 0;
static std::string lastHeldLine;

static void holdLine(const char *text)
{
	heldLines++;
	lastHeldLine = text;
}

/* DEL through the keyboard callback: takes the last point away (none is
 * picked) with a full edit cycle; its "Borrado el punto" line is not
 * wanted in the benchmark's output, so it goes to the program's own line
 * sink (edit.h) meanwhile: the writer writes to the descriptor, past any
 * stream of the C++ library. */
static void deleteLastPoint()
{
	lineSink = holdLine;
	keyboard(127, 0, 0); /* the Delete key's code */
	lineSink = nullptr;
	if (forwardGL)
		glFinish();
}

/* deleteLastPoint with standard output (descriptor 1) pointed into a
 * scratch file: the deletion's line must reach the sink, and nothing the
 * descriptor.  A run that prints what it suppresses fails here. */
static bool checkQuietDelete()
{
	placeScene(5);
	redraw();
	fflush(stdout);
	FILE *capture = tmpfile();
	int saved = dup(STDOUT_FILENO);
	if (!capture || saved < 0 || dup2(fileno(capture), STDOUT_FILENO) < 0) {
		fprintf(stderr, "quiet check: could not point standard output at a scratch file\n");
		return false;
	}
	long held = heldLines;
	deleteLastPoint();
	fflush(stdout);
	dup2(saved, STDOUT_FILENO);
	close(saved);
	struct stat st;
	long written = fstat(fileno(capture), &st) == 0 ? static_cast<long>(st.st_size) : -1;
	fclose(capture);
	bool ok = written == 0 && heldLines - held == 1 && lastHeldLine == "Borrado el punto 4" &&
	          pointCount == 4;
	printf("quiet check: a deletion wrote %ld bytes to standard output and held back %ld "
	       "line(s), the last \"%s\".  %s\n",
	       written, heldLines - held, lastHeldLine.c_str(), ok ? "Passed." : "FAILED.");
	fflush(stdout);
	return ok;
}

/* ---- the check of the switch ------------------------------------------- */

/* A 100-point scene, point 0 picked and dragged: five drag cycles with GL
 * on, the last from the point's place to the moved one, then one with GL off
 * back again.  The two counted cycles draw the same two scenes (one erased,
 * one drawn), so they make the same calls. */
static bool checkSwitch()
{
	placeScene(100);
	redraw();
	int x0 = static_cast<int>(points[0].x), y0 = windowRow(points[0].y);
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x0, y0);
	if (selectedPoint != 0) {
		fprintf(stderr, "switch check: the press did not pick point 0\n");
		return false;
	}
	for (int k = 0; k < 4; k++)
		motion(k % 2 == 0 ? x0 + 4 : x0, k % 2 == 0 ? y0 + 3 : y0);
	long calls = forwardedCalls + droppedCalls, dropped = droppedCalls;
	motion(x0 + 4, y0 + 3);
	long onCalls = forwardedCalls + droppedCalls - calls;
	long onDropped = droppedCalls - dropped;
	glFinish();
	GlPicture dragged = readBackBuffer(W, H), shown = readFrontBuffer(W, H);
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	glFinish();
	GlPicture fresh = readBackBuffer(W, H);
	std::string where;
	int freshDiff = differences(dragged, fresh, W, COLOR_TOLERANCE, &where);
	int frontDiff = differences(dragged, shown, W, COLOR_TOLERANCE, &where);
	int marked = differences(fresh, uniformPicture(W, H, backgroundColor), W, COLOR_TOLERANCE,
	                         &where);

	forwardGL = false;
	long forwarded = forwardedCalls;
	calls = forwardedCalls + droppedCalls;
	motion(x0, y0);
	long offCalls = forwardedCalls + droppedCalls - calls;
	long offForwarded = forwardedCalls - forwarded;
	forwardGL = true;
	glFinish();
	int offDiff = differences(fresh, readBackBuffer(W, H), W, 0, &where);
	mouse(GLUT_LEFT_BUTTON, GLUT_UP, x0, y0);

	/* Each marker alone makes six calls, in the erase and in the draw; at
	 * least 20 of the 100 markers stand apart from the others. */
	bool ok = onCalls >= 2 * 6 * 100 && onDropped == 0 && offCalls == onCalls &&
	          offForwarded == 0 && freshDiff == 0 && frontDiff == 0 && marked >= 9 * 20 &&
	          offDiff == 0;
	printf("switch check (100 points): a drag cycle makes %ld GL calls through the switched "
	       "entry points, %ld of them dropped with GL on; with GL off %ld calls, %ld of them "
	       "forwarded.\n",
	       onCalls, onDropped, offCalls, offForwarded);
	printf("  GL on: the picture after five drags differs from a fresh draw in %d pixels "
	       "(beyond the colour tolerance %d; %d pixels drawn), the front from the back in %d; "
	       "GL off: a drag changes %d pixels.  %s\n",
	       freshDiff, COLOR_TOLERANCE, marked, frontDiff, offDiff, ok ? "Passed." : "FAILED.");
	fflush(stdout);
	return ok;
}

/* ---- the benchmarks ---------------------------------------------------- */

/* Seconds per iteration of the last run of each benchmark: the run that the
 * library reports (with one repetition). */
struct Figure {
	double seconds;
	bool measured;
};

enum { DRAG_3, DRAG_100, DRAG_500, ADD_500, CASES };
static const char *const CASE_NAMES[CASES] = {"drag, 3 points", "drag, 100 points",
                                              "drag, 500 points", "add the 500th point"};
static Figure frame;
static Figure cycles[CASES][2]; /* [case][0]: own work (GL off), [1]: full */

typedef std::chrono::steady_clock Clock;

static double secondsSince(Clock::time_point start)
{
	return std::chrono::duration<double>(Clock::now() - start).count();
}

static void keep(Figure *f, double total, benchmark::State &state)
{
	if (state.iterations() == 0)
		return;
	f->seconds = total / static_cast<double>(state.iterations());
	f->measured = true;
}

/* GL calls per iteration in the timed part, and how many were forwarded. */
static void countCalls(benchmark::State &state, long calls, long forwarded)
{
	state.counters["gl_calls"] =
	        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
	state.counters["forwarded"] = benchmark::Counter(static_cast<double>(forwarded),
	                                                 benchmark::Counter::kAvgIterations);
}

static void BM_ClearSwap(benchmark::State &state)
{
	forwardGL = true;
	double total = 0;
	for (auto _ : state) {
		Clock::time_point start = Clock::now();
		glClear(GL_COLOR_BUFFER_BIT);
		glutSwapBuffers();
		glFinish();
		double t = secondsSince(start);
		state.SetIterationTime(t);
		total += t;
	}
	keep(&frame, total, state);
}

static void BM_Drag(benchmark::State &state)
{
	int n = static_cast<int>(state.range(0));
	bool gl = state.range(1) != 0;
	placeScene(n);
	redraw();
	int x0 = static_cast<int>(points[0].x), y0 = windowRow(points[0].y);
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x0, y0);
	if (selectedPoint != 0) {
		state.SkipWithError("the press did not pick point 0");
		return;
	}
	forwardGL = gl;
	long calls = forwardedCalls + droppedCalls, forwarded = forwardedCalls;
	double total = 0;
	int k = 0;
	for (auto _ : state) {
		k ^= 1;
		Clock::time_point start = Clock::now();
		motion(x0 + 4 * k, y0 + 3 * k);
		if (gl)
			glFinish();
		double t = secondsSince(start);
		state.SetIterationTime(t);
		total += t;
	}
	countCalls(state, forwardedCalls + droppedCalls - calls, forwardedCalls - forwarded);
	forwardGL = true;
	mouse(GLUT_LEFT_BUTTON, GLUT_UP, x0, y0);
	int which = n == 3 ? DRAG_3 : n == 100 ? DRAG_100 : DRAG_500;
	keep(&cycles[which][gl ? 1 : 0], total, state);
}

static void BM_AddPoint500(benchmark::State &state)
{
	bool gl = state.range(0) != 0;
	placeScene(MAX_POINTS - 1);
	redraw();
	forwardGL = gl;
	/* The window's centre: about 140 pixels from every point. */
	const int x = W / 2, y = H / 2;
	long calls = 0, forwarded = 0;
	double total = 0;
	for (auto _ : state) {
		long calls0 = forwardedCalls + droppedCalls, forwarded0 = forwardedCalls;
		Clock::time_point start = Clock::now();
		mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, y);
		mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, y);
		if (gl)
			glFinish();
		double t = secondsSince(start);
		state.SetIterationTime(t);
		total += t;
		calls += forwardedCalls + droppedCalls - calls0;
		forwarded += forwardedCalls - forwarded0;
		if (pointCount != MAX_POINTS || selectedPoint != -1) {
			state.SkipWithError("the click did not add a point");
			break;
		}
		deleteLastPoint();
	}
	countCalls(state, calls, forwarded);
	forwardGL = true;
	keep(&cycles[ADD_500][gl ? 1 : 0], total, state);
}

BENCHMARK(BM_ClearSwap)->UseManualTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Drag)
        ->ArgsProduct({{3, 100, 500}, {1, 0}})
        ->ArgNames({"points", "gl"})
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_AddPoint500)
        ->ArgName("gl")
        ->Arg(1)
        ->Arg(0)
        ->UseManualTime()
        ->Unit(benchmark::kMicrosecond);

/* ---- the summary -------------------------------------------------------- */

static void printSummary()
{
	printf("\nSummary of this run (microseconds; each cycle ended by glFinish):\n");
	if (frame.measured)
		printf("  clear-and-swap frame: %.1f us\n", frame.seconds * 1e6);
	printf("  %-22s %9s %9s %9s %12s %10s\n", "case", "cycle", "own", "GL", "cycle/frame",
	       "own/cycle");
	for (int c = 0; c < CASES; c++) {
		const Figure &own = cycles[c][0], &full = cycles[c][1];
		if (!full.measured)
			continue;
		printf("  %-22s %9.1f", CASE_NAMES[c], full.seconds * 1e6);
		if (own.measured)
			printf(" %9.1f %9.1f", own.seconds * 1e6,
			       (full.seconds - own.seconds) * 1e6);
		else
			printf(" %9s %9s", "-", "-");
		if (frame.measured)
			printf(" %12.2f", full.seconds / frame.seconds);
		else
			printf(" %12s", "-");
		if (own.measured)
			printf(" %10.3f", own.seconds / full.seconds);
		printf("\n");
	}
	const Figure &own = cycles[DRAG_500][0], &full = cycles[DRAG_500][1];
	if (own.measured && full.measured)
		printf("  own work of a 500-point drag step: %.3f of the cycle, %s a tenth\n",
		       own.seconds / full.seconds,
		       own.seconds < full.seconds / 10 ? "under" : "NOT under");
}

int main(int argc, char **argv)
{
	bool selfCheck = argc == 2 && strcmp(argv[1], "--self-check") == 0;
	if (!selfCheck) {
		benchmark::Initialize(&argc, argv);
		if (benchmark::ReportUnrecognizedArguments(argc, argv))
			return 1;
	}
	resolveGL();
	openBenchWindow(W, H);
	if (!checkSwitch() || !checkQuietDelete())
		return 1;
	if (selfCheck)
		return 0;
	benchmark::RunSpecifiedBenchmarks();
	printSummary();
	benchmark::Shutdown();
	return 0;
}
