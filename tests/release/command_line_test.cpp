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

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <vector>

/* What one run of the program left behind. */
struct RunResult {
	bool ended = false; /* within the time allowed */
	int status = -1;    /* exit status; -1 unless it exited normally */
	std::string out, err;
};

static long long nowMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

/* Runs the program with these arguments and DISPLAY set to display (unset
 * when null), standard input the null device; reads both outputs until it
 * ends, at most timeoutMs, then kills it.  With outPath, standard output is
 * that file instead of a pipe (run.out stays empty). */
static RunResult runProgram(const std::vector<std::string> &args, const char *display,
                            int timeoutMs = 10000, const char *outPath = nullptr)
{
	RunResult run;
	std::vector<std::string> strings = {programPath()};
	strings.insert(strings.end(), args.begin(), args.end());
	std::vector<char *> argv;
	for (std::string &s : strings)
		argv.push_back(&s[0]);
	argv.push_back(nullptr);

	int out[2], err[2];
	if (pipe2(out, O_CLOEXEC) != 0)
		return run;
	if (pipe2(err, O_CLOEXEC) != 0) {
		close(out[0]);
		close(out[1]);
		return run;
	}
	pid_t pid = fork();
	if (pid == 0) {
		prctl(PR_SET_PDEATHSIG, SIGKILL);
		setpgid(0, 0);
		int null = open("/dev/null", O_RDONLY);
		dup2(null, 0);
		dup2(outPath ? open(outPath, O_WRONLY) : out[1], 1);
		dup2(err[1], 2);
		if (display)
			setenv("DISPLAY", display, 1);
		else
			unsetenv("DISPLAY");
		execv(argv[0], argv.data());
		_exit(127);
	}
	close(out[1]);
	close(err[1]);
	if (pid < 0) {
		close(out[0]);
		close(err[0]);
		return run;
	}

	struct pollfd p[2] = {{out[0], POLLIN, 0}, {err[0], POLLIN, 0}};
	std::string *into[2] = {&run.out, &run.err};
	long long deadline = nowMs() + timeoutMs;
	int openPipes = 2;
	while (openPipes > 0 && nowMs() < deadline) {
		if (poll(p, 2, static_cast<int>(deadline - nowMs())) <= 0)
			continue;
		for (int i = 0; i < 2; i++) {
			if (p[i].fd < 0 || !(p[i].revents & (POLLIN | POLLHUP | POLLERR)))
				continue;
			char buf[4096];
			ssize_t got = read(p[i].fd, buf, sizeof buf);
			if (got > 0) {
				into[i]->append(buf, static_cast<size_t>(got));
			} else if (got == 0 || errno != EINTR) {
				close(p[i].fd);
				p[i].fd = -1;
				openPipes--;
			}
		}
	}
	for (int i = 0; i < 2; i++)
		if (p[i].fd >= 0)
			close(p[i].fd);
	int status = 0;
	pid_t reaped = 0;
	while (nowMs() < deadline && (reaped = waitpid(pid, &status, WNOHANG)) == 0)
		sleepMs(10);
	if (reaped != pid) {
		kill(-pid, SIGKILL);
		waitpid(pid, &status, 0);
		return run;
	}
	run.ended = true;
	if (WIFEXITED(status))
		run.status = WEXITSTATUS(status);
	return run;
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
	RunResult run = runProgram(c.args, display);
	ASSERT_TRUE(run.ended) << "still running: " << run.out << run.err;
	EXPECT_EQ(run.status, 0) << run.err;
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
		RunResult run = runProgram(c.args, nullptr, 10000, "/dev/full");
		ASSERT_TRUE(run.ended) << "still running: " << run.err;
		EXPECT_EQ(run.status, 1);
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
	RunResult plain = runProgram({}, nullptr);
	ASSERT_TRUE(plain.ended);
	ASSERT_EQ(plain.status, 1) << plain.err;
	ASSERT_NE(plain.err.find("failed to open display"), std::string::npos) << plain.err;
	for (const char *arg : NOT_ANSWERED) {
		SCOPED_TRACE(std::string("argument '") + arg + "'");
		RunResult run = runProgram({arg}, nullptr);
		ASSERT_TRUE(run.ended);
		EXPECT_EQ(run.status, 1) << run.err;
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
