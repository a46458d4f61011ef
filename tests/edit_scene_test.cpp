/*
 * Drawing the scene and the edit cycle, against real GL in a real GLUT
 * window: what drawScene sends (GL feedback), the pixels it leaves (back
 * buffer read-back), the GL state it leaves, and that edits made through the
 * real callbacks keep the picture equal to a full redraw.  The fit is the
 * real one.
 */
#include "capture_stdout.h"
#include "edit.h"
#include "gl_window.h"
#include "raster.h"
#include "scene_picture.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
/* after GoogleTest: Xlib's macros (None, Bool) would break its templates */
#include <GL/glx.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

typedef std::vector<Vertex2> Vertices;

static const int W = 480, H = 360;

static void clearToBackground()
{
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
	glClear(GL_COLOR_BUFFER_BIT);
}

/* Every vertex one call sends, within a wide margin around the window, so
 * that vertices sent outside the window show too. */
static Vertices sent(const std::function<void()> &draw)
{
	return captureVertices(draw, -200, -200, W + 200, H + 200);
}

static void setPoints(const std::vector<Point> &ps)
{
	for (size_t i = 0; i < ps.size(); i++)
		points[i] = ps[i];
	pointCount = static_cast<int>(ps.size());
}

class EditScene : public testing::Test {
      protected:
	void SetUp() override
	{
		startScene(W, H);
		clearToBackground();
		while (glGetError() != GL_NO_ERROR) {}
	}
	void TearDown() override
	{
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
		        << "GL error left pending";
		mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
	}
};

static void oddColorAndSize()
{
	glColor4f(0.3f, 0.6f, 0.9f, 0.25f);
	glPointSize(7.0f);
}

static void expectColor(const Color &c)
{
	GLfloat now[4];
	glGetFloatv(GL_CURRENT_COLOR, now);
	EXPECT_EQ(now[0], c.r);
	EXPECT_EQ(now[1], c.g);
	EXPECT_EQ(now[2], c.b);
	EXPECT_EQ(now[3], c.a);
}

static GLfloat pointSize()
{
	GLfloat s = 0;
	glGetFloatv(GL_POINT_SIZE, &s);
	return s;
}

/* No points: no GL call at all in either mode.  Called inside a
 * glBegin/glEnd pair, any glPointSize or glBegin it made would raise
 * GL_INVALID_OPERATION; any colour would change the current colour; any
 * vertex would show in the feedback. */
TEST_F(EditScene, NoPointsMeansNoGLCall)
{
	center[0] = 240;
	center[1] = 180;
	radius = 50; /* a circle that would be visible */
	fitted = true;
	for (bool erase : {false, true}) {
		SCOPED_TRACE(erase ? "erase" : "draw");
		oddColorAndSize();
		Vertices v = sent([=] {
			glBegin(GL_POINTS);
			drawScene(erase);
			glEnd();
		});
		EXPECT_TRUE(v.empty());
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		expectColor({0.3f, 0.6f, 0.9f, 0.25f});
		EXPECT_EQ(pointSize(), 7.0f);
	}
}

/* One or two points: their markers, in index order, and nothing else, though
 * center and radius describe a circle in the window; also for a point past
 * the window's edge, which is sent as it is and clipped by GL. */
TEST_F(EditScene, OneOrTwoPointsDrawOnlyTheMarkers)
{
	center[0] = 240;
	center[1] = 180;
	radius = 50;
	fitted = true;
	const std::vector<Point> cases[] = {
	        {{10, 20}},
	        {{300, 200}, {10, 20}},
	        {{-30, 100}, {479, 360}},
	};
	for (const auto &ps : cases) {
		setPoints(ps);
		for (bool erase : {false, true}) {
			Vertices want;
			for (const Point &p : ps)
				want.push_back(
				        {static_cast<long long>(p.x), static_cast<long long>(p.y)});
			EXPECT_EQ(sent([=] { drawScene(erase); }), want) << ps.size() << " points";
		}
	}
}

