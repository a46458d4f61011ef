/*
 * The application shell in process: the program's own init creates its
 * window on the test display (Mesa under Xvfb), and reshape, display, the GL
 * error report and the start-up report run against that real context.  GL
 * errors are raised for real; the drain loop over several codes, which GL
 * cannot hold at once (llvmpipe keeps one pending error), goes through the
 * report's code seam.
 */
#include "app.h"
#include "capture_stdout.h"
#include "edit.h"
#include "gl_window.h"
#include "lines.h"
#include "scene_picture.h"

#include <gtest/gtest.h>

#include <GL/freeglut.h>
#include <GL/glu.h>
/* after GoogleTest: Xlib's macros (None, Bool) would break its templates */
#include <GL/glx.h>

#include <chrono>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

static const int W = 480, H = 360;

/* What init left behind, seen right after it returned, before GLUT
 * dispatched any event. */
static std::string initOutput;
static GLint initMatrixMode;
static GLdouble initModelview[16];
static GLfloat initClear[4];
static std::string firstEventsOutput; /* written while the window appeared */
static bool firstFrameShown;          /* display cleared and presented it */
static int programWindow;

static bool frontPixelIsBackground(int x, int y)
{
	unsigned char p[3];
	glReadBuffer(GL_FRONT);
	glPixelStorei(GL_PACK_ALIGNMENT, 1);
	glReadPixels(x, y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, p);
	glReadBuffer(GL_BACK);
	const unsigned char bg[3] = {217, 230, 242};
	for (int k = 0; k < 3; k++)
		if (std::abs(p[k] - bg[k]) > COLOR_TOLERANCE)
			return false;
	return true;
}

/* Once per process: GLUT initialised (through the test window, which also
 * keeps the GL driver loaded for the leak check), then the program's init,
 * then GLUT's events until the program's reshape and display have run,
 * bounded by five seconds. */
static void openProgramWindow()
{
	if (programWindow) {
		glutSetWindow(programWindow);
		return;
	}
	openTestWindow(W, H);
	/* The clear colour takes alpha 1 whatever the background's fourth value
	 * holds: show init a different one. */
	float alpha = backgroundColor.a;
	backgroundColor.a = 0.25f;
	initOutput = captureStdout(init);
	backgroundColor.a = alpha;
	programWindow = glutGetWindow();
	glGetIntegerv(GL_MATRIX_MODE, &initMatrixMode);
	glGetDoublev(GL_MODELVIEW_MATRIX, initModelview);
	glGetFloatv(GL_COLOR_CLEAR_VALUE, initClear);
	auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
	while (std::chrono::steady_clock::now() < until) {
		firstEventsOutput += captureStdout(glutMainLoopEvent);
		glutSetWindow(programWindow);
		if (firstEventsOutput.find('\n') != std::string::npos &&
		    frontPixelIsBackground(0, 0) && frontPixelIsBackground(W - 1, H - 1)) {
			firstFrameShown = true;
			break;
		}
		std::this_thread::sleep_for(std::chrono::milliseconds(10));
	}
	/* a few more rounds for anything still queued */
	for (int i = 0; i < 5; i++)
		firstEventsOutput += captureStdout(glutMainLoopEvent);
	glutSetWindow(programWindow);
}

static int displayCalls;
static void countingDisplay()
{
	displayCalls++;
}

/* Everything the X server has to say (exposures of the window after another
 * one went away, say) delivered and dispatched, so that what is counted next
 * is caused by what runs next. */
static void settleEvents()
{
	for (int round = 0; round < 2; round++) {
		XSync(glXGetCurrentDisplay(), False);
		for (int i = 0; i < 5; i++)
			glutMainLoopEvent();
		glutSetWindow(programWindow);
	}
}

/* How many times GLUT calls the window's display callback for what f asks:
 * the pending work is flushed first, then f runs, then GLUT's loop runs a
 * few rounds.  The program's display is the callback again afterwards. */
static int redisplaysAsked(const std::function<void()> &f)
{
	glutDisplayFunc(countingDisplay);
	settleEvents();
	displayCalls = 0;
	f();
	for (int i = 0; i < 5; i++)
		glutMainLoopEvent();
	glutSetWindow(programWindow);
	glutDisplayFunc(display);
	return displayCalls;
}

