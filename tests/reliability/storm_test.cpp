/*
 * The event storm: thousands of real X events from a seeded random sequence
 * against the real program, with an independent model of what it must show.
 *
 * Events: left presses that add or pick (some just beside a point, inside
 * or outside its reach), drags, also far past the window's edges, releases,
 * DEL (also with no points, and in the middle of a drag, also of the last
 * point), middle and right clicks, other keys with and without modifiers,
 * pointer motion with no button, and resizes.  Never ESC or Alt+F4 (they
 * end the program).  Phases alternate between growing the scene (up to the
 * 500-point limit, where presses add nothing) and shrinking it (down to no
 * points, and DEL on none).
 *
 * At checkpoints (every 150 events or so) and at the end the window must
 * equal the model's picture pixel for pixel, and standard output must hold
 * exactly the expected lines: one "Borrado el punto N" per deletion and one
 * "reshape WxH" per resize.  At the end a full redraw must give the same
 * picture.
 *
 *   STORM_SEED=n    the sequence (default 20241222); printed on failure
 *   STORM_EVENTS=n  how many events (default 8000)
 */
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

/* ---- the model ----------------------------------------------------------- */

/* The program's state by its editing rules is the harness's scene model
 * (scene_model.h); the storm tells it each event it sends, in the model's
 * scene coordinates. */

/* Wider circles than this are not walked by the reference (it takes about
 * 0.71 r steps); a checkpoint that meets one compares nothing but the
 * output.  Only nearly collinear points give them. */
static const long long WALKABLE = 20000000;

static bool walkable(const SceneModel &m)
{
	return !modelCircleDrawn(m) || (m.r <= WALKABLE && m.r >= -WALKABLE);
}

/* The lines the model expects after the start-up report, each ended. */
static std::string expectedOutput(const SceneModel &m)
{
	std::string text;
	for (const std::string &line : m.lines)
		text += line + "\n";
	return text;
}

/* ---- the storm ----------------------------------------------------------- */

static unsigned long long envNumber(const char *name, unsigned long long fallback)
{
	const char *v = getenv(name);
	return v && *v ? strtoull(v, nullptr, 10) : fallback;
}

struct ReliabilityStorm : ::testing::Test {
	XServer server;
	Program program;
	SceneModel model;
	unsigned long long seed = envNumber("STORM_SEED", 20241222ULL);
	unsigned long long state = 0;
	long events = 0; /* X events sent */
	long checkpoints = 0, skipped = 0, deletions = 0, emptyDeletes = 0, resizes = 0,
	     maxPoints = 0, fullPresses = 0, dragDeletes = 0;
	int originX = 0, originY = 0; /* window origin on the root */
	int screenW = 1280, screenH = 1024;
	int pointerX = -100000, pointerY = -100000; /* window coordinates */
	size_t outBase = 0;

	void SetUp() override
	{
		state = seed;
		ASSERT_TRUE(startXServer(&server, screenW, screenH));
		ASSERT_TRUE(startProgram(&program, &server)) << program.out << program.err;
		int w, h;
		ASSERT_TRUE(windowGeometry(&program, &originX, &originY, &w, &h));
		outBase = readOutput(&program).size();
		ASSERT_TRUE(waitForPicture(&program, scenePicture(model), 10000));
	}
	void TearDown() override
	{
		stopProgram(&program);
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
		stopXServer(&server);
		if (HasFailure())
			printf("storm failed: STORM_SEED=%llu, after %ld events\n", seed, events);
	}

	/* splitmix64: reproducible from the seed alone. */
	unsigned long long next()
	{
		unsigned long long z = (state += 0x9e3779b97f4a7c15ULL);
		z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
		z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
		return z ^ (z >> 31);
	}
	int below(int n)
	{
		return static_cast<int>(next() % static_cast<unsigned long long>(n));
	}
	int between(int lo, int hi)
	{
		return lo + below(hi - lo + 1);
	}
	bool chance(int percent)
	{
		return below(100) < percent;
	}