/* Three or more points: the markers, then the circle of centre and radius
 * rounded by roundToInt (halves away from zero), clipped to the window and
 * a one-pixel margin: exactly the vertices of drawCircle's walk inside
 * [-1, W] x [-1, H], in order.  No fit has to have succeeded: the values are
 * drawn as they stand, (0, 0) and 0 giving the single vertex (0, 0).  The
 * erase sends the same vertices. */
TEST_F(EditScene, ThreeOrMorePointsDrawTheCircleOfCenterAndRadius)
{
	const struct {
		double cx, cy, r;
		int rx, ry, rr; /* rounded */
	} cases[] = {
	        {0, 0, 0, 0, 0, 0},
	        {240, 180, 100, 240, 180, 100},
	        {240.5, 180.5, 50.5, 241, 181, 51},
	        {240.49, 180.51, 50.49, 240, 181, 50},
	        {-0.5, 10.5, 100.49, -1, 11, 100},
	        {-100, -100, 250, -100, -100, 250}, /* only an arc reaches the window */
	        {100, 300, 0.4, 100, 300, 0},
	        {479.5, 359.5, 1.5, 480, 360, 2}, /* at the top right corner */
	};
	const std::vector<Point> sets[] = {
	        {{10, 20}, {300, 200}, {200, 300}},
	        {{10, 20}, {300, 200}, {200, 300}, {-40, 400}, {479, 0}},
	};
	for (const auto &ps : sets)
		for (const auto &c : cases) {
			SCOPED_TRACE(testing::Message() << ps.size() << " points, circle " << c.cx
			                                << "," << c.cy << " r " << c.r);
			setPoints(ps);
			center[0] = c.cx;
			center[1] = c.cy;
			radius = c.r;
			fitted = true;
			Vertices want;
			for (const Point &p : ps)
				want.push_back(
				        {static_cast<long long>(p.x), static_cast<long long>(p.y)});
			Vertices circle = captureVertices([&] { drawCircle(c.rx, c.ry, c.rr); }, -1,
			                                  -1, W, H);
			want.insert(want.end(), circle.begin(), circle.end());
			Vertices drawn = sent([] { drawScene(false); });
			EXPECT_EQ(drawn, want);
			EXPECT_EQ(sent([] { drawScene(true); }), drawn);
			EXPECT_EQ(center[0], c.cx) << "drawing changes no fitted value";
			EXPECT_EQ(radius, c.r);
		}
}

/* After drawing with at least one point: the current colour is that of the
 * mode (alpha included, as glColor4fv got it) and the point size is 1. */
TEST_F(EditScene, LeavesTheModesColorAndPointSizeOne)
{
	center[0] = 240;
	center[1] = 180;
	radius = 50;
	fitted = true;
	const std::vector<Point> sets[] = {{{10, 20}}, {{10, 20}, {300, 200}, {200, 300}}};
	for (const auto &ps : sets)
		for (bool erase : {false, true}) {
			SCOPED_TRACE(testing::Message() << ps.size() << " points, erase " << erase);
			setPoints(ps);
			oddColorAndSize();
			drawScene(erase);
			expectColor(erase ? backgroundColor : pointColor);
			EXPECT_EQ(pointSize(), 1.0f);
		}
}

/* Over an arbitrary picture: drawScene(false) paints exactly the scene's
 * pixels (3x3 markers, circle pixels) in the point colour; drawScene(true)
 * then paints the same pixels in the background and touches no other; and
 * drawing again gives the first picture back (the erased pixels are painted
 * over in the point colour once more).  Colours are compared by distance:
 * llvmpipe may round the same colour one step apart on different draws. */