class AppShell : public testing::Test {
      protected:
	void SetUp() override
	{
		openProgramWindow();
		verbose = true;
		resetScene();
		captureStdout([] { reshape(W, H); });
		captureStdout([] {
			for (int i = 0; i < 5; i++)
				glutMainLoopEvent();
		});
		glutSetWindow(programWindow);
		while (glGetError() != GL_NO_ERROR) {}
	}
	void TearDown() override
	{
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
		        << "left pending by the test";
		verbose = true;
		captureStdout([] { reshape(W, H); });
	}
	static void threePoints()
	{
		points[0] = {100, 100};
		points[1] = {300, 120};
		points[2] = {200, 250};
		pointCount = 3;
		refit();
	}
};

/* ---- init ---------------------------------------------------------------- */

TEST_F(AppShell, InitCreatesTheWindowAndSetsTheFixedState)
{
	EXPECT_EQ(glutGet(GLUT_WINDOW_WIDTH), W);
	EXPECT_EQ(glutGet(GLUT_WINDOW_HEIGHT), H);
	EXPECT_EQ(glutGet(GLUT_WINDOW_DOUBLEBUFFER), 1);
	EXPECT_EQ(glutGet(GLUT_WINDOW_RGBA), 1);
	EXPECT_EQ(initMatrixMode, GL_MODELVIEW);
	for (int i = 0; i < 16; i++)
		EXPECT_EQ(initModelview[i], i % 5 == 0 ? 1.0 : 0.0) << "model-view element " << i;
	EXPECT_EQ(initClear[0], backgroundColor.r);
	EXPECT_EQ(initClear[1], backgroundColor.g);
	EXPECT_EQ(initClear[2], backgroundColor.b);
	EXPECT_EQ(initClear[3], 1.0f) << "the clear alpha is 1 whatever the background's is";
}

/* The window's first events reach the program's reshape (its line) and
 * display (a cleared, presented frame), and nothing else is written: init
 * leaves no GL error for the first display to name. */
TEST_F(AppShell, FirstEventsReshapeAndDisplayTheProgramWindow)
{
	EXPECT_TRUE(firstFrameShown) << "no frame of the background within 5 s";
	EXPECT_EQ(firstEventsOutput, "reshape 480x360\n");
}

TEST_F(AppShell, InitWritesTheStartUpReportWhenVerbose)
{
	std::string again = captureStdout(reportGLInfo);
	EXPECT_EQ(lines(initOutput).size(), 19u);
	EXPECT_EQ(initOutput, again);
}

TEST_F(AppShell, InitWritesNothingWhenNotVerbose)
{
	verbose = false;
	std::string out = captureStdout(init);
	int second = glutGetWindow();
	EXPECT_NE(second, programWindow);
	EXPECT_EQ(out, "");
	glutDestroyWindow(second);
	glutSetWindow(programWindow);
	captureStdout(settleEvents);
	while (glGetError() != GL_NO_ERROR) {}
}

/* ---- reshape ------------------------------------------------------------- */

/* A zero width or height: the line with the zero, both sizes stored, the
 * former viewport, projection and matrix mode kept, no redisplay, and display
 * suspended (no clear, no drawing, no presenting, no error read) until the
 * next non-zero reshape. */
