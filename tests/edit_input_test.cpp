/*
 * The editing rules through the callbacks, called in process as GLUT would
 * call them, with a real GLUT window and the real fit: picking and adding,
 * the conversion of window rows, dragging, deleting, the point limit, the
 * refit, and the keys that do nothing.  The drag itself is GLUT's state (the
 * registered motion callback), which GLUT does not let a program query; here
 * motion is called the way GLUT calls it during a drag.  The real binary
 * under real X events is tested in x11.
 */
#include "app.h"
#include "capture_stdout.h"
#include "edit.h"
#include "gl_window.h"
#include "scene_picture.h"

#include <GL/freeglut.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

static const int W = 480, H = 360;

class EditInput : public testing::Test {
      protected:
	void SetUp() override
	{
		startScene(W, H);
		verbose = true;
		modifiers = 0;
		memset(points, 0, sizeof points);
		glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
		/* Shown whole, as display shows the first frame: each edit then
		 * presents only the part it changed. */
		presentFrame();
		while (glGetError() != GL_NO_ERROR) {}
	}
	void TearDown() override
	{
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
		        << "GL error left pending";
		mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
		verbose = true;
	}
};

/* A left press and release at the scene position (x, y), and what it
 * wrote (nothing, ever). */
static void click(int x, int y)
{
	EXPECT_EQ(captureStdout([&] {
		          mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, windowHeight - y);
		          mouse(GLUT_LEFT_BUTTON, GLUT_UP, x, windowHeight - y);
	          }),
	          "");
}
static void press(int x, int y)
{
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, x, windowHeight - y);
}
static void release()
{
	mouse(GLUT_LEFT_BUTTON, GLUT_UP, 0, 0);
}
static void dragTo(int x, int y)
{
	motion(x, windowHeight - y);
}
static std::string del()
{
	return captureStdout([] { keyboard(127, 0, 0); });
}
/* n deletions in turn, and what they wrote. */
static std::string dels(int n)
{
	std::string out;
	for (int i = 0; i < n; i++)
		out += del();
	return out;
}

static std::vector<Point> scene()
{
	return std::vector<Point>(points, points + pointCount);
}
static void expectPoints(const std::vector<Point> &want)
{
	ASSERT_EQ(pointCount, static_cast<int>(want.size()));
	for (size_t i = 0; i < want.size(); i++) {
		EXPECT_EQ(points[i].x, want[i].x) << "point " << i;
		EXPECT_EQ(points[i].y, want[i].y) << "point " << i;
	}
}
static void expectFullRedraw()
{
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H),
	                      sceneOver(uniformPicture(W, H, backgroundColor), W, H), W,
	                      COLOR_TOLERANCE, &where),
	          0)
	        << where;
}

/* ---- picking and adding -------------------------------------------------- */

/* City-block distance 5 or less picks; more adds a point where pressed. */
TEST_F(EditInput, PressPicksWithinFivePixelsAndAddsBeyond)
{
	const struct {
		int dx, dy;
		bool pick;
	} cases[] = {
	        {0, 0, true},   {5, 0, true},    {0, -5, true},  {3, 2, true},  {-2, -3, true},
	        {-5, 0, true},  {0, 5, true},    {6, 0, false},  {3, 3, false}, {4, -2, false},
	        {0, -6, false}, {-3, -3, false}, {-1, 5, false},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "offset " << c.dx << "," << c.dy);
		SetUp();
		click(200, 150);
		GlPicture before = readBackBuffer(W, H);
		press(200 + c.dx, 150 + c.dy);
		if (c.pick) {
			EXPECT_EQ(selectedPoint, 0);
			expectPoints({{200, 150}});
			std::string where;
			EXPECT_EQ(differences(readBackBuffer(W, H), before, W, 0, &where), 0)
			        << "a pick draws nothing" << where;
		} else {
			EXPECT_EQ(selectedPoint, -1);
			expectPoints({{200, 150}, {200.0 + c.dx, 150.0 + c.dy}});
			expectFullRedraw();
		}
		release();
	}
}

/* Of two points within reach, the lower index is picked, also when the
 * other is nearer.  Two points so close arise only by dragging. */
