/*
 * The real program's window and console at start-up and on a resize, what
 * it tells the desktop about the window (class and icon, read with xprop),
 * and the numbers of the start-up report.
 */
#include "lines.h"
#include "session.h"
#include "window_icon.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

using X11Window = Session;

/* Placement, size and title of the window (no window manager moves it), the
 * nineteen-line report and the first reshape line, nothing else, and a frame
 * cleared to the background (SetUp waited for it). */
TEST_F(X11Window, StartsWithItsWindowReportAndClearedFrame)
{
	int x, y, w, h;
	ASSERT_TRUE(windowGeometry(&program, &x, &y, &w, &h));
	EXPECT_EQ(x, 50);
	EXPECT_EQ(y, 50);
	EXPECT_EQ(w, 480);
	EXPECT_EQ(h, 360);
	EXPECT_EQ(windowTitle(&program), "Orbelanza aproximante");

	readOutput(&program);
	std::vector<std::string> got = lines(program.out);
	ASSERT_EQ(got.size(), 20u) << program.out;
	EXPECT_EQ(program.out.back(), '\n');
	ASSERT_NO_FATAL_FAILURE(expectStartupReportLayout(got));
	/* Mesa answers every string query; the version lines are never empty. */
	EXPECT_GT(got[2].size(), 16u) << got[2];
	EXPECT_GT(got[4].size(), 16u) << got[4];

	Picture frame = grabWindow(&program);
	ASSERT_EQ(frame.width, 480);
	ASSERT_EQ(frame.height, 360);
	for (int row : {0, 179, 359})
		for (int column : {0, 239, 479}) {
			Rgb p = pixelAt(frame, column, row);
			EXPECT_EQ(p.r, BACKGROUND.r);
			EXPECT_EQ(p.g, BACKGROUND.g);
			EXPECT_EQ(p.b, BACKGROUND.b);
		}
}

static std::string readText(const std::string &path)
{
	std::ifstream in(path, std::ios::binary);
	std::stringstream text;
	text << in.rdbuf();
	return text.str();
}

/* The value of "KEY = value" or "KEY=value" on a line of its own in text;
 * "(missing)" if no line has it. */
static std::string valueOf(const std::string &text, const std::string &key)
{
	for (const std::string &line : lines(text))
		for (const std::string &prefix : {key + " = ", key + "="})
			if (line.compare(0, prefix.size(), prefix) == 0)
				return line.substr(prefix.size());
	return "(missing)";
}

/* As xprop shows them to a desktop: WM_CLASS is the program's name and the
 * desktop entry's StartupWMClass, so the window is matched to
 * orbelanza.desktop; _NET_WM_ICON is 48x48 and every pixel is the icon's
 * (platform/window_icon.h, itself checked against desktop/orbelanza.png). */
TEST_F(X11Window, ClassHintAndIconAreTheDesktopEntrys)
{
	if (!exitedWith(runCommand(&server, {"sh", "-c", "command -v xprop >/dev/null"}), 0))
		GTEST_SKIP() << "xprop missing (scripts/test installs x11-utils)";
	char id[32];
	std::snprintf(id, sizeof id, "0x%lx", program.window);
	std::string path = server.tmpDir + "/xprop.txt";
	Child xprop = runCommand(&server, {"sh", "-c",
	                                   "exec xprop -id \"$1\" -notype -f _NET_WM_ICON 32c "
	                                   "WM_CLASS _NET_WM_ICON >\"$0\"",
	                                   path, id});
	ASSERT_TRUE(exitedWith(xprop, 0)) << "xprop " << childEnding(xprop) << ": " << xprop.err;
	std::string shown = readText(path);

	std::string entry = readText(ORBELANZA_SOURCE_DIR "/desktop/orbelanza.desktop");
	std::string startupClass = valueOf(entry, "StartupWMClass");
	ASSERT_NE(startupClass, "(missing)") << "orbelanza.desktop has no StartupWMClass";
	EXPECT_EQ(valueOf(shown, "WM_CLASS"), "\"orbelanza\", \"" + startupClass + "\"") << shown;

	std::vector<unsigned long> icon;
	std::stringstream numbers(valueOf(shown, "_NET_WM_ICON"));
	for (std::string number; std::getline(numbers, number, ',');)
		icon.push_back(std::strtoul(number.c_str(), nullptr, 10));
	ASSERT_EQ(icon.size(), 2u + WINDOW_ICON_SIZE * WINDOW_ICON_SIZE) << shown.substr(0, 300);
	EXPECT_EQ(icon[0], 48u);
	EXPECT_EQ(icon[1], 48u);
	long differ = 0;
	for (int i = 0; i < WINDOW_ICON_SIZE * WINDOW_ICON_SIZE; i++)
		differ += icon[2 + i] != windowIcon[i];
	EXPECT_EQ(differ, 0) << "pixels of _NET_WM_ICON that are not the icon's";
}

/* A resize of the real window prints its line and the program redraws the
 * whole, larger or smaller, window (a stale projection or a viewport left at
 * the old size would leave part of it red after the forced redraw). */
