/*
 * The browser's edit-cycle benchmark: one drag step (editCycle with a move
 * that leaves the picked point where it is, as the desktop's
 * bench_edit_cycle does) at 3 and at 500 points, and the parts of a 500-point
 * step, timed inside the page.
 *
 * Each timed step ends with a GPU sync, a one-pixel glReadPixels: WebGL
 * queues its work, and only a read-back waits for all of it, so the figure
 * holds the GL work too.  The sync's own cost, measured alone, is printed
 * with the rest.  Figures are min and median over the repeats, in
 * milliseconds, from performance.now (its resolution is 5 us when the page is
 * cross-origin isolated, as run.mjs serves it, 100 us otherwise).
 *
 * The window is the program's own: init and reshape from app, so viewport,
 * projection and the point rule are the product's.  main runs everything at
 * once, prints one line per figure on standard output and ends with
 * "bench done"; run.mjs collects the lines.  Figures only: nothing here
 * passes or fails.
 */
#include "app.h"
#include "arc_points.h"
#include "edit.h"
#include "raster.h"

#include "graphics.h"
#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

static const int W = 480, H = 360;
static const int WARMUP = 20;
static const int REPEATS = 200;

static void sync()
{
	unsigned char pixel[4];
	glReadPixels(0, 0, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, pixel);
}

/* The desktop benchmark's scene (arc_points.h), drawn and shown. */
static void placePoints(double r, int n)
{
	placeArcPoints(r, n, W, H);
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	presentFrame();
	sync();
}

struct Figures {
	double min, median;
};

static Figures summarize(std::vector<double> &t)
{
	std::sort(t.begin(), t.end());
	size_t n = t.size();
	double median = n % 2 ? t[n / 2] : (t[n / 2 - 1] + t[n / 2]) / 2;
	return {t[0], median};
}

/* Min and median of `repeats` runs of f, each followed by the sync, after
 * WARMUP untimed runs. */
template <typename F> static Figures timeRuns(F f)
{
	for (int i = 0; i < WARMUP; i++) {
		f();
		sync();
	}
	std::vector<double> t;
	for (int i = 0; i < REPEATS; i++) {
		double t0 = emscripten_get_now();
		f();
		sync();
		t.push_back(emscripten_get_now() - t0);
	}
	return summarize(t);
}

static void print(const char *what, int n, double r, Figures f)
{
	std::printf("%-16s points=%-3d radius=%-7.0f min_ms=%.3f median_ms=%.3f\n", what, n, r,
	            f.min, f.median);
}

static void benchStep(double r, int n)
{
	placePoints(r, n);
	print("edit_cycle", n, r, timeRuns([] { editCycle(keepPoint, points[0].x, points[0].y); }));
}

/* The parts of editCycle, each timed alone: the erase (drawScene(true)),
 * the draw (drawScene(false)), and within them the markers (drawPoint in
 * index order) and the clipped circle, then the refit and the present.  The
 * markers and the circle are drawn in the point colour over themselves,
 * which leaves the picture as it was; each figure holds one sync. */
static void drawMarkers()
{
	for (int i = 0; i < pointCount; i++)
		drawPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y), false);
}

static void drawCircleOnly()
{
	int64_t cx, cy, rr;
	if (roundToInt64(center[0], &cx) && roundToInt64(center[1], &cy) &&
	    roundToInt64(radius, &rr))
		drawCircleClipped(cx, cy, rr, drawnClip);
}

static void benchParts(double r, int n)
{
	placePoints(r, n);
	print("part_sync_only", n, r, timeRuns([] {}));
	print("part_erase", n, r, timeRuns([] { drawScene(true); }));
	print("part_draw", n, r, timeRuns([] { drawScene(false); }));
	print("part_markers", n, r, timeRuns(drawMarkers));
	print("part_circle", n, r, timeRuns(drawCircleOnly));
	print("part_refit", n, r, timeRuns(refit));
	print("part_present", n, r, timeRuns(presentFrame));
}

/* Where a scene pixel is k > 1 device pixels the page shows the picture
 * through a 2D canvas, copied from the WebGL canvas once a frame (the
 * platform's web_frame.js).  The figures at k = 2 (a
 * page at a ratio of 1.5 to 2.5): the copy alone, and a drag step with the
 * copy that follows it in its frame; each run ends with the 2D canvas's
 * own sync too (a one-pixel getImageData), which the copy's work waits
 * for. */
// clang-format off
EM_JS(void, showAtScale, (int k), { Module['showAtDevicePixels'](k); });
EM_JS(void, copyToView, (), {
	frameCopy();
	var view = document.querySelector('.scene-view');
	if (view) view.getContext('2d').getImageData(0, 0, 1, 1);
});
// clang-format on

static void benchView(double r, int n)
{
	placePoints(r, n);
	showAtScale(2);
	print("part_view_copy_k2", n, r, timeRuns(copyToView));
	print("edit_cycle_k2", n, r, timeRuns([] {
		      editCycle(keepPoint, points[0].x, points[0].y);
		      copyToView();
	      }));
	showAtScale(1);
}

int main(int argc, char **argv)
{
	verbose = false; /* no start-up report or reshape line among the figures */
	glutInit(&argc, argv);
	init();
	reshape(W, H);
	const GLubyte *renderer = glGetString(GL_RENDERER);
	std::printf("renderer %s\n", renderer ? reinterpret_cast<const char *>(renderer) : "?");
	for (double r : {100.0, 1000000.0})
		for (int n : {3, 500})
			benchStep(r, n);
	benchParts(100.0, 500);
	benchView(100.0, 500);
	std::printf("bench done\n");
	std::fflush(stdout);
	return 0;
}
