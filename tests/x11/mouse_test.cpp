/*
 * Adding, picking and dragging points with real mouse events on the real
 * program, its window compared with the expected scene after every step.
 */
#include "session.h"

#include <X11/keysym.h>

using X11Mouse = Session;

/* One and two points are markers only, the third brings the circle, every
 * further point redraws it from the new fit; each picture is both the
 * incremental one and what a full redraw gives, and clicks print nothing. */
TEST_F(X11Mouse, ClicksAddMarkersThenTheCircleFollowsEveryNewPoint)
{
	size_t outSize = readOutput(&program).size();
	const struct {
		int x, y;
	} clicks[] = {{160, 180}, {320, 180}, {240, 80}, {250, 300}, {120, 260}, {400, 120}};
	for (const auto &c : clicks) {
		addPoint(this, c.x, c.y);
		ASSERT_NO_FATAL_FAILURE(
		        expectScene(this, "click " + std::to_string(model.points.size())));
	}
	/* The model really changed its circle at every step from the third on. */
	SceneModel replay;
	long long lastR = -1, lastCx = -1;
	for (size_t i = 0; i < model.points.size(); i++) {
		modelAdd(&replay, model.points[i].x, model.points[i].y);
		if (i >= 2) {
			EXPECT_TRUE(replay.r != lastR || replay.cx != lastCx) << "fit " << i;
			lastR = replay.r;
			lastCx = replay.cx;
		}
	}
	readOutput(&program);
	EXPECT_EQ(program.out.substr(outSize), "");
}

/* Until a fit has succeeded there is no circle: three points on one line
 * are three markers and nothing else (no pixel for the start values, centre
 * (0, 0) and radius 0, at the bottom-left corner), also after a full
 * redraw.  A fourth point off the line gives the first fit, and its circle
 * appears. */
TEST_F(X11Mouse, NoCircleUntilAFitSucceedsThenAPointOffTheLineBringsIt)
{
	const struct {
		int x, y;
	} line[] = {{100, 300}, {200, 250}, {300, 200}};
	for (const auto &p : line)
		addPoint(this, p.x, p.y);
	Picture last, markers = modelPicture(width, height, model.points, {});
	ASSERT_TRUE(waitForPicture(&program, markers, 5000, &last))
	        << countDifferences(last, markers) << " pixels are not the three markers alone";
	EXPECT_TRUE(sameColor(pixelAt(last, 0, height - 1), BACKGROUND))
	        << "the bottom-left pixel is drawn";
	exposeWindow(&program);
	ASSERT_TRUE(waitForPicture(&program, markers, 5000, &last))
	        << "after a full redraw: " << countDifferences(last, markers) << " pixels differ";

	addPoint(this, 200, 100);
	ASSERT_TRUE(model.fitted);
	EXPECT_GT(referenceCirclePixels(model.cx, model.cy, model.r, width, height).size(), 100u);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "the fourth point, off the line"));
}

/* Offsets (dx, dy) in scene units (y up) from a point: a press within
 * city-block distance 5 picks it, one farther away adds a point.  A pick
 * alone changes nothing; the drag that follows shows which point it picked. */
TEST_F(X11Mouse, PressesWithinFivePickAndFartherOnesAdd)
{
	const struct {
		int dx, dy;
		bool picks;
	} cases[] = {
	        {5, 0, true},  {0, -5, true},  {3, 2, true},  {-2, -3, true}, {6, 0, false},
	        {3, 3, false}, {4, -2, false}, {-5, 0, true}, {0, 6, false},
	};
	int column = 0;
	for (const auto &c : cases) {
		SCOPED_TRACE("offset (" + std::to_string(c.dx) + ", " + std::to_string(c.dy) + ")");
		int bx = 40 + 48 * column, by = 120;
		column++;
		addPoint(this, bx, by);
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "base point", false));
		int index = static_cast<int>(model.points.size()) - 1;
		size_t outSize = readOutput(&program).size();
		/* Scene dy up is window y down. */
		int px = bx + c.dx, py = by - c.dy;
		movePointer(&program, px, py);
		pressButton(&program, 1);
		if (c.picks) {
			ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "pick alone", outSize));
			movePointer(&program, bx, 260);
			modelMove(&model, index, bx, sceneY(this, 260));
			releaseButton(&program, 1);
			ASSERT_NO_FATAL_FAILURE(expectScene(this, "dragged"));
		} else {
			releaseButton(&program, 1);
			modelAdd(&model, px, sceneY(this, py));
			ASSERT_NO_FATAL_FAILURE(expectScene(this, "added"));
		}
	}
}

/* Two points both in reach of a press: the lower index wins, even when the
 * press is nearer the other one. */
