/*
 * session.cpp: the end-to-end session fixture and its steps.  See session.h.
 */
#include "session.h"

#include <X11/keysym.h>

#include <cctype>

void Session::SetUp()
{
	ASSERT_TRUE(startXServer(&server, screenWidth, screenHeight)) << "Xvfb did not start";
	if (windowManager) {
		ASSERT_TRUE(startOpenbox(&server, &manager, 10000, windowManagerRules))
		        << "openbox did not start";
	}
	/* A sanitized build must report nothing, except the leak check: the
	 * program allocates nothing itself, and what libGL, the Mesa driver and
	 * freeglut keep until exit is reported from driver code already
	 * unloaded by then, so no suppression by library can name it. */
	ASSERT_TRUE(
	        startProgram(&program, &server,
	                     {"ASAN_OPTIONS=detect_leaks=0", "UBSAN_OPTIONS=print_stacktrace=1"}))
	        << "orbelanza did not come up; stdout:\n"
	        << program.out << "\nstderr:\n"
	        << program.err;
	ASSERT_NO_FATAL_FAILURE(expectScene(this, "first frame", false));
}

void Session::TearDown()
{
	stopProgram(&program);
	EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
	stopWindowManager(&manager);
	stopXServer(&server);
}

/* A whole number in plain decimal: the report's values are sizes and
 * counts, never negative. */
static bool isDecimal(const std::string &s)
{
	return !s.empty() && s.find_first_not_of("0123456789") == std::string::npos;
}

void expectStartupReportLayout(const std::vector<std::string> &got)
{
	ASSERT_EQ(got.size(), 20u);
	static const char *const labels[6] = {
	        "Vendor:         ", "Renderer:       ", "GL_Version:     ",
	        "GL_Extensions:  ", "GLU_Version:    ", "GLU_Extensions: ",
	};
	for (int i = 0; i < 6; i++)
		EXPECT_EQ(got[i].compare(0, 16, labels[i]), 0) << "line " << i << ": " << got[i];
	static const char *const names[13] = {
	        "GL_DOUBLEBUFFER",     "GL_STEREO",           "GL_AUX_BUFFERS",
	        "GL_RED_BITS",         "GL_GREEN_BITS",       "GL_BLUE_BITS",
	        "GL_ALPHA_BITS",       "GL_DEPTH_BITS",       "GL_STENCIL_BITS",
	        "GL_ACCUM_RED_BITS",   "GL_ACCUM_GREEN_BITS", "GL_ACCUM_BLUE_BITS",
	        "GL_ACCUM_ALPHA_BITS",
	};
	for (int i = 0; i < 13; i++) {
		const std::string &line = got[6 + i];
		std::string prefix = std::string(names[i]) + ": ";
		ASSERT_EQ(line.compare(0, prefix.size(), prefix), 0) << line;
		EXPECT_TRUE(isDecimal(line.substr(prefix.size()))) << line;
	}
	EXPECT_EQ(got[6], "GL_DOUBLEBUFFER: 1");
	EXPECT_EQ(got[19], "reshape 480x360");
}

long long sceneY(const Session *s, int y)
{
	return static_cast<long long>(s->height) - y;
}

/* A file name for a failing picture: the test's name and the step. */
static std::string failureFile(const std::string &what, const char *kind)
{
	const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
	std::string name = std::string(info ? info->test_suite_name() : "x11") + "." +
	                   (info ? info->name() : "") + "-" + what + "-" + kind + ".ppm";
	for (char &c : name)
		if (!isalnum(static_cast<unsigned char>(c)) && c != '.' && c != '-')
			c = '_';
	return name;
}

/* What the window must show of the model (the drawn part only, when it is
 * not the whole window), and the grab or wait that reads it back. */
static Picture expectedPicture(const Session *s)
{
	if (s->drawnWidth <= 0)
		return scenePicture(s->model, s->width, s->height);
	return scenePicture(s->model, s->drawnWidth, s->drawnHeight);
}

static bool waitForScene(Session *s, const Picture &expected, int timeoutMs, Picture *last)
{
	if (s->drawnWidth <= 0)
		return waitForPicture(&s->program, expected, timeoutMs, last);
	return waitForRegion(&s->program, expected, 0, s->height - s->drawnHeight, timeoutMs, last);
}

void expectScene(Session *s, const std::string &what, bool redraw, int timeoutMs)
{
	Picture expected = expectedPicture(s);
	Picture incremental;
	bool shown = waitForScene(s, expected, timeoutMs, &incremental);
	if (!shown) {
		savePPM(incremental, failureFile(what, "window"));
		savePPM(expected, failureFile(what, "expected"));
	}
	ASSERT_TRUE(shown) << what << ": " << countDifferences(incremental, expected)
	                   << " pixels differ from the expected scene";
	if (!redraw)
		return;
	exposeWindow(&s->program);
	Picture redrawn;
	bool again = waitForScene(s, expected, 5000, &redrawn);
	if (!again)
		savePPM(redrawn, failureFile(what, "redrawn"));
	ASSERT_TRUE(again) << what << ": the full redraw differs from the expected scene in "
	                   << countDifferences(redrawn, expected) << " pixels";
	EXPECT_EQ(countDifferences(incremental, redrawn), 0)
	        << what << ": incremental picture and full redraw differ";
}

void expectUnchanged(Session *s, const std::string &what, size_t outSize, int ms)
{
	sleepMs(ms);
	readOutput(&s->program);
	ASSERT_TRUE(isRunning(&s->program)) << what << ": the program ended";
	EXPECT_EQ(s->program.out.substr(outSize), "") << what << ": unexpected output";
	Picture expected = expectedPicture(s);
	Picture now;
	waitForScene(s, expected, 0, &now);
	EXPECT_EQ(countDifferences(now, expected), 0) << what << ": the picture changed";
}

void addPoint(Session *s, int x, int y)
{
	clickAt(&s->program, x, y);
	modelAdd(&s->model, x, sceneY(s, y));
}

void deleteAndExpect(Session *s, const std::string &what)
{
	size_t from = readOutput(&s->program).size();
	int index = modelDelete(&s->model);
	tapKey(&s->program, XK_Delete);
	std::string line = "Borrado el punto " + std::to_string(index) + "\n";
	ASSERT_TRUE(waitForOutput(&s->program, line, 5000, from))
	        << what << ": expected \"" << line << "\", got \"" << s->program.out.substr(from)
	        << "\"";
	EXPECT_EQ(s->program.out.substr(from), line) << what;
	ASSERT_NO_FATAL_FAILURE(expectScene(s, what));
}