TEST_F(EditInput, LowerIndexWinsAmongPointsInReach)
{
	click(100, 100);
	click(130, 100);
	press(130, 100);
	dragTo(104, 100);
	release();
	expectPoints({{100, 100}, {104, 100}});
	const struct {
		int x, y, picked;
	} cases[] = {
	        {102, 100, 0}, {103, 100, 0}, {104, 100, 0}, {105, 100, 0},
	        {106, 100, 1}, {109, 100, 1}, {101, 104, 0}, {104, 104, 1},
	};
	for (const auto &c : cases) {
		press(c.x, c.y);
		EXPECT_EQ(selectedPoint, c.picked) << "press at " << c.x << "," << c.y;
		release();
	}
	EXPECT_EQ(pointCount, 2);
}

/* The window row y becomes windowHeight - y: the top row is windowHeight,
 * the bottom row 1; x is kept.  After a reshape, stored points keep their
 * coordinates and presses use the new height. */
TEST_F(EditInput, WindowRowsBecomeSceneRowsWithTheCurrentHeight)
{
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 10, 0);
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 479, H - 1);
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 100);
	expectPoints({{10, H}, {479, 1}, {0, H - 100}});
	verbose = false;
	reshape(W, 200);
	expectPoints({{10, H}, {479, 1}, {0, H - 100}});
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 100, 0);
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 200, 199);
	/* and a press at window row 100 now means scene row 100, not 260:
	 * it misses the point at (0, 260) and adds one */
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 100);
	expectPoints({{10, H}, {479, 1}, {0, H - 100}, {100, 200}, {200, 1}, {0, 100}});
	/* the point at (0, 260) is picked where the new height puts it */
	mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, 0, 200 - 260);
	EXPECT_EQ(selectedPoint, 2);
	release();
	reshape(W, H);
}

/* After a press that adds, nothing is picked; after one that picks i, i is. */
TEST_F(EditInput, SelectionAfterAddAndAfterPick)
{
	const int xs[] = {50, 150, 250, 350, 450};
	for (int x : xs) {
		press(x, 100);
		EXPECT_EQ(selectedPoint, -1);
		release();
	}
	for (int i : {3, 0, 4, 1, 2}) {
		press(xs[i] + 1, 99);
		EXPECT_EQ(selectedPoint, i);
		release();
		EXPECT_EQ(selectedPoint, i) << "a release keeps the selection";
	}
	press(xs[2], 200); /* add: the selection is gone */
	EXPECT_EQ(selectedPoint, -1);
	EXPECT_EQ(pointCount, 6);
}

/* Middle and right buttons, pressed or released, and unknown states of the
 * left one do nothing at all, also during a drag: no point, no pick change,
 * no drawing; the drag still moves the picked point afterwards. */
TEST_F(EditInput, OtherButtonsAndStatesDoNothing)
{
	click(100, 100);
	click(200, 100);
	press(200, 100);
	GlPicture before = readBackBuffer(W, H);
	const struct {
		int button, state;
	} cases[] = {
	        {GLUT_MIDDLE_BUTTON, GLUT_DOWN},
	        {GLUT_MIDDLE_BUTTON, GLUT_UP},
	        {GLUT_RIGHT_BUTTON, GLUT_DOWN},
	        {GLUT_RIGHT_BUTTON, GLUT_UP},
	        {3, GLUT_DOWN},
	        {4, GLUT_DOWN}, /* wheel */
	        {GLUT_LEFT_BUTTON, 2},
	        {GLUT_LEFT_BUTTON, -1},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "button " << c.button << " state " << c.state);
		for (int x : {300, 100}) /* free space, and on point 0 */
			mouse(c.button, c.state, x, H - 100);
		expectPoints({{100, 100}, {200, 100}});
		EXPECT_EQ(selectedPoint, 1);
		std::string where;
		EXPECT_EQ(differences(readBackBuffer(W, H), before, W, 0, &where), 0) << where;
	}
	dragTo(250, 50);
	expectPoints({{100, 100}, {250, 50}});
	expectFullRedraw();
}

/* A drag stores every position as it comes, past the window's edges too
 * (the point is drawn there and clipped), and keeps the count. */
