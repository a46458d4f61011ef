/*
 * scene.cpp: the scene state, drawing the scene, presenting a frame, and the
 * edit cycle that every editing callback runs.  See edit.h.
 */
#include "edit.h"

#include "fit.h"
#include "graphics.h"
#include "platform.h"
#include "raster.h"

#include <cassert>
#include <cmath>
#include <cstdint>
#include <type_traits>

static_assert(std::is_standard_layout<Point>::value && sizeof(Point) == 2 * sizeof(double),
              "the fit reads points[] as a flat array of doubles");
static_assert(sizeof(Color) == 4 * sizeof(float), "glColor4fv reads four floats");

/* The rectangle the circle is drawn clipped to when the drawn part of the
 * window (viewSize) is width by height: that part plus a margin of one pixel
 * on every side, so that no vertex that GL could place on a drawn pixel is
 * left out. */
static constexpr PixelRect clipForWindow(int width, int height)
{
	return {-1, -1, width, height};
}

/* ---- the scene state (meanings in edit.h) ------------------------------ */

/* Each initialiser is that global's start value, written only here
 * (scripts/icon reads the two colours from these lines). */
int windowWidth = INITIAL_WIDTH;
int windowHeight = INITIAL_HEIGHT;
int selectedPoint = -1;
Color backgroundColor = {0.85f, 0.9f, 0.95f, 1.0f};
Color pointColor = {0.1f, 0.2f, 0.3f, 0.5f};
bool viewportValid = true;
bool verbose = true;
bool fitted = false;
double center[2] = {0, 0};
double radius = 0;
Point points[MAX_POINTS];
int pointCount = 0;
short modifiers = 0;
PixelRect drawnClip = clipForWindow(INITIAL_WIDTH, INITIAL_HEIGHT);

/* The start values for resetScene, copied from the globals before main:
 * their initialisers are constants, applied before any dynamic
 * initialisation such as this one.  (points[] starts all zero.) */
static const struct {
	int windowWidth, windowHeight, selectedPoint;
	Color backgroundColor, pointColor;
	bool viewportValid, verbose, fitted;
	double center[2], radius;
	int pointCount;
	short modifiers;
	PixelRect drawnClip;
} START = {
        windowWidth,   windowHeight, selectedPoint, backgroundColor,        pointColor,
        viewportValid, verbose,      fitted,        {center[0], center[1]}, radius,
        pointCount,    modifiers,    drawnClip,
};

void resetScene()
{
	windowWidth = START.windowWidth;
	windowHeight = START.windowHeight;
	selectedPoint = START.selectedPoint;
	backgroundColor = START.backgroundColor;
	pointColor = START.pointColor;
	viewportValid = START.viewportValid;
	verbose = START.verbose;
	fitted = START.fitted;
	center[0] = START.center[0];
	center[1] = START.center[1];
	radius = START.radius;
	for (Point &p : points)
		p = Point{0, 0};
	pointCount = START.pointCount;
	modifiers = START.modifiers;
	drawnClip = START.drawnClip;
}

/* ---- the drawn part of the window -------------------------------------- */

void viewSize(int *width, int *height)
{
	int limit[2];
	viewLimit(&limit[0], &limit[1]);
	*width = limit[0] > 0 && windowWidth > limit[0] ? limit[0] : windowWidth;
	*height = limit[1] > 0 && windowHeight > limit[1] ? limit[1] : windowHeight;
}

/* ---- drawing ------------------------------------------------------------ */

void drawPoint(int x, int y, bool erase)
{
	glColor4fv(erase ? &backgroundColor.r : &pointColor.r);
	glPointSize(3.0f);
	glBegin(GL_POINTS);
	glVertex2i(x, y);
	glEnd();
	glPointSize(1.0f);
}

void drawScene(bool erase)
{
	if (pointCount == 0)
		return;
	for (int i = 0; i < pointCount; i++)
		drawPoint(static_cast<int>(points[i].x), static_cast<int>(points[i].y), erase);
	if (pointCount <= 2 || !fitted)
		return; /* no fit yet: (0, 0) and 0 are no circle */
	int64_t cx, cy, r;
	if (!roundToInt64(center[0], &cx) || !roundToInt64(center[1], &cy) ||
	    !roundToInt64(radius, &r))
		return;
	if (!erase) {
		int width, height;
		viewSize(&width, &height);
		drawnClip = clipForWindow(width, height);
	}
	drawCircleClipped(cx, cy, r, drawnClip);
}

