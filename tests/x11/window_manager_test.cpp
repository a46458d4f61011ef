/*
 * Under a real window manager (openbox): the window sits in the manager's
 * frame, which the manager places where the program asked (50, 50); input
 * reaches it there, the pictures are those without a manager, and a close
 * through the manager (WM_DELETE_WINDOW, sent by wmctrl -c) ends the
 * program with status 0.  And the manager's rules by the window's class or
 * instance take effect when it first maps the window.
 */
#include "session.h"

#include <X11/keysym.h>

#include <cstdio>

namespace {

struct X11WindowManager : Session {
	X11WindowManager()
	{
		windowManager = true;
	}
};

std::string hexId(unsigned long window)
{
	char text[32];
	snprintf(text, sizeof text, "0x%lx", window);
	return text;
}

} // namespace

/* The frame is where the program asked its window to be; the client area
 * lies inside it by the borders the manager reports, at the program's size.
 * Clicks, a drag and DEL there give the model's pictures. */
TEST_F(X11WindowManager, WindowInItsFrameTakesClicksADragAndDel)
{
	unsigned long frame;
	int fx, fy, fw, fh;
	ASSERT_TRUE(frameGeometry(&program, &frame, &fx, &fy, &fw, &fh));
	EXPECT_NE(frame, program.window) << "openbox did not reparent the window";
	EXPECT_EQ(fx, 50);
	EXPECT_EQ(fy, 50);
	long extents[4];
	ASSERT_TRUE(frameExtents(&program, extents));
	int x, y, w, h;
	ASSERT_TRUE(windowGeometry(&program, &x, &y, &w, &h));
	EXPECT_EQ(x, fx + extents[0]);
	EXPECT_EQ(y, fy + extents[2]);
	EXPECT_EQ(w, 480);
	EXPECT_EQ(h, 360);
	EXPECT_EQ(fw, extents[0] + w + extents[1]);
	EXPECT_EQ(fh, extents[2] + h + extents[3]);

	const struct {
		int x, y;
	} clicks[] = {{160, 180}, {320, 180}, {240, 80}, {250, 300}};
	for (const auto &c : clicks) {
		addPoint(this, c.x, c.y);
		ASSERT_NO_FATAL_FAILURE(
		        expectScene(this, "click " + std::to_string(model.points.size())));
	}
	movePointer(&program, 240, 80);
	pressButton(&program, 1);
	for (int i = 1; i <= 10; i++)
		movePointer(&program, 240 + 6 * i, 80 + 4 * i);
	releaseButton(&program, 1);
	modelMove(&model, 2, 300, sceneY(this, 120));
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "dragged"));
	model.selected = 2;
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "delete the dragged point"));
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "delete the last point"));
}

/* wmctrl -c asks the manager to close the window; the manager sends
 * WM_DELETE_WINDOW, and the program ends with status 0, printing nothing. */
TEST_F(X11WindowManager, CloseThroughTheManagerEndsWithStatusZero)
{
	addPoint(this, 200, 200);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "one point"));
	size_t outSize = readOutput(&program).size();
	Child close = runCommand(&server, {"wmctrl", "-i", "-c", hexId(program.window)});
	ASSERT_TRUE(exitedWith(close, 0)) << "wmctrl " << childEnding(close) << ": " << close.err;
	ASSERT_TRUE(waitExit(&program, 5000)) << "still running after the close";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program) << "\n" << program.err;
	EXPECT_EQ(program.out.substr(outSize), "");
}

/* A rule by the window's class ("Orbelanza") or by its instance
 * ("orbelanza"), as a desktop's settings would name the program: a window
 * manager applies it when it first takes the window, at its map, and
 * openbox never again.  So the window shows the rule's effect, no border
 * and the rule's place instead of (50, 50), only if its class was there
 * before the map. */
struct ClassRule {
	const char *name;
	const char *match; /* the <application> element's attributes */
};

void PrintTo(const ClassRule &rule, std::ostream *os)
{
	*os << rule.name;
}

struct X11WindowManagerRule : Session, ::testing::WithParamInterface<ClassRule> {
	X11WindowManagerRule()
	{
		windowManager = true;
		windowManagerRules = std::string("<application ") + GetParam().match +
		                     ">\n"
		                     "  <decor>no</decor>\n"
		                     "  <position force=\"yes\"><x>200</x><y>150</y></position>\n"
		                     "</application>";
	}
};

TEST_P(X11WindowManagerRule, TakesEffectAtTheFirstMap)
{
	unsigned long frame;
	int fx, fy, fw, fh;
	ASSERT_TRUE(frameGeometry(&program, &frame, &fx, &fy, &fw, &fh));
	EXPECT_EQ(fx, 200);
	EXPECT_EQ(fy, 150);
	/* Undecorated, openbox keeps a thin border all round, and no title
	 * bar: the top is no wider than the sides (with a title bar it is). */
	long extents[4];
	ASSERT_TRUE(frameExtents(&program, extents));
	EXPECT_EQ(extents[2], extents[0]) << "a title bar: the rule's <decor>no</decor> was missed";
	EXPECT_EQ(extents[3], extents[0]);
	int x, y, w, h;
	ASSERT_TRUE(windowGeometry(&program, &x, &y, &w, &h));
	EXPECT_EQ(x, fx + extents[0]);
	EXPECT_EQ(y, fy + extents[2]);
	EXPECT_EQ(w, 480);
	EXPECT_EQ(h, 360);
	/* And the program works there as anywhere. */
	const struct {
		int x, y;
	} clicks[] = {{100, 100}, {300, 120}, {200, 300}};
	for (const auto &c : clicks) {
		addPoint(this, c.x, c.y);
		ASSERT_NO_FATAL_FAILURE(
		        expectScene(this, "click " + std::to_string(model.points.size())));
	}
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "delete the last point"));
}

INSTANTIATE_TEST_SUITE_P(X11WindowManagerRules, X11WindowManagerRule,
                         ::testing::Values(ClassRule{"ByClass", "class=\"Orbelanza\""},
                                           ClassRule{"ByName", "name=\"orbelanza\""}),
                         [](const ::testing::TestParamInfo<ClassRule> &info) {
	                         return std::string(info.param.name);
                         });