	/* Pointer to window (x, y), kept on the screen (the server clamps it
	 * there anyway).  A move to where the pointer already is sends nothing,
	 * so it moves nothing either. */
	void move(int x, int y)
	{
		x = std::max(-originX, std::min(x, screenW - 1 - originX));
		y = std::max(-originY, std::min(y, screenH - 1 - originY));
		if (x == pointerX && y == pointerY)
			return;
		movePointer(&program, x, y);
		pointerX = x;
		pointerY = y;
		events++;
		modelDrag(&model, x, modelSceneY(model, y));
	}
	void leftPress(int x, int y)
	{
		move(x, y);
		pressButton(&program, 1);
		events++;
		if (model.points.size() == MODEL_MAX_POINTS)
			fullPresses++;
		ASSERT_TRUE(modelPress(&model, x, modelSceneY(model, y)))
		        << "a press outside the window at (" << x << ", " << y << ")";
		maxPoints = std::max<long>(maxPoints, static_cast<long>(model.points.size()));
	}
	void leftRelease()
	{
		releaseButton(&program, 1);
		events++;
		modelRelease(&model);
	}
	void otherClick()
	{
		int button = chance(50) ? 2 : 3;
		if (!model.leftDown)
			move(below(model.width), below(model.height));
		pressButton(&program, button);
		releaseButton(&program, button);
		events += 2;
	}
	void del()
	{
		tapKey(&program, XK_Delete);
		events += 2;
		if (model.dragging)
			dragDeletes++;
		if (modelDelete(&model) >= 0) {
			deletions++;
		} else {
			emptyDeletes++;
		}
	}
	void otherKey()
	{
		static const unsigned long keys[] = {
		        XK_a,      XK_z,         XK_q,    XK_1,     XK_0,      XK_space,
		        XK_Return, XK_BackSpace, XK_Tab,  XK_minus, XK_period, XK_F1,
		        XK_F2,     XK_F4,        XK_F5,   XK_F10,   XK_F12,    XK_Left,
		        XK_Up,     XK_Right,     XK_Down, XK_Home,  XK_End,    XK_Page_Up,
		        XK_Insert, XK_KP_Delete,
		};
		unsigned long key = keys[below(static_cast<int>(sizeof keys / sizeof keys[0]))];
		std::vector<unsigned long> mods;
		int m = below(6);
		if (m == 1)
			mods = {XK_Shift_L};
		else if (m == 2)
			mods = {XK_Control_L};
		else if (m == 3 && key != XK_F4)
			mods = {XK_Alt_L}; /* never Alt+F4 */
		else if (m == 4)
			mods = {XK_Shift_L, XK_Control_L};
		tapKey(&program, key, mods);
		events += 2 + 2 * static_cast<long>(mods.size());
	}
	/* Resize (never to the same size, which would send nothing). */
	void resize()
	{
		int w, h;
		do {
			w = between(120, 900);
			h = between(100, 700);
		} while (w == model.width && h == model.height);
		ASSERT_TRUE(resizeWindow(&program, w, h, 10000))
		        << "no reshape line for " << w << "x" << h << "; seed " << seed;
		events++;
		resizes++;
		modelResize(&model, w, h);
	}

	/* A press inside the window: anywhere, or next to a point that is on
	 * the screen (offsets of up to 7 either way: some in reach, some not). */
	void pressSomewhere()
	{
		std::vector<size_t> shown;
		for (size_t i = 0; i < model.points.size(); i++) {
			long long x = model.points[i].x, y = modelSceneY(model, model.points[i].y);
			if (x >= 0 && x < model.width && y >= 0 && y < model.height)
				shown.push_back(i);
		}
		if (!shown.empty() && chance(45)) {
			const ScenePixel &p = model.points[shown[static_cast<size_t>(
			        below(static_cast<int>(shown.size())))]];
			int x = static_cast<int>(p.x) + between(-7, 7);
			int y = static_cast<int>(modelSceneY(model, p.y)) + between(-7, 7);
			x = std::max(0, std::min(x, model.width - 1));
			y = std::max(0, std::min(y, model.height - 1));
			leftPress(x, y);
		} else {
			leftPress(below(model.width), below(model.height));
		}
	}
	void dragStep()
	{
		if (chance(20)) /* far past an edge, as far as the screen allows */
			move(between(-originX, screenW - 1 - originX),
			     between(-originY, screenH - 1 - originY));
		else
			move(pointerX + between(-40, 40), pointerY + between(-40, 40));
	}

	/* What dominates a stretch of the storm. */
	enum Phase { GROW, SHRINK, FLOOD, DRAIN };