/* Only the drawn part is shown: past it GL draws nothing (viewSize). */
void presentFrame()
{
	int width, height;
	viewSize(&width, &height);
	showFrame(0, 0, width, height);
}

/* ---- the part an edit changes ------------------------------------------- */

static PixelRect unite(const PixelRect &a, const PixelRect &b)
{
	if (a.left > a.right || a.bottom > a.top)
		return b;
	if (b.left > b.right || b.bottom > b.top)
		return a;
	return {a.left < b.left ? a.left : b.left, a.bottom < b.bottom ? a.bottom : b.bottom,
	        a.right > b.right ? a.right : b.right, a.top > b.top ? a.top : b.top};
}

/* lo .. hi (64 bits) cut to the int range [min, max]: empty (left > right)
 * stays empty. */
static void clampSpan(int64_t lo, int64_t hi, int min, int max, int *outLo, int *outHi)
{
	if (lo > hi || hi < min || lo > max) {
		*outLo = max;
		*outHi = min - 1; /* empty */
		return;
	}
	*outLo = static_cast<int>(lo < min ? min : lo);
	*outHi = static_cast<int>(hi > max ? max : hi);
}

/* Every pixel that drawScene, erasing or drawing, sets as the scene stands
 * now: each marker's 3 x 3 square, and the circle's bounding square (centre
 * plus and minus the radius) cut to the rectangle it is drawn clipped to
 * (drawnClip), which drawScene(false) renews before it draws.  Bounds only:
 * a bounding rectangle of those pixels, not the pixels. */
static PixelRect sceneBounds()
{
	PixelRect bounds = {0, 0, -1, -1};
	for (int i = 0; i < pointCount; i++) {
		int x = static_cast<int>(points[i].x), y = static_cast<int>(points[i].y);
		/* Wider than int at the edges of its range: the square of a
		 * marker at INT_MAX ends past it. */
		PixelRect marker;
		clampSpan(int64_t{x} - 1, int64_t{x} + 1, INT32_MIN, INT32_MAX, &marker.left,
		          &marker.right);
		clampSpan(int64_t{y} - 1, int64_t{y} + 1, INT32_MIN, INT32_MAX, &marker.bottom,
		          &marker.top);
		bounds = unite(bounds, marker);
	}
	int64_t cx, cy, r;
	if (pointCount <= 2 || !fitted || !roundToInt64(center[0], &cx) ||
	    !roundToInt64(center[1], &cy) || !roundToInt64(radius, &r))
		return bounds;
	int64_t reach = r < 0 ? -r : r; /* a negative radius draws at |r| (raster.h) */
	PixelRect circle;
	clampSpan(cx - reach, cx + reach, drawnClip.left, drawnClip.right, &circle.left,
	          &circle.right);
	clampSpan(cy - reach, cy + reach, drawnClip.bottom, drawnClip.top, &circle.bottom,
	          &circle.top);
	if (circle.left <= circle.right && circle.bottom <= circle.top)
		bounds = unite(bounds, circle);
	return bounds;
}

/* Shows the part of the drawn part of the window (viewSize) that lies in
 * changed; nothing when none does.  Outside it the back buffer is what the
 * last present showed, so the front already holds it. */
static void presentPart(const PixelRect &changed)
{
	int width, height;
	viewSize(&width, &height);
	PixelRect part;
	clampSpan(changed.left, changed.right, 0, width - 1, &part.left, &part.right);
	clampSpan(changed.bottom, changed.top, 0, height - 1, &part.bottom, &part.top);
	if (part.left > part.right || part.bottom > part.top)
		return;
	showFrame(part.left, part.bottom, part.right - part.left + 1, part.top - part.bottom + 1);
}

/* ---- the edit cycle ----------------------------------------------------- */

void refit()
{
	if (pointCount > 2 && fitSphere(pointCount, &points[0].x, center, &radius, 2))
		fitted = true;
}

void editCycle(SceneChange change, double x, double y)
{
	assert(x == std::trunc(x) && y == std::trunc(y)); /* whole numbers (edit.h) */
	PixelRect erased = sceneBounds();                 /* what drawScene(true) retraces */
	drawScene(true);
	change(x, y);
	assert(pointCount >= 0 && pointCount <= MAX_POINTS);
	assert(selectedPoint >= -1 && selectedPoint <= pointCount && selectedPoint < MAX_POINTS);
	assert(fitted || (center[0] == 0 && center[1] == 0 && radius == 0)); /* start values */
	refit();
	drawScene(false);
	presentPart(unite(erased, sceneBounds()));
}
