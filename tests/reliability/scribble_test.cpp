/*
 * The present that keeps its picture, on a GL whose swap keeps nothing.
 *
 * The scribbling library (scribble_swap.c, preloaded) fills the back buffer
 * with random rectangles after every glXSwapBuffers, as an implementation
 * with several back buffers in rotation, or one that discards, may leave it.
 * First the control: a small probe that draws over its last picture and
 * swaps shows wrong pictures under it, and right ones with presentFrame.
 * Then the real program under it: after many adds, drags, deletes and a
 * resize, the window equals the expected scene and a full redraw; also
 * with the window partly off the screen.
 */
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#ifndef SCRIBBLE_LIBRARY
#error "SCRIBBLE_LIBRARY: path of the scribbling swap library"
#endif
#ifndef SWAP_PROBE
#error "SWAP_PROBE: path of the swap probe"
#endif

/* ASAN_OPTIONS as this test was given them, with more options after them
 * (later ones win); only meaningful in the sanitizer build. */
static std::string asanOptions(const std::string &more)
{
	const char *given = getenv("ASAN_OPTIONS");
	return "ASAN_OPTIONS=" + (given && *given ? std::string(given) + ":" : std::string()) +
	       more;
}

/* The environment entries that preload the scribbler.  A sanitizer build's
 * runtime wants to come first among the libraries; the scribbler carries no
 * instrumentation, so that check is switched off for it. */
static std::vector<std::string> scribblerEnv()
{
	return {std::string("LD_PRELOAD=") + SCRIBBLE_LIBRARY,
	        asanOptions("verify_asan_link_order=0")};
}

/* The probe is a test tool that ends through exit with the graphics stack
 * still holding its storage: in the sanitizer build its leak check would
 * only report that stack. */
static std::vector<std::string> probeEnv(bool scribble)
{
	std::vector<std::string> env;
	if (scribble)
		env.push_back(std::string("LD_PRELOAD=") + SCRIBBLE_LIBRARY);
	env.push_back(asanOptions("verify_asan_link_order=0:detect_leaks=0"));
	return env;
}

/* Runs argv with DISPLAY and extra environment entries, standard output
 * captured (standard error as the test's); at most timeoutMs. */
static Child runBounded(const std::vector<std::string> &args, const std::string &display,
                        const std::vector<std::string> &env, int timeoutMs)
{
	ChildPlan plan;
	plan.argv = args;
	plan.env = {"DISPLAY=" + display};
	plan.env.insert(plan.env.end(), env.begin(), env.end());
	plan.in = STREAM_INHERIT;
	plan.err = STREAM_INHERIT;
	plan.timeoutMs = timeoutMs;
	return runChild(plan);
}

struct Frame {
	long back, window;
};

static std::vector<Frame> parseFrames(const std::string &out)
{
	std::vector<Frame> frames;
	std::istringstream in(out);
	std::string line;
	while (std::getline(in, line)) {
		int k;
		long back, window;
		if (sscanf(line.c_str(), "frame %d back %ld window %ld", &k, &back, &window) == 3)
			frames.push_back({back, window});
	}
	return frames;
}

struct XServerGuard {
	XServer server;
	~XServerGuard()
	{
		stopXServer(&server);
	}
};

/* The control: a program that draws over its last picture relies on the
 * back buffer surviving the swap.  Under the scribbler that is false after
 * the first swap (both the back buffer and the window go wrong); with the
 * copying present both stay right, scribbler or not. */
TEST(ReliabilityScribbleSwap, BreaksAProgramThatSwapsButNotTheCopyingPresent)
{
	XServerGuard x;
	ASSERT_TRUE(startXServer(&x.server, 1280, 1024, false));
	const struct {
		const char *mode;
		bool scribble;
		bool expectRight;
	} cases[] = {
	        {"swap", true, false},
	        {"present", true, true},
	        {"present", false, true},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(std::string(c.mode) +
		             (c.scribble ? " under the scribbler" : " plain"));
		Child run = runBounded({SWAP_PROBE, c.mode}, x.server.name, probeEnv(c.scribble),
		                       30000);
		ASSERT_TRUE(exitedWith(run, 0)) << "probe " << childEnding(run) << "; output:\n"
		                                << run.out;
		std::vector<Frame> frames = parseFrames(run.out);
		ASSERT_EQ(frames.size(), 8u) << run.out;
		if (c.expectRight) {
			for (size_t k = 0; k < frames.size(); k++) {
				EXPECT_EQ(frames[k].back, 0) << "frame " << k << ": back buffer";
				EXPECT_EQ(frames[k].window, 0) << "frame " << k << ": window";
			}
		} else {
			/* After every swap the back buffer is garbage, and from the
			 * second frame on the window shows garbage too (the frame was
			 * drawn over it). */
			for (size_t k = 0; k < frames.size(); k++) {
				EXPECT_GT(frames[k].back, 1000)
				        << "frame " << k << ": back buffer kept";
				if (k > 0) {
					EXPECT_GT(frames[k].window, 1000)
					        << "frame " << k << ": window right";
				}
			}
		}
	}
}

