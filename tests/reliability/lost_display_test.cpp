/*
 * A lost display: the X server goes away under the running program, idle or
 * in the middle of a drag.  The program must end by itself within a few
 * seconds, with status 1 and its one line on standard error, and must not
 * spin meanwhile.
 */
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

/* State letter and CPU time (user + system, ms) of a process from
 * /proc/PID/stat; false when it is gone (reaped).  A zombie still shows
 * its final CPU time. */
static bool processState(pid_t pid, char *state, long long *cpuMs)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t paren = text.rfind(')');
	if (paren == std::string::npos)
		return false;
	std::istringstream fields(text.substr(paren + 2));
	std::string f[13];
	for (std::string &s : f)
		fields >> s;
	if (!fields)
		return false;
	/* After the name: state (3), ..., utime (14), stime (15). */
	*state = f[0].empty() ? '?' : f[0][0];
	long ticks = sysconf(_SC_CLK_TCK);
	*cpuMs = (std::stoll(f[11]) + std::stoll(f[12])) * 1000 / (ticks > 0 ? ticks : 100);
	return true;
}

/* Whether the process ignores signal sig, from the SigIgn mask in
 * /proc/PID/status (bit sig - 1). */
static bool ignoresSignal(pid_t pid, int sig)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/status");
	std::string line;
	while (std::getline(in, line))
		if (line.compare(0, 7, "SigIgn:") == 0)
			return (std::stoull(line.substr(7), nullptr, 16) >> (sig - 1)) & 1;
	return false;
}

struct ReliabilityLostDisplay : ::testing::TestWithParam<int> {
	XServer server;
	Program program;
	void TearDown() override
	{
		stopProgram(&program);
		stopXServer(&server);
	}
};

/* Kinds of run: how the server dies and what the program was doing. */
struct Case {
	const char *name;
	int signal;   /* sent to Xvfb */
	bool midDrag; /* left button held on a point, pointer moving */
};
static const Case CASES[] = {
        {"KillIdle", SIGKILL, false},
        {"KillMidDrag", SIGKILL, true},
        {"TermIdle", SIGTERM, false},
        {"TermMidDrag", SIGTERM, true},
};

/* One run: server, program, three points, maybe a drag under way, then the
 * server goes. */
static void loseTheDisplay(const Case &c, XServer &server, Program &program)
{
	ASSERT_TRUE(startXServer(&server, 1280, 1024, false));
	/* In the sanitizer build, no leak check at this ending: Xlib ends the
	 * process from inside a request, so the graphics stack cannot release
	 * anything (and its driver is already unloaded, so its leaks could not
	 * even be told from others).  Leaks are checked on the normal ending,
	 * by valgrind_test.  Every other sanitizer check stays on. */
	const char *given = getenv("ASAN_OPTIONS");
	std::string asan = std::string("ASAN_OPTIONS=") +
	                   (given && *given ? std::string(given) + ":" : "") + "detect_leaks=0";
	ASSERT_TRUE(startProgram(&program, &server, {asan})) << program.out << program.err;
	/* The race this guards against is rare, so check its cause directly: a
	 * request written just as the server closes the socket raises SIGPIPE,
	 * which would kill the program before Xlib reports the lost connection
	 * (seen as "ended by signal 13" in the drag case). */
	EXPECT_TRUE(ignoresSignal(program.pid, SIGPIPE));
	SceneModel model;
	const int clicks[][2] = {{120, 200}, {300, 100}, {360, 260}};
	for (const auto &p : clicks) {
		clickAt(&program, p[0], p[1]);
		modelAdd(&model, p[0], 360 - p[1]);
	}
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360), 8000));
	if (c.midDrag) {
		movePointer(&program, 300, 100);
		pressButton(&program, 1);
		for (int i = 0; i < 20; i++)
			movePointer(&program, 300 + 5 * i, 100 + 3 * i);
		flushInput(&program);
	}

	char state;
	long long cpuBefore;
	ASSERT_TRUE(processState(program.pid, &state, &cpuBefore));
	/* The harness's own connection goes first: Xlib would end this test
	 * process when the server vanishes under it. */
	XCloseDisplay(server.dpy);
	server.dpy = nullptr;
	program.dpy = nullptr;
	long long killed = monotonicMs();
	ASSERT_EQ(kill(server.process.pid, c.signal), 0);

	/* Watch the program until it is a zombie (or gone), at most 10 s. */
	long long cpuAfter = cpuBefore, ended = -1;
	while (monotonicMs() - killed < 10000) {
		long long cpu;
		if (!processState(program.pid, &state, &cpu)) {
			ended = monotonicMs();
			break;
		}
		cpuAfter = cpu;
		if (state == 'Z') {
			ended = monotonicMs();
			break;
		}
		sleepMs(5);
	}
	ASSERT_GE(ended, 0) << c.name << ": still running 10 s after the server went away";
	ASSERT_TRUE(waitExit(&program, 2000)) << "ended but could not be reaped";
	long long wall = ended - killed, cpu = cpuAfter - cpuBefore;
	printf("[ figure ] %s: exit %lld ms after the server went away, %lld ms CPU meanwhile;"
	       " %s\n",
	       c.name, wall, cpu, childEnding(program).c_str());
	EXPECT_LT(wall, 5000) << "took longer than a few seconds";
	/* A process that spins on a dead connection burns about one CPU second
	 * per second; one that blocks or ends burns next to nothing. */
	EXPECT_LE(cpu, wall / 2 + 200) << "spent " << cpu << " ms CPU in " << wall << " ms";
	/* It ended by itself, through an exit, not killed and not crashed on
	 * the way out. */
	EXPECT_EQ(program.end, CHILD_EXITED) << c.name << ": " << childEnding(program) << "\n"
	                                     << program.err;
	EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
	/* As the manual page promises: status 1 and one line on standard
	 * error, none of it on standard output. */
	static const char MESSAGE[] = "orbelanza: lost the connection to the X server";
	EXPECT_TRUE(exitedWith(program, 1)) << c.name << ": " << childEnding(program);
	EXPECT_EQ(program.err, std::string(MESSAGE) + "\n") << c.name;
	EXPECT_EQ(program.out.find(MESSAGE), std::string::npos) << c.name << ":\n" << program.out;
}

/* A few rounds of each: the ending races with whatever the program and the
 * GL were doing when the connection broke. */
TEST_P(ReliabilityLostDisplay, ProgramEndsByItselfWithoutSpinning)
{
	for (int round = 0; round < 5; round++) {
		SCOPED_TRACE("round " + std::to_string(round));
		ASSERT_NO_FATAL_FAILURE(loseTheDisplay(CASES[GetParam()], server, program));
		stopProgram(&program);
		stopXServer(&server);
	}
}

INSTANTIATE_TEST_SUITE_P(ReliabilityServer, ReliabilityLostDisplay, ::testing::Range(0, 4),
                         [](const ::testing::TestParamInfo<int> &info) {
	                         return std::string(CASES[info.param].name);
                         });