TEST_F(EditInput, DragMovesThePickedPointAnywhere)
{
	click(100, 100);
	click(200, 100);
	click(150, 200);
	press(200, 100);
	const struct {
		int x, y;
	} to[] = {{210, 90}, {-50, 100}, {600, -20}, {479, 400}, {200, 100}, {0, 0}};
	for (const auto &p : to) {
		dragTo(p.x, p.y);
		expectPoints({{100, 100}, {double(p.x), double(p.y)}, {150, 200}});
		expectFullRedraw();
	}
	release();
}

/* ---- deleting ------------------------------------------------------------ */

static const std::vector<Point> FIVE = {{50, 50}, {150, 60}, {250, 200}, {350, 80}, {420, 300}};
static void addFive()
{
	for (const Point &p : FIVE)
		click(static_cast<int>(p.x), static_cast<int>(p.y));
}
static std::vector<Point> without(std::vector<Point> v, size_t i)
{
	v.erase(v.begin() + static_cast<long>(i));
	return v;
}

/* Nothing picked: each DEL deletes the last point and names its index; the
 * circle goes at the DEL that leaves two points; the picture is a full
 * redraw all along.  The line is written also when not verbose. */
TEST_F(EditInput, DelWithoutPickDeletesTheLastPoint)
{
	for (bool v : {true, false}) {
		SCOPED_TRACE(v ? "verbose" : "not verbose");
		SetUp();
		verbose = v;
		addFive();
		std::vector<Point> left = FIVE;
		for (int i = 4; i >= 0; i--) {
			EXPECT_EQ(del(), "Borrado el punto " + std::to_string(i) + "\n");
			left.pop_back();
			expectPoints(left);
			EXPECT_EQ(selectedPoint, i);
			expectFullRedraw();
		}
	}
}

/* DEL right after a press that added a point deletes that point. */
TEST_F(EditInput, DelAfterAnAddDeletesTheAddedPoint)
{
	addFive();
	press(100, 300);
	EXPECT_EQ(del(), "Borrado el punto 5\n");
	expectPoints(FIVE);
	release();
}

/* Point k picked (not the last): DEL deletes it and moves the later points
 * down in order; a second DEL deletes the one that moved into k. */
TEST_F(EditInput, DelAfterAPickDeletesThePickedPointTwice)
{
	for (int k = 0; k < 4; k++) {
		SCOPED_TRACE(testing::Message() << "picked " << k);
		SetUp();
		addFive();
		press(static_cast<int>(FIVE[k].x), static_cast<int>(FIVE[k].y));
		release();
		EXPECT_EQ(del(), "Borrado el punto " + std::to_string(k) + "\n");
		expectPoints(without(FIVE, k));
		EXPECT_EQ(del(), "Borrado el punto " + std::to_string(k) + "\n");
		expectPoints(without(without(FIVE, k), k));
		expectFullRedraw();
	}
}

/* The last of five picked: DEL three times deletes 4, 3 and 2. */
TEST_F(EditInput, DelAfterPickingTheLastKeepsDeletingTheLast)
{
	addFive();
	press(420, 300);
	release();
	EXPECT_EQ(dels(3), "Borrado el punto 4\nBorrado el punto 3\nBorrado el punto 2\n");
	expectPoints({FIVE[0], FIVE[1]});
	EXPECT_EQ(selectedPoint, 2);
	expectFullRedraw();
}

/* DEL during a drag: the drag goes on with the point that moved into the
 * deleted index. */
TEST_F(EditInput, DelDuringADragMovesThePointThatTookTheIndex)
{
	addFive();
	press(150, 60);
	EXPECT_EQ(del(), "Borrado el punto 1\n");
	dragTo(300, 300);
	expectPoints({FIVE[0], {300, 300}, FIVE[3], FIVE[4]});
	expectFullRedraw();
	release();
}

/* DEL during a drag of the last point: the drag then stores into the record
 * past the points in use, which changes nothing visible and nothing in
 * use. */
TEST_F(EditInput, DragAfterDeletingTheDraggedLastPointChangesNothingVisible)
{
	addFive();
	press(420, 300);
	EXPECT_EQ(dels(3), "Borrado el punto 4\nBorrado el punto 3\nBorrado el punto 2\n");
	GlPicture before = readBackBuffer(W, H);
	dragTo(240, 180);
	dragTo(10, 10);
	expectPoints({FIVE[0], FIVE[1]});
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), before, W, 0, &where), 0) << where;
	release();
}