TEST_F(EditScene, EraseThenDrawRetouchesOnlyTheScenePixels)
{
	const struct {
		std::vector<Point> ps;
		double cx, cy, r;
	} cases[] = {
	        {{{10, 20}, {300, 200}}, 0, 0, 0},
	        {{{100, 100}, {300, 120}, {200, 250}}, 200.5, 160.2, 101.7},
	        {{{0, 0}, {479, 359}, {0, 359}, {479, 0}, {240, 180}}, 240, 180, 300}, /* corners */
	        {{{-1, 5}, {480, 360}, {10, 400}}, -50, 400, 200},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.ps.size() << " points");
		setPoints(c.ps);
		center[0] = c.cx;
		center[1] = c.cy;
		radius = c.r;
		fitted = true;
		paintStripes(W, H);
		GlPicture base = readBackBuffer(W, H);
		std::string where;

		drawScene(false);
		GlPicture drawn = readBackBuffer(W, H);
		EXPECT_EQ(differences(drawn, sceneOver(base, W, H), W, COLOR_TOLERANCE, &where), 0)
		        << where;
		EXPECT_GT(differences(drawn, base, W, COLOR_TOLERANCE, &where), 0)
		        << "something is drawn";

		drawScene(true);
		GlPicture erased = readBackBuffer(W, H);
		EXPECT_EQ(differences(erased, sceneOver(base, W, H, backgroundColor), W,
		                      COLOR_TOLERANCE, &where),
		          0)
		        << where;

		drawScene(false);
		EXPECT_EQ(differences(readBackBuffer(W, H), drawn, W, COLOR_TOLERANCE, &where), 0)
		        << where;
	}
}

/* presentFrame shows the back buffer and keeps it: front equals back, the
 * back is unchanged, and so are the matrices, the colour and the point
 * size. */
TEST_F(EditScene, PresentFrameCopiesTheBackBufferAndKeepsIt)
{
	paintStripes(W, H);
	setPoints({{100, 100}, {300, 120}, {200, 250}});
	refit();
	drawScene(false);
	GlPicture back = readBackBuffer(W, H);
	GLdouble before[16], after[16];
	glGetDoublev(GL_PROJECTION_MATRIX, before);
	oddColorAndSize();
	presentFrame();
	glGetDoublev(GL_PROJECTION_MATRIX, after);
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), back, W, 0, &where), 0) << where;
	EXPECT_EQ(differences(readFrontBuffer(W, H), back, W, 0, &where), 0) << where;
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(before[i], after[i]);
	expectColor({0.3f, 0.6f, 0.9f, 0.25f});
	EXPECT_EQ(pointSize(), 7.0f);
	GLint drawBuffer;
	glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
	EXPECT_EQ(drawBuffer, GL_BACK);
}

/* An edit shows only the part of the picture it changed: a drag step of a
 * small scene in the bottom-left corner copies what the erase and the draw
 * touched, and leaves the front buffer elsewhere as it was (painted red
 * here, where a copy of the whole window would paint it over).  Every pixel
 * the step changed in the back buffer is shown. */
TEST_F(EditScene, AnEditPresentsOnlyThePartItChanged)
{
	setPoints({{60, 60}, {120, 70}, {90, 120}});
	refit();
	glClear(GL_COLOR_BUFFER_BIT);
	drawScene(false);
	presentFrame();
	GlPicture before = readBackBuffer(W, H);
	glDrawBuffer(GL_FRONT);
	glClearColor(1, 0, 0, 1);
	glClear(GL_COLOR_BUFFER_BIT);
	glDrawBuffer(GL_BACK);
	glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);

	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 120, H - 70);
	ASSERT_EQ(selectedPoint, 1);
	motion(130, H - 80);
	GlPicture back = readBackBuffer(W, H), front = readFrontBuffer(W, H);
	int changed = 0, shown = 0, red = 0;
	for (size_t i = 0; i + 2 < back.size(); i += 3) {
		bool differs = back[i] != before[i] || back[i + 1] != before[i + 1] ||
		               back[i + 2] != before[i + 2];
		bool same = front[i] == back[i] && front[i + 1] == back[i + 1] &&
		            front[i + 2] == back[i + 2];
		changed += differs;
		shown += differs && same;
		red += front[i] == 255 && front[i + 1] == 0 && front[i + 2] == 0;
	}
	EXPECT_GT(changed, 100) << "the step changed too little to show anything";
	EXPECT_EQ(shown, changed) << "changed pixels left unshown";
	/* The scene reaches about (160, 160) at most: the rest of the window,
	 * more than three quarters of it, keeps the red. */
	EXPECT_GT(red, W * H * 3 / 4);
	/* A corner far from the scene is red, the scene's first marker is not. */
	EXPECT_EQ(front[((H - 1) * W + (W - 1)) * 3], 255);
	EXPECT_NE(front[(60 * W + 60) * 3], 255);
}

