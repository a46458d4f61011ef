/*
 * The real program's command line: --help and --version are answered on
 * standard output with status 0 before GLUT runs, so they need no display
 * and open no window, whether DISPLAY is unset, names no server, or names a
 * working one.  Every other argument goes to GLUT as before: without a
 * display the program ends through GLUT's error, with one it opens its
 * window.  A failed write of either answer is reported on standard error
 * with status 1.
 */
#include "usage_text.h"
#include "xharness.h"

#include <gtest/gtest.h>

/* After gtest: Xlib's macros (None, Bool, Status) would clash with it. */
#include <X11/Xlib.h>

#include <string>
#include <vector>

/* Runs the program with these arguments and DISPLAY set to display (unset
 * when null), standard input the null device, both outputs captured; at
 * most timeoutMs.  With outPath, standard output is that file instead
 * (run.out stays empty). */
static Child runProgram(const std::vector<std::string> &args, const char *display,
                        int timeoutMs = 10000, const char *outPath = nullptr)
{
	ChildPlan plan;
	plan.argv = {programPath()};
	plan.argv.insert(plan.argv.end(), args.begin(), args.end());
	plan.env = {display ? std::string("DISPLAY=") + display : std::string("DISPLAY")};
	plan.timeoutMs = timeoutMs;
	if (outPath) {
		plan.out = STREAM_LOG;
		plan.logPath = outPath;
	}
	return runChild(plan);
}

static const std::string VERSION_LINE = "orbelanza " ORBELANZA_VERSION "\n";

/* Command lines that must be answered, and which answer: the word alone,
 * after or among GLUT's options, and both words (the first one wins). */
struct Answered {
	std::vector<std::string> args;
	bool help; /* else the version */
};
static const Answered ANSWERED[] = {
        {{"--help"}, true},
        {{"--version"}, false},
        {{"-iconic", "--help"}, true},
        {{"--version", "-sync", "stray"}, false},
        {{"-display", ":65000", "--help"}, true},
        {{"-geometry", "10x10+0+0", "--version"}, false},
        {{"--help", "--version"}, true},
        {{"--version", "--help"}, false},
};

static std::string joined(const std::vector<std::string> &args)
{
	std::string s;
	for (const std::string &a : args)
		s += (s.empty() ? "" : " ") + a;
	return s;
}

static void expectAnswered(const Answered &c, const char *display)
{
	SCOPED_TRACE("orbelanza " + joined(c.args) +
	             ", DISPLAY=" + (display ? display : "(unset)"));
	Child run = runProgram(c.args, display);
	EXPECT_TRUE(exitedWith(run, 0)) << childEnding(run) << ": " << run.out << run.err;
	EXPECT_EQ(run.err, "");
	if (c.help)
		EXPECT_EQ(run.out, expectedUsage(false));
	else
		EXPECT_EQ(run.out, VERSION_LINE);
}

/* No display at all, and one named that no server answers: either way
 * glutInit would end the program with status 1. */
TEST(ReleaseCommandLine, HelpAndVersionNeedNoDisplay)
{
	for (const Answered &c : ANSWERED) {
		expectAnswered(c, nullptr);
		expectAnswered(c, ":65000");
	}
}

/* With a working display the answer is the same, and the program creates
 * no window: the harness watches the root window for any child created or
 * mapped while the program ran. */
TEST(ReleaseCommandLine, HelpAndVersionOpenNoWindow)
{
	XServer server;
	ASSERT_TRUE(startXServer(&server, 640, 480, false)) << "Xvfb did not start";
	Display *dpy = server.dpy;
	XSelectInput(dpy, DefaultRootWindow(dpy), SubstructureNotifyMask);
	XSync(dpy, False);
	for (const Answered &c : ANSWERED) {
		expectAnswered(c, server.name.c_str());
		XSync(dpy, False);
		int windows = 0;
		while (XPending(dpy)) {
			XEvent e;
			XNextEvent(dpy, &e);
			windows += e.type == CreateNotify || e.type == MapNotify;
		}
		EXPECT_EQ(windows, 0) << "orbelanza " << joined(c.args) << " created a window";
	}
	stopXServer(&server);
}

/* An answer that cannot be written (the disk is full) is no answer: the
 * reason goes to standard error, in one line, and the status is 1. */
TEST(ReleaseCommandLine, FailedWriteOfTheAnswerIsAnError)
{
	for (const Answered &c : ANSWERED) {
		SCOPED_TRACE("orbelanza " + joined(c.args) + " >/dev/full");
		Child run = runProgram(c.args, nullptr, 10000, "/dev/full");
		EXPECT_TRUE(exitedWith(run, 1)) << childEnding(run) << ": " << run.err;
		EXPECT_EQ(run.err,
		          "orbelanza: cannot write to standard output: No space left on device\n");
	}
}

/* Near misses of the two words are not answered: they go to GLUT, which
 * ignores them, as it ignores every argument it does not take. */
static const char *const NOT_ANSWERED[] = {
        "--helpx", "-help",   "--HELP", "--version=1", "-version",
        "help",    "--help ", "-h",     "-V",          "--",
};

/* Without a display each one ends as the program without arguments does:
 * GLUT's error, status 1, nothing on standard output. */
TEST(ReleaseCommandLine, OtherArgumentsStillGoToGlut)
{
	Child plain = runProgram({}, nullptr);
	ASSERT_TRUE(exitedWith(plain, 1)) << childEnding(plain) << ": " << plain.err;
	ASSERT_NE(plain.err.find("failed to open display"), std::string::npos) << plain.err;
	for (const char *arg : NOT_ANSWERED) {
		SCOPED_TRACE(std::string("argument '") + arg + "'");
		Child run = runProgram({arg}, nullptr);
		EXPECT_TRUE(exitedWith(run, 1)) << childEnding(run) << ": " << run.err;
		EXPECT_EQ(run.out, "");
		EXPECT_NE(run.err.find("failed to open display"), std::string::npos) << run.err;
	}
}

/* With a display each one opens the window as usual: the start-up report
 * and the first reshape line come, and the program keeps running. */
TEST(ReleaseCommandLine, OtherArgumentsStillOpenTheWindow)
{
	XServer server;
	ASSERT_TRUE(startXServer(&server, 1280, 1024, false)) << "Xvfb did not start";
	for (const char *arg : {"--helpx", "-help", "--version=1", "-V"}) {
		SCOPED_TRACE(std::string("argument '") + arg + "'");
		/* startProgram runs prefix + program; a shell in front passes the
		 * argument after it ("$0" is the program's path). */
		Program program;
		bool started =
		        startProgram(&program, &server, {"ASAN_OPTIONS=detect_leaks=0"},
		                     {"/bin/sh", "-c", std::string("exec \"$0\" '") + arg + "'"});
		EXPECT_TRUE(started) << program.out << program.err;
		if (started) {
			EXPECT_EQ(program.out.compare(0, 16, "Vendor:         "), 0) << program.out;
			EXPECT_TRUE(isRunning(&program));
		}
		stopProgram(&program);
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
	}
	stopXServer(&server);
}
