/*
 * The scene model's editing rules (scene_model.h), which every end-to-end
 * test compares the real program with: a fault here would pass the storms
 * whenever the program shares it.  And its program for the browser tests
 * (web/scene_model.cpp), built here for the desktop: the raw events in,
 * the pick, the drag and the lines out.
 */
#include "child.h"
#include "scene_model.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#ifndef SCENE_MODEL_TOOL
#error "SCENE_MODEL_TOOL: path of the scene model's program"
#endif

namespace {

/* A model of the start-up size with points at these scene positions, added
 * by presses (far enough apart that none picks another). */
SceneModel withPoints(const std::vector<ScenePixel> &at)
{
	SceneModel m;
	for (const ScenePixel &p : at) {
		EXPECT_TRUE(modelPress(&m, p.x, p.y));
		modelRelease(&m);
	}
	EXPECT_EQ(m.points.size(), at.size());
	return m;
}

} // namespace

/* A press picks the point of lowest index within city-block 5 and starts a
 * drag; past that reach, or outside the window, it does not pick. */
TEST(SupportSceneModel, PressPicksTheFirstPointInCityBlockReach)
{
	struct Case {
		const char *what;
		long long x, y;
		bool heard;   /* the press reaches the program */
		int picked;   /* -1: none */
		size_t added; /* points after it */
	} cases[] = {
	        {"on point 0", 100, 100, true, 0, 3},
	        {"reach 5 along x", 105, 100, true, 0, 3},
	        {"reach 5 split", 97, 102, true, 0, 3},
	        {"reach 6 diagonal", 103, 97, true, -1, 4},
	        {"reach 6 along y", 100, 94, true, -1, 4},
	        /* points 1 and 2 are both in reach: the lower index wins */
	        {"between 1 and 2", 204, 100, true, 1, 3},
	        {"nearer 2, in reach of 1", 206, 100, true, 1, 3},
	        {"only 2 in reach", 207, 100, true, 2, 3},
	        {"top row", 50, 360, true, -1, 4},
	        {"bottom row", 50, 1, true, -1, 4},
	        {"below the bottom row", 50, 0, false, -1, 3},
	        {"above the top row", 50, 361, false, -1, 3},
	        {"left of the window", -1, 50, false, -1, 3},
	        {"right of the window", 480, 50, false, -1, 3},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		SceneModel m = withPoints({{100, 100}, {201, 100}, {209, 100}});
		m.selected = 2; /* a pick left from before */
		EXPECT_EQ(modelPress(&m, c.x, c.y), c.heard);
		EXPECT_EQ(m.points.size(), c.added);
		EXPECT_EQ(m.leftDown, c.heard);
		if (!c.heard) {
			EXPECT_EQ(m.selected, 2) << "a press elsewhere changed the pick";
			continue;
		}
		EXPECT_EQ(m.selected, c.picked);
		EXPECT_EQ(m.dragging, c.picked >= 0);
		if (c.added == 4) {
			EXPECT_EQ(m.points[3].x, c.x);
			EXPECT_EQ(m.points[3].y, c.y);
		}
	}
}

/* With 500 points a press on free space adds nothing, but still drops the
 * pick: the next DEL deletes the last point. */
TEST(SupportSceneModel, AtTheLimitAPressAddsNothingAndDropsThePick)
{
	SceneModel m;
	for (int i = 0; i < MODEL_MAX_POINTS; i++)
		modelAdd(&m, 10 + 20 * (i % 23), 10 + 15 * (i / 23));
	ASSERT_TRUE(modelPress(&m, 10, 10)); /* picks point 0 */
	ASSERT_EQ(m.selected, 0);
	modelRelease(&m);
	ASSERT_TRUE(modelPress(&m, 475, 355)); /* free space */
	EXPECT_EQ(m.points.size(), static_cast<size_t>(MODEL_MAX_POINTS));
	EXPECT_EQ(m.selected, -1);
	EXPECT_FALSE(m.dragging);
	EXPECT_TRUE(m.leftDown);
	modelRelease(&m);
	EXPECT_EQ(modelDelete(&m), MODEL_MAX_POINTS - 1);
	ASSERT_TRUE(modelPress(&m, 475, 355));
	EXPECT_EQ(m.points.size(), static_cast<size_t>(MODEL_MAX_POINTS)) << "room again: added";
}

/* A drag moves the picked point until the release, past the window's edges
 * too; the pick outlives the release, so DEL then deletes it; motion with
 * no drag moves nothing. */
TEST(SupportSceneModel, DragMovesThePickUntilTheReleaseAndThePickStays)
{
	SceneModel m = withPoints({{100, 100}, {200, 100}, {150, 200}});
	modelDrag(&m, 300, 300); /* no drag yet */
	EXPECT_EQ(m.points[0].x, 100);
	ASSERT_TRUE(modelPress(&m, 201, 101));
	modelDrag(&m, -40, 900);
	EXPECT_EQ(m.points[1].x, -40);
	EXPECT_EQ(m.points[1].y, 900);
	modelRelease(&m);
	EXPECT_FALSE(m.dragging);
	modelDrag(&m, 10, 10);
	EXPECT_EQ(m.points[1].x, -40) << "moved after the release";
	EXPECT_EQ(modelPicked(m), 1);
	EXPECT_EQ(modelDelete(&m), 1);
	EXPECT_EQ(m.points[1].x, 150) << "the picked point was not the one deleted";
	ASSERT_EQ(m.lines.size(), 1u);
	EXPECT_EQ(m.lines[0], "Borrado el punto 1");
}