TEST_F(AppShell, ZeroSizeSuspendsDisplayAndKeepsTheProjection)
{
	const struct {
		int w, h;
		bool verbose;
		const char *line;
	} cases[] = {
	        {0, 100, true, "reshape 0x100\n"},
	        {100, 0, true, "reshape 100x0\n"},
	        {0, 0, true, "reshape 0x0\n"},
	        {0, 360, false, ""},
	        {480, 0, false, ""},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.w << "x" << c.h << " verbose " << c.verbose);
		threePoints();
		captureStdout([] { reshape(300, 200); });
		glMatrixMode(GL_MODELVIEW); /* so that a stray glMatrixMode shows */
		GLint viewport[4], mode;
		GLdouble projection[16];
		glGetIntegerv(GL_VIEWPORT, viewport);
		glGetDoublev(GL_PROJECTION_MATRIX, projection);

		verbose = c.verbose;
		std::string out;
		int redisplays =
		        redisplaysAsked([&] { out = captureStdout([&] { reshape(c.w, c.h); }); });
		EXPECT_EQ(out, c.line);
		EXPECT_EQ(windowWidth, c.w);
		EXPECT_EQ(windowHeight, c.h);
		EXPECT_FALSE(viewportValid);
		EXPECT_EQ(redisplays, 0);
		GLint viewportAfter[4];
		GLdouble projectionAfter[16];
		glGetIntegerv(GL_VIEWPORT, viewportAfter);
		glGetDoublev(GL_PROJECTION_MATRIX, projectionAfter);
		glGetIntegerv(GL_MATRIX_MODE, &mode);
		EXPECT_EQ(0, memcmp(viewport, viewportAfter, sizeof viewport));
		EXPECT_EQ(0, memcmp(projection, projectionAfter, sizeof projection));
		EXPECT_EQ(mode, GL_MODELVIEW);

		/* display does nothing now: a pending error stays pending, the back
		 * buffer is neither cleared nor drawn into, nothing is presented */
		setPixelProjection(W, H);
		paintStripes(W, H);
		GlPicture back = readBackBuffer(W, H), front = readFrontBuffer(W, H);
		glEnable(0xFFFF);
		verbose = true;
		EXPECT_EQ(captureStdout(display), "");
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
		std::string where;
		EXPECT_EQ(differences(readBackBuffer(W, H), back, W, 0, &where), 0) << where;
		EXPECT_EQ(differences(readFrontBuffer(W, H), front, W, 0, &where), 0) << where;

		/* and a non-zero reshape brings it back */
		captureStdout([] { reshape(W, H); });
		EXPECT_TRUE(viewportValid);
		EXPECT_EQ(captureStdout(display), "");
		EXPECT_EQ(differences(readBackBuffer(W, H),
		                      sceneOver(uniformPicture(W, H, backgroundColor), W, H), W,
		                      COLOR_TOLERANCE, &where),
		          0)
		        << where;
	}
}

/* A non-zero size: the line, the sizes, viewport (0, 0, W, H), a projection
 * (loaded on an identity, so nothing of the previous one remains) that takes
 * (0, 0), (W, 0), (0, H) and (W, H) to the window's corners and z = 1 and
 * z = -1 to the near and far planes, GL_PROJECTION as the matrix mode, the
 * model-view untouched, and one redisplay asked for, also when the size did
 * not change. */
TEST_F(AppShell, NonZeroSizeMapsOneUnitToOnePixelAndAsksForARedisplay)
{
	const struct {
		int w, h;
	} sizes[] = {{480, 360}, {480, 360},   {1, 1},    {640, 200},
	             {200, 640}, {1280, 1024}, {3, 4000}, {480, 360}};
	for (const auto &s : sizes) {
		SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
		glMatrixMode(GL_MODELVIEW);
		glLoadIdentity();
		std::string out;
		int redisplays =
		        redisplaysAsked([&] { out = captureStdout([&] { reshape(s.w, s.h); }); });
		EXPECT_EQ(out, "reshape " + std::to_string(s.w) + "x" + std::to_string(s.h) + "\n");
		EXPECT_EQ(redisplays, 1);
		EXPECT_EQ(windowWidth, s.w);
		EXPECT_EQ(windowHeight, s.h);
		EXPECT_TRUE(viewportValid);
		GLint mode, viewport[4];
		glGetIntegerv(GL_MATRIX_MODE, &mode);
		EXPECT_EQ(mode, GL_PROJECTION);
		glGetIntegerv(GL_VIEWPORT, viewport);
		EXPECT_EQ(viewport[0], 0);
		EXPECT_EQ(viewport[1], 0);
		EXPECT_EQ(viewport[2], s.w);
		EXPECT_EQ(viewport[3], s.h);
		GLdouble modelview[16], projection[16];
		glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
		glGetDoublev(GL_PROJECTION_MATRIX, projection);
		for (int i = 0; i < 16; i++)
			EXPECT_EQ(modelview[i], i % 5 == 0 ? 1.0 : 0.0);
		const double corners[4][2] = {
		        {0, 0}, {double(s.w), 0}, {0, double(s.h)}, {double(s.w), double(s.h)}};
		for (const auto &c : corners) {
			GLdouble wx, wy, wz;
			ASSERT_EQ(gluProject(c[0], c[1], 0, modelview, projection, viewport, &wx,
			                     &wy, &wz),
			          GLU_TRUE);
			EXPECT_NEAR(wx, c[0], 1e-3); /* GL keeps its matrices in float */
			EXPECT_NEAR(wy, c[1], 1e-3);
			EXPECT_NEAR(wz, 0.5, 1e-6);
		}
		GLdouble wx, wy, nearZ, farZ;
		gluProject(0, 0, 1, modelview, projection, viewport, &wx, &wy, &nearZ);
		gluProject(0, 0, -1, modelview, projection, viewport, &wx, &wy, &farZ);
		EXPECT_NEAR(nearZ, 0.0, 1e-6);
		EXPECT_NEAR(farZ, 1.0, 1e-6);
	}
	verbose = false;
	int redisplays = redisplaysAsked([] { reshape(W, H); });
	EXPECT_EQ(redisplays, 1) << "the redisplay does not depend on verbose";
}