TEST_F(X11Mouse, OfTwoPointsInReachTheLowerIndexIsPicked)
{
	addPoint(this, 200, 200);
	addPoint(this, 206, 200); /* distance 6: added, not picked */
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "two points"));
	movePointer(&program, 204, 200); /* 4 from point 0, 2 from point 1 */
	pressButton(&program, 1);
	movePointer(&program, 200, 100);
	modelMove(&model, 0, 200, sceneY(this, 100));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "point 0 dragged"));

	/* Now point 0 to the right of point 1 and the press nearer point 1
	 * again: neither nearness nor position decides, the index does. */
	movePointer(&program, 200, 100);
	pressButton(&program, 1);
	movePointer(&program, 211, 200);
	modelMove(&model, 0, 211, sceneY(this, 200));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "point 0 beside point 1"));
	movePointer(&program, 207, 200); /* 4 from point 0, 1 from point 1 */
	pressButton(&program, 1);
	movePointer(&program, 300, 300);
	modelMove(&model, 0, 300, sceneY(this, 300));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "point 0 dragged again"));
}

/* Middle and right buttons, pressed and released, on empty places and on
 * points, do nothing, also in the middle of a drag, which goes on. */
TEST_F(X11Mouse, MiddleAndRightButtonsDoNothingAlsoDuringADrag)
{
	addPoint(this, 100, 100);
	addPoint(this, 300, 120);
	addPoint(this, 200, 280);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "three points"));
	size_t outSize = readOutput(&program).size();
	for (int button : {2, 3}) {
		clickAt(&program, 400, 300, button); /* empty place */
		clickAt(&program, 300, 120, button); /* on point 1 */
	}
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "other buttons", outSize));

	/* Drag point 1; other buttons in the middle of it. */
	movePointer(&program, 300, 120);
	pressButton(&program, 1);
	movePointer(&program, 330, 150);
	modelMove(&model, 1, 330, sceneY(this, 150));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag started", false));
	for (int button : {2, 3}) {
		pressButton(&program, button);
		releaseButton(&program, button);
	}
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "other buttons during a drag", outSize));
	movePointer(&program, 360, 200);
	modelMove(&model, 1, 360, sceneY(this, 200));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag goes on", false));
	/* A right press and release while the left is down, then motion: still
	 * dragging with the left. */
	pressButton(&program, 3);
	movePointer(&program, 380, 210);
	modelMove(&model, 1, 380, sceneY(this, 210));
	releaseButton(&program, 3);
	movePointer(&program, 390, 220);
	modelMove(&model, 1, 390, sceneY(this, 220));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag through a right press"));
	releaseButton(&program, 1);

	/* After the left release, motion with other buttons moves nothing. */
	movePointer(&program, 390, 220);
	pressButton(&program, 2);
	movePointer(&program, 50, 50);
	releaseButton(&program, 2);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "middle drag", readOutput(&program).size()));
}

/* Every motion event moves the point and the circle, also past the window's
 * edges (stored as they come, drawn clipped) and back; after the release,
 * motion moves nothing. */
TEST_F(X11Mouse, DragMovesPointAndCircleOnEveryMotionAlsoPastTheEdge)
{
	addPoint(this, 140, 200);
	addPoint(this, 340, 200);
	addPoint(this, 240, 100);
	addPoint(this, 240, 300);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "four points"));
	movePointer(&program, 340, 200);
	pressButton(&program, 1);
	const struct {
		int x, y;
	} path[] = {{345, 205}, {400, 250}, {470, 300}, {479, 359}, {500, 380},
	            {520, 200}, {300, -20}, {-30, -40}, {-10, 100}, {0, 0},
	            {-1, 360},  {250, 180}, {250, 181}, {350, 190}};
	for (const auto &p : path) {
		movePointer(&program, p.x, p.y);
		modelMove(&model, 1, p.x, sceneY(this, p.y));
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag to " + std::to_string(p.x) + "," +
		                                                  std::to_string(p.y)));
	}
	releaseButton(&program, 1);
	movePointer(&program, 100, 50);
	ASSERT_NO_FATAL_FAILURE(
	        expectUnchanged(this, "motion after release", readOutput(&program).size()));
	/* The point stays pickable where the drag left it. */
	movePointer(&program, 350, 190);
	pressButton(&program, 1);
	movePointer(&program, 360, 160);
	modelMove(&model, 1, 360, sceneY(this, 160));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "picked again"));
}

/* With one or two points a drag moves the marker and draws no circle.  With
 * two points left after a deletion, a drag runs no fit that could change
 * the circle: when a collinear third point then makes the fit fail, the
 * circle drawn is still the one fitted before the deletion. */