/* ---- the edit cycle through the callbacks ---------------------------------- */

/* A fixed pseudo-random sequence, the same on every machine. */
static uint32_t seed;
static uint32_t nextRandom()
{
	seed = seed * 1664525u + 1013904223u;
	return seed >> 8;
}
static int randomIn(int lo, int hi)
{
	return lo + static_cast<int>(nextRandom() % (hi - lo + 1));
}

static int windowRow(double sceneY)
{
	return windowHeight - static_cast<int>(sceneY);
}

/* Many edits through mouse, motion and keyboard: presses that add, presses
 * that pick and drags (past the window's edges too, and onto the line
 * through two other points, where the fitted circle grows huge), releases,
 * deletions of the picked and of the last point, down to no points and up
 * again.  After every event the back buffer equals a full redraw of the state
 * (background plus the scene), so the erase of every cycle retraced the last
 * drawing exactly: no ghost pixels, no holes; and the front buffer shows
 * it. */
TEST_F(EditScene, ManyEditsLeaveExactlyTheFullRedraw)
{
	/* The first frame, shown whole as display shows it: each edit then
	 * presents only the part it changed. */
	presentFrame();
	seed = 12345;
	const GlPicture bare = uniformPicture(W, H, backgroundColor);
	int circles = 0, huge = 0;
	std::string output;
	for (int step = 0; step < 600; step++) {
		SCOPED_TRACE(testing::Message()
		             << "step " << step << ", " << pointCount << " points");
		int what = randomIn(0, 99);
		output += captureStdout([&] {
			if (what < 40 || pointCount < 2) {
				mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, randomIn(0, W - 1),
				      randomIn(0, H - 1));
				mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
			} else if (what < 75) {
				int i = randomIn(0, pointCount - 1);
				mouse(GLUT_LEFT_BUTTON, GLUT_DOWN,
				      static_cast<int>(points[i].x) + randomIn(-2, 2),
				      windowRow(points[i].y) + randomIn(-2, 2));
				for (int m = randomIn(1, 4); m > 0; m--) {
					int x, y;
					if (randomIn(0, 4) == 0 && pointCount >= 3) {
						/* onto (or next to) the line through two other points */
						const Point &a =
						        points[(selectedPoint + 1) % pointCount];
						const Point &b =
						        points[(selectedPoint + 2) % pointCount];
						int t = randomIn(-3, 3);
						x = static_cast<int>(a.x + t * (b.x - a.x) / 2);
						y = windowRow(a.y + t * (b.y - a.y) / 2) +
						    randomIn(0, 1);
					} else {
						x = randomIn(-40, W + 40);
						y = randomIn(-40, H + 40);
					}
					motion(x, y);
				}
				mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
			} else {
				if (randomIn(0, 1) && pointCount > 0) {
					int i = randomIn(0, pointCount - 1);
					mouse(GLUT_LEFT_BUTTON, GLUT_DOWN,
					      static_cast<int>(points[i].x),
					      windowRow(points[i].y));
					mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
				}
				for (int d = randomIn(1, 3); d > 0; d--)
					keyboard(127, 0, 0);
			}
		});
		circles += pointCount >= 3;
		huge += pointCount >= 3 && radius > 1e5;
		std::string where;
		GlPicture back = readBackBuffer(W, H);
		ASSERT_EQ(differences(back, sceneOver(bare, W, H), W, COLOR_TOLERANCE, &where), 0)
		        << where;
		ASSERT_EQ(differences(readFrontBuffer(W, H), back, W, 0, &where), 0) << where;
	}
	/* the run went through the cases it is meant to */
	EXPECT_GT(circles, 200);
	EXPECT_GT(huge, 0);
	EXPECT_NE(output.find("Borrado el punto 0\n"), std::string::npos);
}