/* ---- display ------------------------------------------------------------- */

/* Over whatever the back buffer held: cleared to the background, the whole
 * scene drawn (markers and the fitted circle), the same picture presented in
 * the front buffer, nothing written, no error left. */
TEST_F(AppShell, DisplayClearsDrawsTheSceneAndPresentsIt)
{
	const int counts[] = {0, 1, 2, 3};
	for (int n : counts) {
		SCOPED_TRACE(testing::Message() << n << " points");
		threePoints();
		pointCount = n;
		paintStripes(W, H);
		EXPECT_EQ(captureStdout(display), "");
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		GlPicture back = readBackBuffer(W, H);
		GlPicture want = sceneOver(uniformPicture(W, H, backgroundColor), W, H);
		std::string where;
		EXPECT_EQ(differences(back, want, W, COLOR_TOLERANCE, &where), 0) << where;
		EXPECT_EQ(differences(readFrontBuffer(W, H), back, W, 0, &where), 0) << where;
	}
	/* the circle is there: the scene has more pixels than three markers */
	GlPicture bare = uniformPicture(W, H, backgroundColor);
	std::string where;
	EXPECT_GT(differences(sceneOver(bare, W, H), bare, W, COLOR_TOLERANCE, &where), 200);
}

/* One error of each kind GL can be made to raise here, left pending before
 * display: its name (or nothing for GL_INVALID_VALUE) when verbose, nothing
 * when not, and either way display has read it. */
TEST_F(AppShell, DisplayReadsAndNamesThePendingError)
{
	GLint depth = 0;
	glGetIntegerv(GL_MAX_MODELVIEW_STACK_DEPTH, &depth);
	ASSERT_GT(depth, 1);
	static GLint stackDepth;
	stackDepth = depth;
	const struct {
		const char *what;
		void (*raise)();
		GLenum code;
		const char *line;
	} cases[] = {
	        {"nothing", [] {}, GL_NO_ERROR, ""},
	        {"glEnable of no capability", [] { glEnable(0xFFFF); }, GL_INVALID_ENUM,
	         "GL_INVALID_ENUM\n"},
	        {"negative line width", [] { glLineWidth(-1.0f); }, GL_INVALID_VALUE, ""},
	        {"glEnd outside glBegin", [] { glEnd(); }, GL_INVALID_OPERATION,
	         "GL_INVALID_OPERATION\n"},
	        {"pushing a full matrix stack",
	         [] {
		         glMatrixMode(GL_MODELVIEW);
		         for (int i = 0; i < stackDepth; i++)
			         glPushMatrix();
		         for (int i = 1; i < stackDepth; i++)
			         glPopMatrix();
		         glMatrixMode(GL_PROJECTION);
	         },
	         GL_STACK_OVERFLOW, "GL_STACK_OVERFLOW\n"},
	        {"popping the last matrix",
	         [] {
		         glMatrixMode(GL_MODELVIEW);
		         glPopMatrix();
		         glMatrixMode(GL_PROJECTION);
	         },
	         GL_STACK_UNDERFLOW, "GL_STACK_UNDERFLOW\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		c.raise();
		ASSERT_EQ(glGetError(), c.code) << "the way of raising it";
		ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
		for (bool v : {true, false}) {
			SCOPED_TRACE(v ? "verbose" : "not verbose");
			verbose = v;
			c.raise();
			EXPECT_EQ(captureStdout(display), v ? c.line : "");
			EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR))
			        << "display left it pending";
		}
	}
}

/* The drain loop over several pending codes, through the seam: a name per
 * known code, in order, repeats included; GL_INVALID_VALUE and unknown codes
 * read on silently; the loop stops at the first GL_NO_ERROR and reads
 * nothing after it. */
static std::vector<GLenum> queued;
static size_t reads;
static GLenum nextQueued()
{
	if (reads >= queued.size()) {
		ADD_FAILURE() << "read beyond the codes pending";
		return GL_NO_ERROR;
	}
	return queued[reads++];
}

