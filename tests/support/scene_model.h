/*
 * The model of the program's scene that the end-to-end tests compare the
 * real window with: the points, the pick and the last successful fit as the
 * editing rules change them, and the picture the program should show for
 * them.  Shared by the X11 harness (x11/xharness.h), the X11 event storm
 * and the browser tests, which read it through a small program of their own
 * (web/scene_model.cpp, built for node).  Pure C++ over the fit and the
 * reference walk: no X, no GL.  Header only.
 */
#ifndef ORBELANZA_SCENE_MODEL_H
#define ORBELANZA_SCENE_MODEL_H

#include "fit.h"
#include "reference_walk.h"

#include <cstddef>
#include <string>
#include <vector>

/* A picture of the window: 3 bytes a pixel, top row first. */
struct Picture {
	int width = 0, height = 0;
	std::vector<unsigned char> rgb; /* 3 bytes a pixel, top row first */
};
struct Rgb {
	int r, g, b;
};
const Rgb BACKGROUND = {217, 230, 242};
const Rgb INK = {26, 51, 77};

/* Scene points (x, y) as the program stores them (y up, origin bottom left)
 * and the drawn circle's pixels, rendered the way the program draws them:
 * background, a 3x3 marker per point, one pixel per circle vertex; window
 * of width x height. */
struct ScenePixel {
	long long x, y;
};
inline Picture modelPicture(int width, int height, const std::vector<ScenePixel> &points,
                            const std::vector<ScenePixel> &circlePixels);
/* The pixels of the midpoint circle walk of centre (cx, cy) and radius r
 * that fall inside a width x height window (scene coordinates), computed by
 * the harness's own reference walk (exact wide arithmetic), not by the
 * program's rasterizer.  The walk takes about 0.71 r steps: meant for
 * radii of window size, not for near-collinear fits millions of pixels
 * wide. */
inline std::vector<ScenePixel> referenceCirclePixels(long long cx, long long cy, long long r,
                                                     int width, int height);
/* The program's own fit of these points, to draw what the program draws:
 * with three or more, the product's fitSphere on them (not an independent
 * reference: the fit is tested against one in fit_test); on success *cx,
 * *cy, *r get the center and radius rounded halves away from zero, and true
 * is returned.  (The caller keeps the last successful fit when it fails, as
 * the program does.) */
inline bool programFit(const std::vector<ScenePixel> &points, long long *cx, long long *cy,
                       long long *r);

/* The program's scene as the tests expect it, kept alongside the real one:
 * the points, the selection and the last successful fit (none at first:
 * fitted false, centre (0, 0), radius 0), the window's size, the drag, and
 * the lines the program writes after its start-up report.  The editing
 * rules live here, once, for every end-to-end test (the X11 storm, the
 * browser's through scene_model.cpp):
 *
 *   - A left press inside the window drops the pick, then picks the point
 *     of lowest index within city-block MODEL_PICK_DISTANCE and starts
 *     dragging it; with none in reach it adds a point where it was pressed,
 *     unless MODEL_MAX_POINTS are in use (then nothing is added).  A press
 *     outside the window reaches another window: nothing changes.
 *   - While dragging, the pointer moves the picked record.  After DEL in a
 *     drag the pick is the index the deleted point had: the drag goes on
 *     with the record at that index, which is no point at all when the last
 *     one was deleted (nothing shown moves).
 *   - A left release ends the drag wherever it happens; the pick stays.
 *   - DEL deletes the picked point, or the last one when none is picked (or
 *     the pick is at or past the last), and writes "Borrado el punto N" with
 *     the index it had; with no points it does nothing and writes nothing.
 *   - An add, a move or a deletion refits with three or more points; a fit
 *     that fails keeps the last circle.  The circle is drawn from three
 *     points on once a fit has succeeded.
 *   - A resize keeps every point where it is in scene coordinates, at its
 *     distance from the bottom edge, and writes "reshape WxH".
 *   - Other buttons, keys other than DEL (ESC and Alt+F4 end the program:
 *     not modelled), and pointer motion outside a drag change nothing: a
 *     caller tells the model nothing of them.
 *
 * Coordinates are the scene's: x from the left column, y up from the
 * bottom, y = height - row for a window row counted from the top
 * (modelSceneY); the window's rows are scene y 1 to height. */
