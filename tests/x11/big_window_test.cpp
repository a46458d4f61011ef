/*
 * A window larger than GL can draw: wider, or taller, than GL's largest
 * viewport (16384 on llvmpipe).  Over the part GL draws, anchored at the
 * bottom-left corner, one unit must stay one pixel, so markers and circle
 * appear where the scene puts them, a press on a marker at the far edge
 * picks it, and the erase retraces what was drawn; the rest of the window
 * stays undrawn.  A window just past the limit and a few hundred pixels the
 * other way keeps the memory small (the server's screen must hold it all to
 * read it back).
 */
#include "session.h"

#include <X11/keysym.h>

namespace {

/* GL_MAX_VIEWPORT_DIMS on Mesa's llvmpipe, both ways. */
const int GL_LIMIT = 16384;

struct Case {
	const char *name;
	int width, height; /* the window */
	int drawnWidth, drawnHeight;
	ScenePixel edge;   /* on the far edge of the drawn part */
	ScenePixel a, b;   /* two more, inside the drawn part */
	ScenePixel beyond; /* in the undrawn part */
	ScenePixel dragTo; /* where the edge point is dragged */
};

const Case CASES[] = {
        {"Wide",
         GL_LIMIT + 616,
         300,
         GL_LIMIT,
         300,
         {GL_LIMIT - 4, 150},
         {GL_LIMIT - 234, 40},
         {GL_LIMIT - 184, 270},
         {GL_LIMIT + 316, 160},
         {GL_LIMIT - 14, 120}},
        {"Tall",
         300,
         GL_LIMIT + 616,
         300,
         GL_LIMIT,
         {150, GL_LIMIT - 4},
         {40, GL_LIMIT - 234},
         {270, GL_LIMIT - 184},
         {160, GL_LIMIT + 316},
         {120, GL_LIMIT - 14}},
};

struct X11BigWindow : Session, ::testing::WithParamInterface<int> {
	X11BigWindow()
	{
		const Case &c = CASES[GetParam()];
		/* Room for the window at (50, 50), at its first size too. */
		screenWidth = (c.width > 480 ? c.width : 480) + 100;
		screenHeight = (c.height > 360 ? c.height : 360) + 100;
	}
};

/* Window position of scene point p. */
int windowX(const ScenePixel &p)
{
	return static_cast<int>(p.x);
}
int windowY(const Session *s, const ScenePixel &p)
{
	return static_cast<int>(s->height - p.y);
}

/* The part of the window beyond the drawn part: the columns past it in a
 * wide window, the rows above it in a tall one. */
Picture undrawnPart(Session *s, const Case &c)
{
	if (c.width > c.drawnWidth)
		return grabWindowRegion(&s->program, c.drawnWidth, 0, c.width - c.drawnWidth,
		                        c.height);
	return grabWindowRegion(&s->program, 0, 0, c.width, c.height - c.drawnHeight);
}

/* The undrawn part must still be what it was at the first frame of this
 * size (kept), whatever the edits and redraws since: the program never
 * draws or presents there. */
void expectUndrawnKept(Session *s, const Case &c, const Picture &kept, const std::string &what)
{
	Picture now = undrawnPart(s, c);
	ASSERT_GT(now.width, 0) << what << ": the undrawn part could not be read";
	EXPECT_EQ(countDifferences(now, kept), 0)
	        << what << ": the program drew in the part beyond GL's largest viewport";
}

} // namespace

/* Resized past the limit, the reshape line still gives the whole window;
 * then points near the far edge, one in the undrawn part (it counts for the
 * circle, unseen), a drag of the edge point, DEL, all drawn to the pixel,
 * the part beyond left as the first frame of that size found it through all
 * of them and their full redraws, and the program is still there to quit
 * with ESC. */
TEST_P(X11BigWindow, OneUnitStaysOnePixelOverThePartGLDraws)
{
	const Case &c = CASES[GetParam()];
	size_t from = readOutput(&program).size();
	ASSERT_TRUE(resizeWindow(&program, c.width, c.height, 15000));
	EXPECT_EQ(program.out.substr(from),
	          "reshape " + std::to_string(c.width) + "x" + std::to_string(c.height) + "\n");
	width = c.width;
	height = c.height;
	drawnWidth = c.drawnWidth;
	drawnHeight = c.drawnHeight;
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "resized", false, 15000));
	/* The server's contents there, which the program leaves alone: not the
	 * background that the drawn part was cleared to. */
	const Picture kept = undrawnPart(this, c);
	ASSERT_GT(kept.width, 0);
	const Picture background = modelPicture(kept.width, kept.height, {}, {});
	EXPECT_EQ(countDifferences(kept, background), static_cast<long>(kept.width) * kept.height)
	        << "the part beyond GL's largest viewport shows the scene's background";

	for (const ScenePixel &p : {c.edge, c.a, c.b}) {
		addPoint(this, windowX(p), windowY(this, p));
		const std::string what = "point " + std::to_string(model.points.size());
		ASSERT_NO_FATAL_FAILURE(expectScene(this, what, false, 15000));
		expectUndrawnKept(this, c, kept, what);
	}
	long long r3 = model.r;
	addPoint(this, windowX(c.beyond), windowY(this, c.beyond));
	ASSERT_NE(model.r, r3) << "the point beyond must change the circle";
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "point beyond the drawn part", true, 15000));
	expectUndrawnKept(this, c, kept, "point beyond the drawn part, and the full redraw");

	/* A press on the edge marker, where it shows, picks it. */
	movePointer(&program, windowX(c.edge), windowY(this, c.edge));
	pressButton(&program, 1);
	movePointer(&program, windowX(c.dragTo), windowY(this, c.dragTo));
	releaseButton(&program, 1);
	modelMove(&model, 0, c.dragTo.x, c.dragTo.y);
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "edge point dragged", true, 15000));
	expectUndrawnKept(this, c, kept, "edge point dragged, and the full redraw");

	model.selected = 0;
	ASSERT_NO_FATAL_FAILURE(deleteAndExpect(this, "delete the dragged point"));
	expectUndrawnKept(this, c, kept, "delete, and the full redraw");

	ASSERT_TRUE(isRunning(&program));
	tapKey(&program, XK_Escape);
	ASSERT_TRUE(waitExit(&program, 5000));
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
}

INSTANTIATE_TEST_SUITE_P(X11BigWindowPastTheLimit, X11BigWindow, ::testing::Range(0, 2),
                         [](const ::testing::TestParamInfo<int> &info) {
	                         return std::string(CASES[info.param].name);
                         });