TEST(AppShellErrorReport, DrainsEveryPendingCodeUntilNoError)
{
	const struct {
		GLenum first;
		std::vector<GLenum> next;
		size_t reads;
		const char *out;
	} cases[] = {
	        {GL_NO_ERROR, {GL_INVALID_ENUM}, 0, ""},
	        {GL_INVALID_ENUM,
	         {GL_INVALID_VALUE, GL_INVALID_OPERATION, GL_STACK_OVERFLOW, GL_STACK_UNDERFLOW,
	          GL_OUT_OF_MEMORY, 0x1234, GL_NO_ERROR, GL_INVALID_ENUM},
	         7,
	         "GL_INVALID_ENUM\nGL_INVALID_OPERATION\nGL_STACK_OVERFLOW\nGL_STACK_UNDERFLOW\n"
	         "GL_OUT_OF_MEMORY\n"},
	        {GL_INVALID_VALUE, {GL_NO_ERROR}, 1, ""},
	        {GL_OUT_OF_MEMORY,
	         {GL_OUT_OF_MEMORY, GL_INVALID_VALUE, GL_OUT_OF_MEMORY, GL_NO_ERROR,
	          GL_OUT_OF_MEMORY},
	         4,
	         "GL_OUT_OF_MEMORY\nGL_OUT_OF_MEMORY\nGL_OUT_OF_MEMORY\n"},
	        /* codes beyond the five: the framebuffer and context-lost codes,
		 * neighbours of the table and arbitrary values */
	        {0x0506,
	         {0x0507, 0x04FF, 0x0501, 0x0506, 1, 0xFFFFFFFFu, GL_STACK_UNDERFLOW, GL_NO_ERROR},
	         8,
	         "GL_STACK_UNDERFLOW\n"},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "first code " << c.first);
		queued = c.next;
		reads = 0;
		EXPECT_EQ(captureStdout([&] { reportGLErrors(c.first, nextQueued); }), c.out);
		EXPECT_EQ(reads, c.reads);
	}
}

/* ---- the start-up report ------------------------------------------------- */

static const char *const stringLabels[6] = {
        "Vendor:         ", "Renderer:       ", "GL_Version:     ",
        "GL_Extensions:  ", "GLU_Version:    ", "GLU_Extensions: ",
};
static const struct {
	GLenum name;
	const char *label;
} integerLines[13] = {
        {GL_DOUBLEBUFFER, "GL_DOUBLEBUFFER"},
        {GL_STEREO, "GL_STEREO"},
        {GL_AUX_BUFFERS, "GL_AUX_BUFFERS"},
        {GL_RED_BITS, "GL_RED_BITS"},
        {GL_GREEN_BITS, "GL_GREEN_BITS"},
        {GL_BLUE_BITS, "GL_BLUE_BITS"},
        {GL_ALPHA_BITS, "GL_ALPHA_BITS"},
        {GL_DEPTH_BITS, "GL_DEPTH_BITS"},
        {GL_STENCIL_BITS, "GL_STENCIL_BITS"},
        {GL_ACCUM_RED_BITS, "GL_ACCUM_RED_BITS"},
        {GL_ACCUM_GREEN_BITS, "GL_ACCUM_GREEN_BITS"},
        {GL_ACCUM_BLUE_BITS, "GL_ACCUM_BLUE_BITS"},
        {GL_ACCUM_ALPHA_BITS, "GL_ACCUM_ALPHA_BITS"},
};

static std::string glString(int i)
{
	const GLubyte *s = i == 0   ? glGetString(GL_VENDOR)
	                   : i == 1 ? glGetString(GL_RENDERER)
	                   : i == 2 ? glGetString(GL_VERSION)
	                   : i == 3 ? glGetString(GL_EXTENSIONS)
	                   : i == 4 ? gluGetString(GLU_VERSION)
	                            : gluGetString(GLU_EXTENSIONS);
	return s ? reinterpret_cast<const char *>(s) : "<none>";
}

static bool plainDecimal(const std::string &s)
{
	if (s.empty() || (s.size() > 1 && s[0] == '0'))
		return false;
	for (char c : s)
		if (c < '0' || c > '9')
			return false;
	return true;
}

/* Nineteen lines in order: six labels of 16 characters with the query's
 * string right after, then thirteen "NAME: value" lines in plain decimal
 * equal to what GL answers; double buffering granted, no stereo. */