enum {
	MODEL_MAX_POINTS = 500,  /* a press adds nothing with this many points */
	MODEL_PICK_DISTANCE = 5, /* a press picks within this |dx| + |dy| */
	MODEL_START_WIDTH = 480, /* the window's size at start-up */
	MODEL_START_HEIGHT = 360,
};
struct SceneModel {
	std::vector<ScenePixel> points;
	int selected = -1; /* the pick; may be points.size() after a delete */
	bool fitted = false;
	long long cx = 0, cy = 0, r = 0;
	bool dragging = false; /* a press picked, its release not yet */
	bool leftDown = false; /* a left press inside the window, its release not yet */
	int width = MODEL_START_WIDTH, height = MODEL_START_HEIGHT;
	std::vector<std::string> lines; /* written after the start-up report, in order */
};
inline void modelRefit(SceneModel *model);
/* A point added at (x, y), the pick dropped, a refit: what a press on free
 * space does (modelPress decides when). */
inline void modelAdd(SceneModel *model, long long x, long long y);
inline void modelMove(SceneModel *model, int index, long long x, long long y);
/* DEL.  Returns the index the deleted point had (what the program prints),
 * or -1 with no points (nothing happens). */
inline int modelDelete(SceneModel *model);

/* The raw input, as the program's callbacks receive it. */
/* The scene y of window row `row` (counted from the top); the same
 * formula gives a scene y's row. */
inline long long modelSceneY(const SceneModel &model, long long row);
/* Whether scene (x, y) is a pixel of the window: 0 <= x < width and
 * 1 <= y <= height. */
inline bool modelInside(const SceneModel &model, long long x, long long y);
/* A left press at scene (x, y); false when it is outside the window (and
 * nothing changed). */
inline bool modelPress(SceneModel *model, long long x, long long y);
/* The pointer at scene (x, y), anywhere (past the window's edges too). */
inline void modelDrag(SceneModel *model, long long x, long long y);
/* The left button released, anywhere. */
inline void modelRelease(SceneModel *model);
/* The window resized to width x height (reshape). */
inline void modelResize(SceneModel *model, int width, int height);

/* What the program shows and says of the model. */
/* The picked index, or -1 when none is (a pick past the points is none). */
inline int modelPicked(const SceneModel &model);
/* A circle is drawn: three or more points and a fit has succeeded. */
inline bool modelCircleDrawn(const SceneModel &model);
/* The picture of the model: markers, and the circle from three points on
 * once a fit has succeeded; of the model's own size, or of width x height. */
inline Picture scenePicture(const SceneModel &model);
inline Picture scenePicture(const SceneModel &model, int width, int height);

/* ---- definitions -------------------------------------------------------- */

/* Sets the pixel of scene (x, y) to ink, if it lies in the picture. */
inline void inkScenePixel(Picture *picture, long long x, long long y)
{
	long long row = picture->height - 1 - y;
	if (x < 0 || x >= picture->width || row < 0 || row >= picture->height)
		return;
	size_t at = (static_cast<size_t>(row) * picture->width + static_cast<size_t>(x)) * 3;
	picture->rgb[at] = static_cast<unsigned char>(INK.r);
	picture->rgb[at + 1] = static_cast<unsigned char>(INK.g);
	picture->rgb[at + 2] = static_cast<unsigned char>(INK.b);
}

inline Picture modelPicture(int width, int height, const std::vector<ScenePixel> &points,
                            const std::vector<ScenePixel> &circlePixels)
{
	Picture picture;
	picture.width = width;
	picture.height = height;
	picture.rgb.resize(static_cast<size_t>(width) * height * 3);
	for (size_t i = 0; i < picture.rgb.size(); i += 3) {
		picture.rgb[i] = static_cast<unsigned char>(BACKGROUND.r);
		picture.rgb[i + 1] = static_cast<unsigned char>(BACKGROUND.g);
		picture.rgb[i + 2] = static_cast<unsigned char>(BACKGROUND.b);
	}
	for (const ScenePixel &p : points)
		for (long long dy = -1; dy <= 1; dy++)
			for (long long dx = -1; dx <= 1; dx++)
				inkScenePixel(&picture, p.x + dx, p.y + dy);
	for (const ScenePixel &p : circlePixels)
		inkScenePixel(&picture, p.x, p.y);
	return picture;
}