/* DEL in a drag: the drag goes on with the record at the deleted point's
 * index, the next point; when the last point was deleted, that record is
 * none of the points and nothing shown moves. */
TEST(SupportSceneModel, DeleteInADragGoesOnDraggingTheRecordAtThatIndex)
{
	SceneModel m = withPoints({{100, 100}, {200, 100}, {150, 200}, {300, 50}});
	ASSERT_TRUE(modelPress(&m, 200, 100));
	EXPECT_EQ(modelDelete(&m), 1);
	EXPECT_TRUE(m.dragging);
	modelDrag(&m, 250, 250);
	EXPECT_EQ(m.points[1].x, 250) << "the former point 2 follows the pointer";
	EXPECT_EQ(m.points[1].y, 250);
	modelRelease(&m);

	ASSERT_TRUE(modelPress(&m, 300, 50)); /* the last point, 2 */
	ASSERT_EQ(m.selected, 2);
	EXPECT_EQ(modelDelete(&m), 2);
	EXPECT_TRUE(m.dragging);
	EXPECT_EQ(modelPicked(m), -1) << "a pick past the points is none";
	std::vector<ScenePixel> before = m.points;
	modelDrag(&m, 10, 10);
	ASSERT_EQ(m.points.size(), before.size());
	for (size_t i = 0; i < before.size(); i++)
		EXPECT_EQ(m.points[i].x, before[i].x) << "point " << i << " moved";
	/* DEL again, still in the drag: the last point now. */
	EXPECT_EQ(modelDelete(&m), 1);
	const std::vector<std::string> want = {"Borrado el punto 1", "Borrado el punto 2",
	                                       "Borrado el punto 1"};
	EXPECT_EQ(m.lines, want);
}

/* DEL on no points writes nothing; each resize writes its line in order
 * with the deletions, and the points keep their scene positions (their
 * distance from the bottom edge) while presses follow the new height. */
TEST(SupportSceneModel, ResizeKeepsScenePositionsAndLinesComeInOrder)
{
	SceneModel m;
	EXPECT_EQ(modelDelete(&m), -1);
	EXPECT_TRUE(m.lines.empty());
	ASSERT_TRUE(modelPress(&m, 100, 50));
	modelRelease(&m);
	modelResize(&m, 200, 80);
	ASSERT_EQ(m.points.size(), 1u);
	EXPECT_EQ(m.points[0].x, 100);
	EXPECT_EQ(m.points[0].y, 50);
	EXPECT_EQ(modelSceneY(m, 30), 50) << "row 30 of 80 is scene y 50";
	EXPECT_FALSE(modelPress(&m, 250, 50)) << "past the narrower window";
	EXPECT_FALSE(modelPress(&m, 50, 81)) << "above the lower window";
	ASSERT_TRUE(modelPress(&m, 102, modelSceneY(m, 28)));
	EXPECT_EQ(m.selected, 0);
	modelRelease(&m);
	EXPECT_EQ(modelDelete(&m), 0);
	modelResize(&m, 0, 0);
	EXPECT_FALSE(modelPress(&m, 0, 0)) << "a window of no size takes no press";
	const std::vector<std::string> want = {"reshape 200x80", "Borrado el punto 0",
	                                       "reshape 0x0"};
	EXPECT_EQ(m.lines, want);
	Picture p = scenePicture(m);
	EXPECT_EQ(p.width, 0);
	EXPECT_TRUE(p.rgb.empty());
}

/* The circle: none before a fit; a fit that fails (the points now on one
 * line) keeps the last circle; below three points none is drawn, and with
 * three again the new fit is. */
TEST(SupportSceneModel, TheLastCircleStaysUntilAFitReplacesIt)
{
	SceneModel m = withPoints({{100, 100}, {200, 100}});
	EXPECT_FALSE(modelCircleDrawn(m));
	modelAdd(&m, 150, 150);
	ASSERT_TRUE(modelCircleDrawn(m));
	const long long cx = m.cx, cy = m.cy, r = m.r;
	EXPECT_EQ(cx, 150);
	EXPECT_EQ(cy, 100);
	EXPECT_EQ(r, 50);
	ASSERT_TRUE(modelPress(&m, 150, 150));
	modelDrag(&m, 150, 100); /* onto the line of the other two */
	EXPECT_TRUE(modelCircleDrawn(m));
	EXPECT_EQ(m.cx, cx);
	EXPECT_EQ(m.cy, cy);
	EXPECT_EQ(m.r, r);
	modelRelease(&m);
	modelDelete(&m);
	EXPECT_FALSE(modelCircleDrawn(m)) << "two points draw no circle";
	EXPECT_TRUE(m.fitted);
	modelAdd(&m, 150, 300);
	ASSERT_TRUE(modelCircleDrawn(m));
	EXPECT_NE(m.r, r) << "the new fit replaces the kept circle";
}