TEST_F(AppShell, StartUpReportHasTheNineteenLines)
{
	std::vector<std::string> got = lines(captureStdout(reportGLInfo));
	ASSERT_EQ(got.size(), 19u);
	for (int i = 0; i < 6; i++) {
		ASSERT_EQ(strlen(stringLabels[i]), 16u);
		EXPECT_EQ(got[i], stringLabels[i] + glString(i)) << "line " << i + 1;
	}
	EXPECT_NE(got[3].find("GL_"), std::string::npos) << "the extension list, on one line";
	for (int i = 0; i < 13; i++) {
		const std::string &line = got[6 + i];
		std::string label = std::string(integerLines[i].label) + ": ";
		ASSERT_EQ(line.compare(0, label.size(), label), 0) << line;
		std::string value = line.substr(label.size());
		EXPECT_TRUE(plainDecimal(value)) << line;
		GLint want = -1;
		glGetIntegerv(integerLines[i].name, &want);
		EXPECT_EQ(value, std::to_string(want)) << line;
	}
	EXPECT_EQ(got[6], "GL_DOUBLEBUFFER: 1");
	EXPECT_EQ(got[7], "GL_STEREO: 0");
	EXPECT_EQ(got[9], "GL_RED_BITS: 8");
}

/* Every query is made before the first line is written: a write to
 * descriptor 1 that takes the GL context away at the first line makes every
 * GL query after that answer nothing (no string, no integer), so a report
 * that queried line by line would lose its values.  The program's calls to
 * write(2) come here: this test is linked with --wrap=write (app.cmake). */
static Display *savedDisplay;
static GLXDrawable savedDrawable;
static GLXContext savedContext;
static bool dropOnWrite, dropped;
extern "C" ssize_t __real_write(int fd, const void *data, size_t size);
extern "C" ssize_t __wrap_write(int fd, const void *data, size_t size)
{
	if (dropOnWrite && fd == 1 && !dropped) {
		glXMakeCurrent(savedDisplay, 0, nullptr);
		dropped = true;
	}
	return __real_write(fd, data, size);
}

TEST_F(AppShell, StartUpReportQueriesEverythingBeforeWriting)
{
	std::string whole = captureStdout(reportGLInfo);
	savedDisplay = glXGetCurrentDisplay();
	savedDrawable = glXGetCurrentDrawable();
	savedContext = glXGetCurrentContext();
	ASSERT_NE(savedContext, nullptr);
	dropped = false;
	dropOnWrite = true;
	std::string trapped = captureStdout(reportGLInfo);
	dropOnWrite = false;
	ASSERT_TRUE(glXMakeCurrent(savedDisplay, savedDrawable, savedContext));
	EXPECT_TRUE(dropped);
	EXPECT_EQ(trapped, whole);
	/* the trap works: without a context the queries do answer nothing */
	glXMakeCurrent(savedDisplay, 0, nullptr);
	const GLubyte *vendor = glGetString(GL_VENDOR);
	GLint doubled = glInteger(GL_DOUBLEBUFFER);
	ASSERT_TRUE(glXMakeCurrent(savedDisplay, savedDrawable, savedContext));
	EXPECT_EQ(vendor, nullptr);
	EXPECT_EQ(doubled, 0);
}

TEST_F(AppShell, GlIntegerOfARejectedNameIsZeroAndLeavesTheErrorPending)
{
	EXPECT_EQ(glInteger(GL_DOUBLEBUFFER), 1);
	EXPECT_EQ(glInteger(GL_RED_BITS), 8);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	EXPECT_EQ(glInteger(0xFFFF), 0);
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_INVALID_ENUM));
}

/* The report without a context: every string query answers no string, and
 * each such line is its label alone, trailing blanks included. */
TEST_F(AppShell, StartUpReportWritesTheLabelAloneForAMissingString)
{
	Display *d = glXGetCurrentDisplay();
	GLXDrawable drawable = glXGetCurrentDrawable();
	GLXContext context = glXGetCurrentContext();
	glXMakeCurrent(d, 0, nullptr);
	std::string out = captureStdout(reportGLInfo);
	ASSERT_TRUE(glXMakeCurrent(d, drawable, context));
	std::vector<std::string> got = lines(out);
	ASSERT_EQ(got.size(), 19u);
	for (int i = 0; i < 4; i++)
		EXPECT_EQ(got[i], stringLabels[i]);
	for (int i = 0; i < 13; i++)
		EXPECT_EQ(got[6 + i], std::string(integerLines[i].label) + ": 0");
}
