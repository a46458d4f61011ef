/*
 * The real program's command line: --help and --version are answered on
 * standard output with status 0 before GLUT runs, so they need no display
 * and open no window, whether DISPLAY is unset, names no server, or names a
 * working one; any other word of two dashes is refused the same way, on
 * standard error with status 2.  Every other argument goes to GLUT as
 * before: without a display the program ends through GLUT's error, with
 * one it opens its window.  A failed write of either answer is reported on
 * standard error with status 1.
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

/* Command lines that are answered before GLUT runs, and how: the word
 * alone, after or among GLUT's options, and several words (the first word
 * of two dashes decides).  A refusal names that word. */
enum Answer { HELP, VERSION, REFUSED };
struct Answered {
	std::vector<std::string> args;
	Answer answer;
	const char *refused; /* the word a refusal names */
};
static const Answered ANSWERED[] = {
        {{"--help"}, HELP, nullptr},
        {{"--version"}, VERSION, nullptr},
        {{"-iconic", "--help"}, HELP, nullptr},
        {{"--version", "-sync", "stray"}, VERSION, nullptr},
        {{"-display", ":65000", "--help"}, HELP, nullptr},
        {{"-geometry", "10x10+0+0", "--version"}, VERSION, nullptr},
        {{"--help", "--version"}, HELP, nullptr},
        {{"--version", "--help"}, VERSION, nullptr},
        {{"--help", "--verison"}, HELP, nullptr},
        {{"--verison"}, REFUSED, "--verison"},
        {{"--helpx"}, REFUSED, "--helpx"},
        {{"--HELP"}, REFUSED, "--HELP"},
        {{"--version=1"}, REFUSED, "--version=1"},
        {{"--help "}, REFUSED, "--help "},
        {{"---help"}, REFUSED, "---help"},
        {{"-sync", "--geometry", "10x10+0+0"}, REFUSED, "--geometry"},
        {{"--", "--display", ":0"}, REFUSED, "--display"},
        {{"stray", "--bogus", "--help"}, REFUSED, "--bogus"},
        {{"--bogus", "--version"}, REFUSED, "--bogus"},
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
	if (c.answer == REFUSED) {
		EXPECT_TRUE(exitedWith(run, 2)) << childEnding(run) << ": " << run.out << run.err;
		EXPECT_EQ(run.out, "");
		EXPECT_EQ(run.err, std::string("orbelanza: unknown option '") + c.refused +
		                           "' (orbelanza --help lists the options)\n");
		return;
	}
	EXPECT_TRUE(exitedWith(run, 0)) << childEnding(run) << ": " << run.out << run.err;
	EXPECT_EQ(run.err, "");
	if (c.answer == HELP)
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
 * reason goes to standard error, in one line, and the status is 1.  (A
 * refusal writes nothing to standard output.) */
TEST(ReleaseCommandLine, FailedWriteOfTheAnswerIsAnError)
{
	for (const Answered &c : ANSWERED) {
		if (c.answer == REFUSED)
			continue;
		SCOPED_TRACE("orbelanza " + joined(c.args) + " >/dev/full");
		Child run = runProgram(c.args, nullptr, 10000, "/dev/full");
		EXPECT_TRUE(exitedWith(run, 1)) << childEnding(run) << ": " << run.err;
		EXPECT_EQ(run.err,
		          "orbelanza: cannot write to standard output: No space left on device\n");
	}
}

/* Arguments that are no word of two dashes go to GLUT, which ignores those
 * it does not take: "--" alone, one dash, no dash. */
static const char *const NOT_ANSWERED[] = {
        "-help", "-version", "help", "-h", "-V", "--", "-", "stray",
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

/* With a display each one opens the window as usual, and so do GLUT's own
 * options: the start-up report and the first reshape line come, and the
 * program keeps running.  -display names the server itself, with DISPLAY
 * pointing at none: only GLUT's reading of it opens the window. */
TEST(ReleaseCommandLine, OtherArgumentsStillOpenTheWindow)
{
	XServer server;
	ASSERT_TRUE(startXServer(&server, 1280, 1024, false)) << "Xvfb did not start";
	const std::vector<std::vector<std::string>> lines = {
	        {"-help"},
	        {"-V"},
	        {"--"},
	        {"-sync"},
	        {"-gldebug"},
	        {"-iconic"},
	        {"-geometry", "100x100+5+5"},
	        {"-display", server.name},
	        {"stray", "-sync", "--"},
	};
	for (const std::vector<std::string> &args : lines) {
		SCOPED_TRACE("orbelanza " + joined(args));
		/* startProgram runs prefix + program; a shell in front passes the
		 * arguments after it ("$0" is the program's path). */
		std::string command = "exec \"$0\"";
		for (const std::string &a : args)
			command += " '" + a + "'";
		std::vector<std::string> env = {"ASAN_OPTIONS=detect_leaks=0"};
		if (args[0] == "-display")
			env.push_back("DISPLAY=:65000");
		Program program;
		bool started = startProgram(&program, &server, env, {"/bin/sh", "-c", command});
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