/* ---- the real program under the scribbler ------------------------------- */

struct ReliabilityScribbledProgram : ::testing::Test {
	XServer server;
	Program program;
	SceneModel model;
	int width = 480, height = 360;
	unsigned long long random = 0x5eed2024ULL;

	void SetUp() override
	{
		ASSERT_TRUE(startXServer(&server, 1280, 1024, false));
		ASSERT_TRUE(startProgram(&program, &server, scribblerEnv()))
		        << "stdout:\n"
		        << program.out << "\nstderr:\n"
		        << program.err;
		ASSERT_TRUE(scribblerLoaded()) << "the scribbler is not in the process";
		ASSERT_NO_FATAL_FAILURE(expectModel("first frame"));
	}
	void TearDown() override
	{
		stopProgram(&program);
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
		stopXServer(&server);
	}

	bool scribblerLoaded()
	{
		std::ifstream maps("/proc/" + std::to_string(program.pid) + "/maps");
		std::string line;
		while (std::getline(maps, line))
			if (line.find("scribble_swap") != std::string::npos)
				return true;
		return false;
	}
	int below(int n)
	{
		random = random * 6364136223846793005ULL + 1442695040888963407ULL;
		return static_cast<int>((random >> 33) % static_cast<unsigned long long>(n));
	}
	void expectModel(const std::string &what)
	{
		Picture expected = scenePicture(model, width, height), last;
		bool ok = waitForPicture(&program, expected, 8000, &last);
		if (!ok) {
			savePPM(last, "scribble-" + what + "-window.ppm");
			savePPM(expected, "scribble-" + what + "-expected.ppm");
		}
		ASSERT_TRUE(ok) << what << ": " << countDifferences(last, expected)
		                << " pixels differ from the expected scene";
	}
	/* Left press at window (x, y): picks the first point in reach, or adds. */
	int press(int x, int y)
	{
		movePointer(&program, x, y);
		pressButton(&program, 1);
		long long sx = x, sy = height - y;
		model.selected = -1;
		for (size_t i = 0; i < model.points.size(); i++) {
			long long d = llabs(model.points[i].x - sx) + llabs(model.points[i].y - sy);
			if (d <= 5) {
				model.selected = static_cast<int>(i);
				return model.selected;
			}
		}
		modelAdd(&model, sx, sy);
		return -1;
	}
	void drag(int x, int y)
	{
		movePointer(&program, x, y);
		if (model.selected >= 0 && model.selected < static_cast<int>(model.points.size()))
			modelMove(&model, model.selected, x, height - y);
	}
	void del()
	{
		size_t from = readOutput(&program).size();
		int index = modelDelete(&model);
		tapKey(&program, 0xffff /* XK_Delete */);
		if (index < 0)
			return;
		std::string line = "Borrado el punto " + std::to_string(index) + "\n";
		EXPECT_TRUE(waitForOutput(&program, line, 5000, from)) << program.out.substr(from);
	}
	/* A run of seeded edits: adds, drags (some past the edges), deletes. */
	void edits(int count, const std::string &what)
	{
		for (int i = 0; i < count; i++) {
			int kind = below(10);
			if (kind < 5 || model.points.size() < 3) {
				press(10 + below(width - 20), 10 + below(height - 20));
				releaseButton(&program, 1);
			} else if (kind < 8) {
				const ScenePixel &p = model.points[static_cast<size_t>(
				        below(static_cast<int>(model.points.size())))];
				int wx = static_cast<int>(p.x), wy = static_cast<int>(height - p.y);
				if (wx < 0 || wx >= width || wy < 0 || wy >= height)
					continue; /* off the window: cannot be pressed */
				press(wx, wy);
				for (int step = 0; step < 6; step++)
					drag(-40 + below(width + 80), -40 + below(height + 80));
				drag(10 + below(width - 20), 10 + below(height - 20));
				releaseButton(&program, 1);
			} else {
				del();
			}
			if (i % 10 == 9) {
				ASSERT_NO_FATAL_FAILURE(
				        expectModel(what + "-" + std::to_string(i)));
			}
		}
		ASSERT_NO_FATAL_FAILURE(expectModel(what + "-end"));
	}
	/* The window must equal a full redraw of itself: expose, wait for the
	 * model again (the red fill proves the redraw happened). */
	void expectFullRedrawSame(const std::string &what)
	{
		Picture before = grabWindow(&program);
		exposeWindow(&program);
		ASSERT_NO_FATAL_FAILURE(expectModel(what + "-redrawn"));
		EXPECT_EQ(countDifferences(before, grabWindow(&program)), 0)
		        << what << ": incremental picture and full redraw differ";
	}
};