TEST_F(X11Window, ResizePrintsReshapeAndRedrawsTheWholeWindow)
{
	const struct {
		int w, h;
	} sizes[] = {{640, 480}, {200, 150}, {480, 360}, {1, 1}};
	for (const auto &size : sizes) {
		SCOPED_TRACE(std::to_string(size.w) + "x" + std::to_string(size.h));
		size_t from = readOutput(&program).size();
		ASSERT_TRUE(resizeWindow(&program, size.w, size.h));
		EXPECT_EQ(program.out.substr(from), "reshape " + std::to_string(size.w) + "x" +
		                                            std::to_string(size.h) + "\n");
		width = size.w;
		height = size.h;
		ASSERT_NO_FATAL_FAILURE(expectScene(this, "after resize"));
	}
}

/* ---- the start-up report's numbers -------------------------------------- */

/* The number on the report line of `name` ("NAME: n"), or "" without one. */
static std::string reportValue(const std::string &out, const std::string &name)
{
	for (const std::string &line : lines(out))
		if (line.compare(0, name.size() + 2, name + ": ") == 0)
			return line.substr(name.size() + 2);
	return "";
}

/* ASAN_OPTIONS as this test was given them, and a preload allowed ahead of
 * the sanitizer runtime. */
static std::string preloadAsanOptions()
{
	const char *given = getenv("ASAN_OPTIONS");
	return "ASAN_OPTIONS=" + (given && *given ? std::string(given) + ":" : std::string()) +
	       "verify_asan_link_order=0:detect_leaks=0";
}

/* The colour lines give the window's own channel sizes: on a 24-bit screen
 * 8, 8, 8; on a 16-bit one 5, 6, 5, where a line that asked for another
 * channel shows.  Double-buffered on both. */
TEST(X11WindowStartupReport, ColorBitsAreTheScreensOwn)
{
	const struct {
		int depth;
		const char *red, *green, *blue;
	} screens[] = {{24, "8", "8", "8"}, {16, "5", "6", "5"}};
	for (const auto &screen : screens) {
		SCOPED_TRACE(std::to_string(screen.depth) + "-bit screen");
		XServer server;
		Program program;
		ASSERT_TRUE(startXServer(&server, 640, 480, false, 10000, screen.depth));
		bool started = startProgram(&program, &server, {"ASAN_OPTIONS=detect_leaks=0"});
		stopProgram(&program);
		stopXServer(&server);
		ASSERT_TRUE(started) << program.out << program.err;
		EXPECT_EQ(reportValue(program.out, "GL_RED_BITS"), screen.red) << program.out;
		EXPECT_EQ(reportValue(program.out, "GL_GREEN_BITS"), screen.green);
		EXPECT_EQ(reportValue(program.out, "GL_BLUE_BITS"), screen.blue);
		EXPECT_EQ(reportValue(program.out, "GL_DOUBLEBUFFER"), "1");
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
	}
}

/* Which name each line asks for.  The window has no alpha, depth, stencil
 * or accumulation buffer, so all of those lines read 0 on any screen, and
 * Mesa grants equal sizes to the four accumulation channels when it grants
 * them at all: a line asking the wrong one of those names could not show.
 * So the GL is made to answer every name of the report with its own value
 * (report_probe), and each line must show the value of the name it
 * carries. */
TEST(X11WindowStartupReport, EachLineQueriesTheNameItCarries)
{
	const struct {
		const char *name;
		GLenum value;
	} names[] = {
	        {"GL_DOUBLEBUFFER", GL_DOUBLEBUFFER},
	        {"GL_STEREO", GL_STEREO},
	        {"GL_AUX_BUFFERS", GL_AUX_BUFFERS},
	        {"GL_RED_BITS", GL_RED_BITS},
	        {"GL_GREEN_BITS", GL_GREEN_BITS},
	        {"GL_BLUE_BITS", GL_BLUE_BITS},
	        {"GL_ALPHA_BITS", GL_ALPHA_BITS},
	        {"GL_DEPTH_BITS", GL_DEPTH_BITS},
	        {"GL_STENCIL_BITS", GL_STENCIL_BITS},
	        {"GL_ACCUM_RED_BITS", GL_ACCUM_RED_BITS},
	        {"GL_ACCUM_GREEN_BITS", GL_ACCUM_GREEN_BITS},
	        {"GL_ACCUM_BLUE_BITS", GL_ACCUM_BLUE_BITS},
	        {"GL_ACCUM_ALPHA_BITS", GL_ACCUM_ALPHA_BITS},
	};
	XServer server;
	Program program;
	ASSERT_TRUE(startXServer(&server, 640, 480, false));
	bool started =
	        startProgram(&program, &server,
	                     {std::string("LD_PRELOAD=") + REPORT_PROBE, preloadAsanOptions()});
	stopProgram(&program);
	stopXServer(&server);
	ASSERT_TRUE(started) << program.out << program.err;
	for (const auto &n : names)
		EXPECT_EQ(reportValue(program.out, n.name), std::to_string(n.value)) << n.name;
	EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
}