/* ---- the program for the browser tests ----------------------------------- */

namespace {

/* The tool's answer to these arguments: its status and its lines. */
struct Answer {
	Child child;
	std::vector<std::string> lines;
};

Answer ask(const std::vector<std::string> &args)
{
	ChildPlan plan;
	plan.argv = {SCENE_MODEL_TOOL};
	plan.argv.insert(plan.argv.end(), args.begin(), args.end());
	Answer a;
	a.child = runChild(plan);
	std::istringstream in(a.child.out);
	for (std::string line; std::getline(in, line);)
		a.lines.push_back(line);
	return a;
}

/* The lines after the picture: from "picked" on. */
std::vector<std::string> trailer(const std::vector<std::string> &lines)
{
	for (size_t i = 0; i < lines.size(); i++)
		if (lines[i].rfind("picked ", 0) == 0)
			return std::vector<std::string>(lines.begin() + static_cast<long>(i),
			                                lines.end());
	return {};
}

} // namespace

/* Raw events in, the rules applied: the pick, the drag and every line the
 * program writes, in order, after the picture (or after "unwalked"). */
TEST(SupportSceneModel, ToolTakesRawEventsAndEndsWithPickDragAndLines)
{
	struct Case {
		const char *what;
		std::vector<std::string> args;
		std::vector<std::string> trailer;
		const char *size;
	} cases[] = {
	        {"no edits", {"480", "360"}, {"picked none", "dragging 0"}, "size 480 360"},
	        {"a press that picks, a drag, DEL in it (the next point is picked now)",
	         {"480", "360", "press:10:10", "release", "press:50:10", "release", "press:12:12",
	          "drag:30:40", "delete"},
	         {"picked 0", "dragging 1", "line Borrado el punto 0"},
	         "size 480 360"},
	        {"a pick that outlives its release",
	         {"480", "360", "press:10:10", "release", "press:50:10", "release", "press:50:14",
	          "release"},
	         {"picked 1", "dragging 0"},
	         "size 480 360"},
	        {"a resize and a press outside",
	         {"480", "360", "press:10:10", "release", "resize:100:50", "press:200:10", "delete",
	          "resize:300:200"},
	         {"picked none", "dragging 0", "line reshape 100x50", "line Borrado el punto 0",
	          "line reshape 300x200"},
	         "size 300 200"},
	        {"unwalked",
	         {"-r", "0", "480", "360", "press:10:10", "press:100:10", "press:50:60"},
	         {"picked none", "dragging 0"},
	         "size 480 360"},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.what);
		Answer a = ask(c.args);
		ASSERT_TRUE(exitedWith(a.child, 0)) << childEnding(a.child) << a.child.err;
		bool sized = false;
		for (const std::string &line : a.lines)
			sized = sized || line == c.size;
		EXPECT_TRUE(sized) << "no '" << c.size << "' in\n" << a.child.out.substr(0, 400);
		EXPECT_EQ(trailer(a.lines), c.trailer) << a.child.out.substr(0, 400);
	}
	/* The picture ends before the trailer: its ink-pixels count is exact. */
	Answer a = ask({"40", "30", "press:10:10", "press:12:12", "drag:20:20"});
	ASSERT_TRUE(exitedWith(a.child, 0)) << childEnding(a.child) << a.child.err;
	size_t at = 0;
	while (at < a.lines.size() && a.lines[at].rfind("ink-pixels ", 0) != 0)
		at++;
	ASSERT_LT(at, a.lines.size());
	EXPECT_EQ(a.lines[at], "ink-pixels 9");
	EXPECT_EQ(a.lines[at + 1], "19 8")
	        << "the dragged marker's top-left pixel (row 30 - 1 - 21)";
	EXPECT_EQ(a.lines[at + 10], "picked 0");
}

/* Bad edits are refused with status 2 and no answer. */
TEST(SupportSceneModel, ToolRefusesBadEdits)
{
	const std::vector<std::string> bad[] = {
	        {"480", "360", "press:1"},
	        {"480", "360", "press:1:2:3"},
	        {"480", "360", "release:1"},
	        {"480", "360", "drag:x:2"},
	        {"480", "360", "resize:16385:10"},
	        {"480", "360", "resize:-1:10"},
	        {"480", "360", "press:9999999999999:1"},
	        {"480", "360", "drag:1:99999999999999999999"},
	        {"480", "360", "move:0:1:1"},
	        {"480", "360", "pressed:1:1"},
	        {"0", "360"},
	};
	for (const std::vector<std::string> &args : bad) {
		SCOPED_TRACE(args.back());
		Answer a = ask(args);
		EXPECT_TRUE(exitedWith(a.child, 2)) << childEnding(a.child);
		EXPECT_EQ(a.child.out, "");
	}
}