	/* One step of the storm. */
	void step(Phase phase)
	{
		if (model.leftDown) {
			int roll = below(100);
			if (phase == FLOOD)
				leftRelease(); /* clicks, not drags */
			else if (roll < 68)
				dragStep();
			else if (roll < 76)
				del();
			else if (roll < 81)
				otherKey();
			else if (roll < 84)
				otherClick();
			else
				leftRelease();
			return;
		}
		int presses = 55, dels = 10;
		if (phase == SHRINK)
			presses = 20, dels = 45;
		else if (phase == FLOOD)
			presses = 94, dels = 2;
		else if (phase == DRAIN)
			presses = 8, dels = 70;
		int roll = below(100);
		if (roll < presses && phase == FLOOD)
			leftPress(below(model.width), below(model.height));
		else if (roll < presses)
			pressSomewhere();
		else if (roll < presses + dels)
			del();
		else if (roll < presses + dels + 12)
			otherKey();
		else if (roll < presses + dels + 18)
			otherClick();
		else if (roll < presses + dels + 20)
			resize();
		else
			move(between(-originX, screenW - 1 - originX),
			     between(-originY, screenH - 1 - originY));
	}

	/* The window shows the model; output is exactly the expected lines. */
	void checkpoint(const std::string &what)
	{
		checkpoints++;
		flushInput(&program);
		ASSERT_TRUE(isRunning(&program))
		        << what << ": the program ended; seed " << seed << "\n"
		        << program.err;
		if (!walkable(model)) {
			skipped++;
		} else {
			Picture expected = scenePicture(model), last;
			bool same = waitForPicture(&program, expected, 10000, &last);
			if (!same) {
				savePPM(last, "storm-" + std::to_string(seed) + "-window.ppm");
				savePPM(expected,
				        "storm-" + std::to_string(seed) + "-expected.ppm");
			}
			ASSERT_TRUE(same) << what << " (event " << events << ", seed " << seed
			                  << "): " << countDifferences(last, expected)
			                  << " pixels differ; " << model.points.size() << " points";
		}
		/* The lines of the last events may still be on their way. */
		std::string expectedOut = expectedOutput(model);
		for (int i = 0;
		     i < 500 && readOutput(&program).size() < outBase + expectedOut.size(); i++)
			sleepMs(10);
		ASSERT_EQ(program.out.substr(outBase), expectedOut)
		        << what << " (event " << events << ", seed " << seed << "): output differs";
	}
};

TEST_F(ReliabilityStorm, ThousandsOfRealEventsKeepWindowAndOutputEqualToTheModel)
{
	const long total = static_cast<long>(envNumber("STORM_EVENTS", 8000));
	printf("storm: STORM_SEED=%llu, %ld events\n", seed, total);
	long nextCheck = 150;
	while (events < total) {
		/* Mixed editing, growing then shrinking; a flood of clicks up to
		 * the 500-point limit and past it; editing at the limit; a drain
		 * down to no points and DEL on none. */
		long at = events * 100 / total;
		Phase phase = at < 18   ? GROW
		              : at < 26 ? SHRINK
		              : at < 64 ? FLOOD
		              : at < 74 ? GROW
		                        : DRAIN;
		ASSERT_NO_FATAL_FAILURE(step(phase));
		if (events >= nextCheck) {
			ASSERT_NO_FATAL_FAILURE(
			        checkpoint("checkpoint " + std::to_string(checkpoints)));
			nextCheck = events + between(100, 200);
		}
	}
	if (model.leftDown)
		leftRelease();
	ASSERT_NO_FATAL_FAILURE(checkpoint("end"));
	/* A full redraw of the final scene gives the same picture. */
	if (walkable(model)) {
		Picture before = grabWindow(&program);
		exposeWindow(&program);
		ASSERT_TRUE(waitForPicture(&program, scenePicture(model), 10000))
		        << "full redraw differs; seed " << seed;
		EXPECT_EQ(countDifferences(before, grabWindow(&program)), 0);
	}
	printf("[ figure ] storm seed %llu: %ld X events, %ld checkpoints (%ld without picture),"
	       " %ld deletions (%ld DEL presses during drags), %ld DEL on no points, %ld resizes, "
	       "up to %ld points, %ld presses"
	       " at the limit, 0 divergences\n",
	       seed, events, checkpoints, skipped, deletions, dragDeletes, emptyDeletes, resizes,
	       maxPoints, fullPresses);
}