TEST_F(X11Mouse, DraggingWithFewerThanThreePointsFitsNothing)
{
	addPoint(this, 100, 200);
	movePointer(&program, 100, 200);
	pressButton(&program, 1);
	movePointer(&program, 120, 210);
	modelMove(&model, 0, 120, sceneY(this, 210));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "one point dragged"));

	addPoint(this, 300, 210);
	addPoint(this, 210, 80);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "three points"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "third deleted"));

	movePointer(&program, 300, 210);
	pressButton(&program, 1);
	for (int x = 310; x <= 360; x += 25) {
		movePointer(&program, x, 210);
		modelMove(&model, 1, x, sceneY(this, 210));
		ASSERT_NO_FATAL_FAILURE(
		        expectScene(this, "two points, drag to " + std::to_string(x)));
	}
	releaseButton(&program, 1);

	/* Collinear with the two: the fit fails and the old circle returns. */
	SceneModel before = model;
	addPoint(this, 420, 210);
	long long cx, cy, r;
	ASSERT_FALSE(programFit(model.points, &cx, &cy, &r)) << "the third point must be collinear";
	EXPECT_EQ(model.r, before.r);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "collinear third point: old circle"));
}

/* The top row stores y = height, the bottom row 1 (seen in where the marker
 * lands: one visible row at the top, three at the bottom).  After a resize
 * the points keep their distance from the bottom edge and presses use the
 * new height. */
TEST_F(X11Mouse, RowsMapToHeightAndOneAndResizeKeepsDistanceFromBottom)
{
	addPoint(this, 100, 0);
	addPoint(this, 200, 359);
	ASSERT_EQ(model.points[0].y, 360);
	ASSERT_EQ(model.points[1].y, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "top and bottom rows"));
	Picture p = grabWindow(&program);
	EXPECT_TRUE(sameColor(pixelAt(p, 100, 0), INK)); /* only the marker's lowest row */
	EXPECT_TRUE(sameColor(pixelAt(p, 100, 1), BACKGROUND));
	EXPECT_TRUE(sameColor(pixelAt(p, 200, 357), INK)); /* all three rows */
	EXPECT_TRUE(sameColor(pixelAt(p, 200, 359), INK));
	EXPECT_TRUE(sameColor(pixelAt(p, 200, 356), BACKGROUND));
	addPoint(this, 300, 200);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "three points"));

	const struct {
		int w, h;
	} sizes[] = {{480, 500}, {400, 300}};
	for (const auto &size : sizes) {
		SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
		ASSERT_TRUE(resizeWindow(&program, size.w, size.h));
		width = size.w;
		height = size.h;
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "after resize"));
		/* Presses at the top and bottom rows of the new size. */
		int x = 20 + 40 * static_cast<int>(model.points.size());
		addPoint(this, x, 0);
		EXPECT_EQ(model.points.back().y, size.h);
		addPoint(this, x + 10, size.h - 1);
		EXPECT_EQ(model.points.back().y, 1);
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "rows at the new size"));
		/* Picking uses the new height too: drag the bottom-row point. */
		movePointer(&program, x + 10, size.h - 1);
		pressButton(&program, 1);
		movePointer(&program, x + 10, size.h - 50);
		modelMove(&model, static_cast<int>(model.points.size()) - 1, x + 10,
		          sceneY(this, size.h - 50));
		releaseButton(&program, 1);
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "bottom point picked at the new size"));
	}
}

/* 500 points fill the array; a press that hits nothing then does nothing
 * (the next DEL names index 499, so nothing was stored beyond), a press on
 * a point still picks, and after a deletion a press adds again. */
TEST_F(X11Mouse, AtFiveHundredPointsAPressOnNothingDoesNothing)
{
	for (int i = 0; i < 500; i++) {
		int x = 40 + 8 * (i % 50), y = 100 + 8 * (i / 50);
		clickAt(&program, x, y);
		modelAdd(&model, x, sceneY(this, y));
	}
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "500 points", true, 30000));
	size_t outSize = readOutput(&program).size();
	clickAt(&program, 240, 300);
	clickAt(&program, 100, 40);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "press with the array full", outSize));

	/* Still picks: drag point 0. */
	movePointer(&program, 40, 100);
	pressButton(&program, 1);
	movePointer(&program, 40, 30);
	modelMove(&model, 0, 40, sceneY(this, 30));
	releaseButton(&program, 1);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "drag at 500"));

	model.selected = 0; /* the drag's press picked point 0: DEL deletes it */
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "delete the picked point 0"));
	addPoint(this, 240, 300);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "room for one again"));
	clickAt(&program, 100, 40);
	ASSERT_NO_FATAL_FAILURE(expectUnchanged(this, "full again", readOutput(&program).size()));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "last point is index 499"));
	EXPECT_NE(program.out.find("Borrado el punto 499\n"), std::string::npos);
}