inline std::vector<ScenePixel> referenceCirclePixels(long long cx, long long cy, long long r,
                                                     int width, int height)
{
	std::vector<ScenePixel> pixels;
	referenceWalk(cx, cy, r, [&](long long x, long long y) {
		if (x >= 0 && x < width && y >= 0 && y < height)
			pixels.push_back({x, y});
	});
	return pixels;
}

/* Halves away from zero, as the program rounds the fitted circle. */
inline long long roundAway(double v)
{
	return static_cast<long long>(v > 0 ? v + 0.5 : v - 0.5);
}

inline bool programFit(const std::vector<ScenePixel> &points, long long *cx, long long *cy,
                       long long *r)
{
	if (points.size() < 3)
		return false;
	std::vector<double> coords;
	for (const ScenePixel &p : points) {
		coords.push_back(static_cast<double>(p.x));
		coords.push_back(static_cast<double>(p.y));
	}
	double center[2], radius;
	if (!fitSphere(static_cast<int>(points.size()), coords.data(), center, &radius, 2))
		return false;
	/* Far beyond any window the harness cannot walk the circle; the tests
	 * place points that fit circles of window size. */
	if (!(center[0] > -1e15 && center[0] < 1e15 && center[1] > -1e15 && center[1] < 1e15 &&
	      radius < 1e15))
		return false;
	*cx = roundAway(center[0]);
	*cy = roundAway(center[1]);
	*r = roundAway(radius);
	return true;
}

/* With three or more points, the fit; else the last one stays. */
inline void modelRefit(SceneModel *model)
{
	if (model->points.size() > 2 &&
	    programFit(model->points, &model->cx, &model->cy, &model->r))
		model->fitted = true;
}

inline void modelAdd(SceneModel *model, long long x, long long y)
{
	model->points.push_back({x, y});
	model->selected = -1;
	modelRefit(model);
}

inline void modelMove(SceneModel *model, int index, long long x, long long y)
{
	model->points[static_cast<size_t>(index)] = {x, y};
	modelRefit(model);
}

inline int modelDelete(SceneModel *model)
{
	int n = static_cast<int>(model->points.size());
	if (n == 0)
		return -1;
	if (model->selected < 0 || model->selected >= n - 1)
		model->selected = n - 1;
	model->points.erase(model->points.begin() + model->selected);
	modelRefit(model);
	model->lines.push_back("Borrado el punto " + std::to_string(model->selected));
	return model->selected;
}

inline long long modelSceneY(const SceneModel &model, long long row)
{
	return model.height - row;
}

inline bool modelInside(const SceneModel &model, long long x, long long y)
{
	return x >= 0 && x < model.width && y >= 1 && y <= model.height;
}

inline bool modelPress(SceneModel *model, long long x, long long y)
{
	if (!modelInside(*model, x, y))
		return false;
	model->leftDown = true;
	model->dragging = false;
	model->selected = -1;
	for (size_t i = 0; i < model->points.size(); i++) {
		long long dx = model->points[i].x - x, dy = model->points[i].y - y;
		if ((dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= MODEL_PICK_DISTANCE) {
			model->selected = static_cast<int>(i);
			model->dragging = true;
			return true;
		}
	}
	if (model->points.size() < static_cast<size_t>(MODEL_MAX_POINTS))
		modelAdd(model, x, y);
	return true;
}

inline void modelDrag(SceneModel *model, long long x, long long y)
{
	if (model->dragging && model->selected < static_cast<int>(model->points.size()))
		modelMove(model, model->selected, x, y);
}

inline void modelRelease(SceneModel *model)
{
	model->leftDown = false;
	model->dragging = false;
}

inline void modelResize(SceneModel *model, int width, int height)
{
	model->width = width;
	model->height = height;
	model->lines.push_back("reshape " + std::to_string(width) + "x" + std::to_string(height));
}

inline int modelPicked(const SceneModel &model)
{
	return model.selected >= 0 && model.selected < static_cast<int>(model.points.size())
	               ? model.selected
	               : -1;
}

inline bool modelCircleDrawn(const SceneModel &model)
{
	return model.points.size() > 2 && model.fitted;
}

inline Picture scenePicture(const SceneModel &model, int width, int height)
{
	std::vector<ScenePixel> circle;
	if (modelCircleDrawn(model))
		circle = referenceCirclePixels(model.cx, model.cy, model.r, width, height);
	return modelPicture(width, height, model.points, circle);
}

inline Picture scenePicture(const SceneModel &model)
{
	return scenePicture(model, model.width, model.height);
}

#endif