/* DEL with no points: nothing at all, no line, no drawing, no change; also
 * after deleting everything during a drag, when further drag events must
 * store nothing outside points[] (the sanitizer build watches) and draw
 * nothing. */
TEST_F(EditInput, DelWithNoPointsDoesNothing)
{
	GlPicture before = readBackBuffer(W, H);
	EXPECT_EQ(del(), "");
	EXPECT_EQ(pointCount, 0);
	EXPECT_EQ(selectedPoint, -1);

	addFive();
	press(150, 60);
	EXPECT_EQ(dels(8), "Borrado el punto 1\nBorrado el punto 1\nBorrado el punto 1\n"
	                   "Borrado el punto 1\nBorrado el punto 0\n");
	EXPECT_EQ(pointCount, 0);
	EXPECT_GE(selectedPoint, 0);
	EXPECT_LT(selectedPoint, MAX_POINTS);
	dragTo(240, 180);
	dragTo(-5, 400);
	EXPECT_EQ(pointCount, 0);
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), before, W, COLOR_TOLERANCE, &where), 0)
	        << where;
	release();
}

/* ---- the point limit ----------------------------------------------------- */

/* A grid position for point i: 12 pixels apart, so no press picks another. */
static int gridX(int i)
{
	return 6 + 12 * (i % 39);
}
static int gridY(int i)
{
	return 6 + 12 * (i / 39);
}

/* With MAX_POINTS points a press on free space adds nothing: no point, no
 * drawing; like every press it leaves no pick, also after one.  A press on a
 * point still picks it, and after a DEL there is room for one more. */
TEST_F(EditInput, FiveHundredPointsAreTheLimit)
{
	for (int i = 0; i < MAX_POINTS; i++)
		mouse(GLUT_LEFT_BUTTON, GLUT_DOWN, gridX(i), H - gridY(i));
	release();
	ASSERT_EQ(pointCount, MAX_POINTS);
	EXPECT_EQ(points[MAX_POINTS - 1].x, gridX(MAX_POINTS - 1));
	EXPECT_EQ(points[MAX_POINTS - 1].y, gridY(MAX_POINTS - 1));
	std::vector<Point> full = scene();
	GlPicture before = readBackBuffer(W, H);
	double fitted[3] = {center[0], center[1], radius};
	for (int i = MAX_POINTS; i < MAX_POINTS + 3; i++) {
		press(gridX(i), gridY(i));
		EXPECT_EQ(pointCount, MAX_POINTS);
		EXPECT_EQ(selectedPoint, -1);
		release();
	}
	expectPoints(full);
	EXPECT_EQ(center[0], fitted[0]);
	EXPECT_EQ(center[1], fitted[1]);
	EXPECT_EQ(radius, fitted[2]);
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), before, W, 0, &where), 0) << where;

	press(gridX(7), gridY(7));
	EXPECT_EQ(selectedPoint, 7);
	release();
	EXPECT_EQ(del(), "Borrado el punto 7\n");
	press(gridX(MAX_POINTS), gridY(MAX_POINTS));
	EXPECT_EQ(pointCount, MAX_POINTS);
	EXPECT_EQ(points[MAX_POINTS - 1].x, gridX(MAX_POINTS));
	release();
	expectFullRedraw();

	/* Full again: a pick, then a press on free space, which adds nothing
	 * but drops the pick like every press, so DEL deletes the last point. */
	int x = static_cast<int>(points[7].x), y = static_cast<int>(points[7].y);
	press(x, y);
	dragTo(x, y + 1);
	release();
	EXPECT_EQ(selectedPoint, 7);
	press(gridX(MAX_POINTS + 1), gridY(MAX_POINTS + 1));
	release();
	EXPECT_EQ(pointCount, MAX_POINTS);
	EXPECT_EQ(del(), "Borrado el punto 499\n");
}

/* ---- the refit ------------------------------------------------------------ */