static int displayCalls;

/* The edit cycle draws over what the back buffer holds: a mark the scene
 * does not cover survives every kind of edit, and no edit asks GLUT for a
 * redisplay (the window's display callback, counted, is not called while
 * GLUT's loop runs; a glutPostRedisplay is, which shows the count works). */
TEST_F(EditScene, EditsNeverClearNorAskForARedisplay)
{
	glutDisplayFunc([] { displayCalls++; });
	for (int round = 0; round < 2; round++) { /* all the server sent, dispatched */
		XSync(glXGetCurrentDisplay(), False);
		for (int i = 0; i < 5; i++)
			glutMainLoopEvent();
	}
	/* a 4x4 mark in the bottom right corner, far from every point below */
	fillRect(470, 2, 4, 4, 1, 0, 0);
	auto markIntact = [] {
		GlPicture p = readBackBuffer(W, H);
		for (int y = 2; y < 6; y++)
			for (int x = 470; x < 474; x++) {
				const unsigned char *c = &p[(static_cast<size_t>(y) * W + x) * 3];
				if (c[0] != 255 || c[1] != 0 || c[2] != 0)
					return false;
			}
		return true;
	};
	ASSERT_TRUE(markIntact());
	displayCalls = 0;
	const struct {
		const char *what;
		void (*edit)();
	} edits[] = {
	        {"add", [] { mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, H - 100); }},
	        {"add", [] { mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, H - 250); }},
	        {"add, the circle appears",
	         [] { mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 300, H - 120); }},
	        {"pick", [] { mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, H - 250); }},
	        {"drag", [] { motion(220, H - 240); }},
	        {"release", [] { mouse(GLUT_LEFT_BUTTON, GLUT_UP, 220, H - 240); }},
	        {"delete", [] { keyboard(127, 0, 0); }},
	        {"delete", [] { keyboard(127, 0, 0); }},
	};
	for (const auto &e : edits) {
		SCOPED_TRACE(e.what);
		captureStdout(e.edit);
		EXPECT_TRUE(markIntact());
		for (int i = 0; i < 5; i++)
			glutMainLoopEvent();
		EXPECT_EQ(displayCalls, 0);
	}
	EXPECT_EQ(pointCount, 1);
	glutPostRedisplay();
	for (int i = 0; i < 5; i++)
		glutMainLoopEvent();
	EXPECT_EQ(displayCalls, 1);
	glutDisplayFunc([] {});
}

/* ---- the start values ---------------------------------------------------- */