TEST_F(ReliabilityScribbledProgram, ManyEditsAndAResizeEqualTheFullRedraw)
{
	ASSERT_NO_FATAL_FAILURE(edits(80, "edits"));
	ASSERT_NO_FATAL_FAILURE(expectFullRedrawSame("edits"));
	ASSERT_TRUE(resizeWindow(&program, 640, 400));
	width = 640;
	height = 400;
	ASSERT_NO_FATAL_FAILURE(expectModel("resized"));
	ASSERT_NO_FATAL_FAILURE(edits(60, "after-resize"));
	ASSERT_NO_FATAL_FAILURE(expectFullRedrawSame("after-resize"));
	ASSERT_TRUE(resizeWindow(&program, 300, 200));
	width = 300;
	height = 200;
	ASSERT_NO_FATAL_FAILURE(edits(40, "smaller"));
	ASSERT_NO_FATAL_FAILURE(expectFullRedrawSame("smaller"));
}

/* The columns 0 .. columns-1 of the window, read straight from the server
 * (the rest of the window may be off the screen, where XGetImage fails). */
static Picture grabColumns(Display *dpy, unsigned long window, int columns, int height)
{
	Picture shown;
	XImage *image = XGetImage(dpy, window, 0, 0, static_cast<unsigned>(columns),
	                          static_cast<unsigned>(height), AllPlanes, ZPixmap);
	if (!image)
		return shown;
	shown.width = columns;
	shown.height = height;
	for (int row = 0; row < height; row++)
		for (int col = 0; col < columns; col++) {
			unsigned long px = XGetPixel(image, col, row);
			shown.rgb.push_back(static_cast<unsigned char>(px >> 16));
			shown.rgb.push_back(static_cast<unsigned char>(px >> 8));
			shown.rgb.push_back(static_cast<unsigned char>(px));
		}
	XDestroyImage(image);
	return shown;
}

/* While most of the window hangs off the screen's right edge, the part left
 * on it shows every edit (drags and deletes of a scene whose circle crosses
 * the edge); moved back, the window shows the whole scene, and later edits
 * erase what the hidden part drew.  (The pointer cannot leave the screen, so
 * every press is on the visible part.) */
TEST_F(ReliabilityScribbledProgram, WindowPartlyOffTheScreenShowsEveryEditOnItsVisiblePart)
{
	const struct {
		int x, y;
	} adds[] = {{60, 180}, {300, 60}, {420, 200}, {150, 300}, {180, 100}, {380, 320}};
	for (const auto &a : adds) {
		press(a.x, a.y);
		releaseButton(&program, 1);
	}
	ASSERT_NO_FATAL_FAILURE(expectModel("all on the screen"));

	Display *dpy = program.dpy;
	const int visible = 200; /* columns left on the screen */
	XMoveWindow(dpy, program.window, DisplayWidth(dpy, DefaultScreen(dpy)) - visible, 300);
	XSync(dpy, False);
	int wx, wy, ww, wh;
	ASSERT_TRUE(windowGeometry(&program, &wx, &wy, &ww, &wh));
	ASSERT_EQ(wx + visible, DisplayWidth(dpy, DefaultScreen(dpy)));

	/* Each step: a drag of a visible point, or DEL (the last point, hidden). */
	const struct {
		int fromX, fromY, toX, toY; /* fromX < 0: DEL */
	} steps[] = {
	        {60, 180, 90, 200}, {150, 300, 120, 250}, {-1, 0, 0, 0},
	        {180, 100, 30, 40}, {90, 200, 170, 330},  {-1, 0, 0, 0},
	};
	int n = 0;
	for (const auto &st : steps) {
		std::string what = "hidden step " + std::to_string(n++);
		if (st.fromX < 0) {
			/* A press in the corner adds a point there and clears the
			 * pick; two DELs take it and then the last point, which is
			 * off the screen. */
			press(st.toX, st.toY);
			releaseButton(&program, 1);
			del();
			del();
		} else {
			ASSERT_GE(press(st.fromX, st.fromY), 0) << what << ": nothing picked";
			drag((st.fromX + st.toX) / 2, (st.fromY + st.toY) / 2);
			drag(st.toX, st.toY);
			releaseButton(&program, 1);
		}
		Picture whole = scenePicture(model, width, height), part;
		part.width = visible;
		part.height = height;
		for (int row = 0; row < height; row++)
			part.rgb.insert(part.rgb.end(), whole.rgb.begin() + row * width * 3,
			                whole.rgb.begin() + (row * width + visible) * 3);
		Picture shown;
		bool same = false;
		for (long long end = monotonicMs() + 8000; !same && monotonicMs() < end;) {
			shown = grabColumns(dpy, program.window, visible, height);
			same = countDifferences(shown, part) == 0;
			if (!same)
				sleepMs(20);
		}
		if (!same) {
			savePPM(shown, "scribble-offscreen-window.ppm");
			savePPM(part, "scribble-offscreen-expected.ppm");
		}
		ASSERT_TRUE(same) << what << ": visible part differs in "
		                  << countDifferences(shown, part) << " pixels";
	}
	XMoveWindow(dpy, program.window, 50, 50);
	XSync(dpy, False);
	ASSERT_NO_FATAL_FAILURE(expectModel("back on the screen"));
	ASSERT_NO_FATAL_FAILURE(edits(30, "after-move"));
	ASSERT_NO_FATAL_FAILURE(expectFullRedrawSame("after-move"));
}