/* No circle before the first successful fit: three clicks on one line leave
 * the three markers and nothing else in both buffers (the start values,
 * centre (0, 0) and radius 0, would light the bottom-left pixel); a fourth
 * click off the line fits, and its circle is drawn. */
TEST_F(EditInput, NoCircleUntilAFitSucceeds)
{
	click(100, 60);
	click(200, 110);
	click(300, 160);
	EXPECT_FALSE(fitted);
	GlPicture markers = uniformPicture(W, H, backgroundColor);
	for (const Point &p : scene())
		for (int dx = -1; dx <= 1; dx++)
			for (int dy = -1; dy <= 1; dy++)
				paint(markers, W, H, static_cast<long long>(p.x) + dx,
				      static_cast<long long>(p.y) + dy, pointColor);
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), markers, W, COLOR_TOLERANCE, &where), 0)
	        << where;
	EXPECT_EQ(differences(readFrontBuffer(W, H), markers, W, COLOR_TOLERANCE, &where), 0)
	        << where;

	click(200, 260);
	EXPECT_TRUE(fitted);
	/* the fourth marker's 9 pixels and the circle's */
	EXPECT_GT(differences(readBackBuffer(W, H), markers, W, COLOR_TOLERANCE, &where), 100);
	expectFullRedraw();
}

/* The circle is fitted from the third point on, after every add, move and
 * delete that leaves three or more; with two or fewer no fit runs (the
 * values stay whatever they were), deletions never reset them, and a failed
 * fit (collinear points) keeps the last good one. */
TEST_F(EditInput, RefitOnlyWithMoreThanTwoPoints)
{
	fitted = true; /* as if from an earlier fit */
	center[0] = 7;
	center[1] = 8;
	radius = 9;
	click(100, 100);
	click(200, 100);
	press(200, 100);
	dragTo(200, 120);
	dragTo(200, 100);
	release();
	EXPECT_EQ(center[0], 7);
	EXPECT_EQ(center[1], 8);
	EXPECT_EQ(radius, 9) << "no fit with two points";

	click(100, 200); /* right angle at (100, 100): the hypotenuse is a diameter */
	EXPECT_NEAR(center[0], 150, 1e-9);
	EXPECT_NEAR(center[1], 150, 1e-9);
	EXPECT_NEAR(radius, std::sqrt(5000.0), 1e-9);
	expectFullRedraw();

	click(200, 200); /* the fourth corner, on the same circle */
	EXPECT_NEAR(center[0], 150, 1e-9);
	EXPECT_NEAR(center[1], 150, 1e-9);
	EXPECT_NEAR(radius, std::sqrt(5000.0), 1e-9);

	press(200, 200);
	dragTo(300, 100); /* now (100,100), (200,100), (100,200), (300,100) */
	release();
	EXPECT_GT(std::fabs(center[0] - 150) + std::fabs(center[1] - 150), 1.0) << "a drag refits";

	EXPECT_EQ(del(), "Borrado el punto 3\n"); /* back to the right triangle */
	EXPECT_NEAR(center[0], 150, 1e-9);
	EXPECT_NEAR(center[1], 150, 1e-9);
	EXPECT_EQ(del(), "Borrado el punto 2\n");
	EXPECT_NEAR(center[0], 150, 1e-9) << "deleting down to two keeps the circle";
	EXPECT_NEAR(center[1], 150, 1e-9);
	EXPECT_NEAR(radius, std::sqrt(5000.0), 1e-9);

	click(300, 100); /* collinear with the two left: the fit fails */
	expectPoints({{100, 100}, {200, 100}, {300, 100}});
	EXPECT_NEAR(center[0], 150, 1e-9) << "a failed fit keeps the last circle";
	EXPECT_NEAR(center[1], 150, 1e-9);
	EXPECT_NEAR(radius, std::sqrt(5000.0), 1e-9);
	expectFullRedraw();
}

/* ---- the readout ------------------------------------------------------------ */

/* The readout after each of a run of real edits: the count, the pick (none
 * once DEL has left the pick past the points), the circle's case (the fit
 * of the points now, failed or not, and whether one ever succeeded) and the
 * last fit's centre, x and y apart, and radius. */