namespace {

/* Every scene global, as one value. */
struct SceneGlobals {
	int windowWidth, windowHeight, selectedPoint;
	Color backgroundColor, pointColor;
	bool viewportValid, verbose, fitted;
	double center[2], radius;
	std::vector<Point> points;
	int pointCount;
	short modifiers;
	PixelRect drawnClip;
};

SceneGlobals sceneGlobals()
{
	return {windowWidth,
	        windowHeight,
	        selectedPoint,
	        backgroundColor,
	        pointColor,
	        viewportValid,
	        verbose,
	        fitted,
	        {center[0], center[1]},
	        radius,
	        std::vector<Point>(points, points + MAX_POINTS),
	        pointCount,
	        modifiers,
	        drawnClip};
}

/* The globals as the process began: taken during static initialisation,
 * before any case ran (their own initialisers are constants, which come
 * before every dynamic one). */
const SceneGlobals AT_START = sceneGlobals();

void expectSame(const SceneGlobals &a, const SceneGlobals &b)
{
	EXPECT_EQ(a.windowWidth, b.windowWidth);
	EXPECT_EQ(a.windowHeight, b.windowHeight);
	EXPECT_EQ(a.selectedPoint, b.selectedPoint);
	const Color *colors[][2] = {{&a.backgroundColor, &b.backgroundColor},
	                            {&a.pointColor, &b.pointColor}};
	for (const auto &c : colors) {
		EXPECT_EQ(c[0]->r, c[1]->r);
		EXPECT_EQ(c[0]->g, c[1]->g);
		EXPECT_EQ(c[0]->b, c[1]->b);
		EXPECT_EQ(c[0]->a, c[1]->a);
	}
	EXPECT_EQ(a.viewportValid, b.viewportValid);
	EXPECT_EQ(a.verbose, b.verbose);
	EXPECT_EQ(a.fitted, b.fitted);
	EXPECT_EQ(a.center[0], b.center[0]);
	EXPECT_EQ(a.center[1], b.center[1]);
	EXPECT_EQ(a.radius, b.radius);
	int differ = 0;
	for (size_t i = 0; i < a.points.size(); i++)
		differ += a.points[i].x != b.points[i].x || a.points[i].y != b.points[i].y;
	EXPECT_EQ(differ, 0) << "points[] records differ";
	EXPECT_EQ(a.pointCount, b.pointCount);
	EXPECT_EQ(a.modifiers, b.modifiers);
	EXPECT_EQ(a.drawnClip.left, b.drawnClip.left);
	EXPECT_EQ(a.drawnClip.bottom, b.drawnClip.bottom);
	EXPECT_EQ(a.drawnClip.right, b.drawnClip.right);
	EXPECT_EQ(a.drawnClip.top, b.drawnClip.top);
}

} // namespace

/* The process starts as edit.h says: the initial size, no points, no pick,
 * no fit yet ((0, 0) and 0), the clip of the initial size. */
TEST(EditStart, TheSceneStartsAsDocumented)
{
	EXPECT_EQ(AT_START.windowWidth, INITIAL_WIDTH);
	EXPECT_EQ(AT_START.windowHeight, INITIAL_HEIGHT);
	EXPECT_EQ(AT_START.selectedPoint, -1);
	EXPECT_EQ(AT_START.pointCount, 0);
	EXPECT_FALSE(AT_START.fitted);
	EXPECT_EQ(AT_START.center[0], 0);
	EXPECT_EQ(AT_START.center[1], 0);
	EXPECT_EQ(AT_START.radius, 0);
	EXPECT_TRUE(AT_START.viewportValid);
	EXPECT_TRUE(AT_START.verbose);
	EXPECT_EQ(AT_START.modifiers, 0);
	EXPECT_EQ(AT_START.drawnClip.left, -1);
	EXPECT_EQ(AT_START.drawnClip.bottom, -1);
	EXPECT_EQ(AT_START.drawnClip.right, INITIAL_WIDTH);
	EXPECT_EQ(AT_START.drawnClip.top, INITIAL_HEIGHT);
}

/* resetScene gives back every global's start value, whatever a case left:
 * each one changed here first. */
TEST(EditStart, ResetSceneGivesBackEveryStartValue)
{
	windowWidth = 17;
	windowHeight = 23;
	selectedPoint = 4;
	backgroundColor = {0.5f, 0.25f, 0.125f, 0.75f};
	pointColor = {0.75f, 0.5f, 0.25f, 1.0f};
	viewportValid = false;
	verbose = false;
	fitted = true;
	center[0] = 3;
	center[1] = -9;
	radius = 12;
	for (int i = 0; i < MAX_POINTS; i++)
		points[i] = {static_cast<double>(i), 7};
	pointCount = 6;
	modifiers = 5;
	drawnClip = {-1, -1, 16, 22};
	resetScene();
	expectSame(sceneGlobals(), AT_START);
}