TEST_F(EditInput, ReadoutFollowsTheEdits)
{
	const double none = NAN; /* centre and radius mean nothing yet */
	const struct Step {
		const char *what;
		void (*edit)();
		int count, picked, circle;
		double cx, cy, r;
	} steps[] = {
	        {"start", [] {}, 0, -1, SCENE_READOUT_NONE, none, none, none},
	        {"two points",
	         [] {
		         click(100, 100);
		         click(300, 100);
	         },
	         2, -1, SCENE_READOUT_NONE, none, none, none},
	        {"a third on their line, never fitted", [] { click(200, 100); }, 3, -1,
	         SCENE_READOUT_NONE_LINE, none, none, none},
	        {"the third picked and dragged off the line",
	         [] {
		         press(200, 100);
		         dragTo(200, 200);
	         },
	         3, 2, SCENE_READOUT_FITTED, 200, 100, 100},
	        {"released: the pick stays", [] { release(); }, 3, 2, SCENE_READOUT_FITTED, 200,
	         100, 100},
	        {"the picked last point deleted: none picked",
	         [] { EXPECT_EQ(del(), "Borrado el punto 2\n"); }, 2, -1, SCENE_READOUT_KEPT_FEW,
	         200, 100, 100},
	        {"back on the line: the last circle stays", [] { click(200, 100); }, 3, -1,
	         SCENE_READOUT_KEPT_LINE, 200, 100, 100},
	        {"the first picked", [] { click(100, 100); }, 3, 0, SCENE_READOUT_KEPT_LINE, 200,
	         100, 100},
	        {"the first deleted: the pick is the point that took its index",
	         [] { EXPECT_EQ(del(), "Borrado el punto 0\n"); }, 2, 0, SCENE_READOUT_KEPT_FEW,
	         200, 100, 100},
	};
	for (const Step &s : steps) {
		SCOPED_TRACE(s.what);
		s.edit();
		EXPECT_EQ(sceneReadoutPointCount(), s.count);
		EXPECT_EQ(sceneReadoutPicked(), s.picked);
		EXPECT_EQ(sceneReadoutCircle(), s.circle);
		if (std::isnan(s.cx))
			continue;
		EXPECT_NEAR(sceneReadoutCenterX(), s.cx, 1e-9);
		EXPECT_NEAR(sceneReadoutCenterY(), s.cy, 1e-9);
		EXPECT_NEAR(sceneReadoutRadius(), s.r, 1e-9);
	}
}

/* ---- keys ------------------------------------------------------------------ */

/* Every key but DEL and ESC, and every special key but F4, does nothing:
 * no change to the scene or the mask, no drawing, no line. */
TEST_F(EditInput, OtherKeysDoNothing)
{
	addFive();
	press(250, 200);
	release();
	modifiers = 3;
	std::vector<Point> before = scene();
	GlPicture picture = readBackBuffer(W, H);
	const unsigned char keys[] = {'a', 'Z', 'q', '0', '9', ' ', 8,   9,
	                              13,  26,  28,  126, 128, 200, 255, 0};
	const int specials[] = {GLUT_KEY_F1,
	                        GLUT_KEY_F2,
	                        GLUT_KEY_F3,
	                        GLUT_KEY_F5,
	                        GLUT_KEY_F12,
	                        GLUT_KEY_LEFT,
	                        GLUT_KEY_UP,
	                        GLUT_KEY_RIGHT,
	                        GLUT_KEY_DOWN,
	                        GLUT_KEY_PAGE_UP,
	                        GLUT_KEY_HOME,
	                        GLUT_KEY_END,
	                        GLUT_KEY_INSERT,
	                        111 /* keypad Delete */,
	                        112,
	                        113,
	                        114,
	                        115,
	                        116,
	                        117,
	                        127,
	                        0};
	std::string out;
	for (unsigned char k : keys)
		out += captureStdout([&] { keyboard(k, 10, 10); });
	for (int k : specials)
		out += captureStdout([&] { special(k, 10, 10); });
	EXPECT_EQ(out, "");
	EXPECT_EQ(modifiers, 3) << "the mask is read only for ESC and F4";
	expectPoints(before);
	EXPECT_EQ(selectedPoint, 2);
	std::string where;
	EXPECT_EQ(differences(readBackBuffer(W, H), picture, W, 0, &where), 0) << where;
}
