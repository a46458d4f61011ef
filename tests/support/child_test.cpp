/*
 * The tests' one runner of other programs (child.h) decides what an ending
 * means: an exit with its status, a crash, a timeout, a program that never
 * started.  Every end-to-end test relies on that verdict, so it is checked
 * here with small shell commands whose ending is known.
 */
#include "child.h"

#include <gtest/gtest.h>

#include <signal.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace {

/* One command, the ending it must have, and what childEnding says of it. */
struct EndingCase {
	const char *name;
	std::vector<std::string> argv;
	int timeoutMs;
	ChildEnd end;
	int status;
	const char *says; /* a part of childEnding's words */
};

} // namespace

TEST(SupportChild, EachEndingIsNamedOnce)
{
	const EndingCase cases[] = {
	        {"a clean exit",
	         {"sh", "-c", "exit 0"},
	         10000,
	         CHILD_EXITED,
	         0,
	         "exited with status 0"},
	        {"a failing exit",
	         {"sh", "-c", "exit 3"},
	         10000,
	         CHILD_EXITED,
	         3,
	         "exited with status 3"},
	        {"a crash",
	         {"sh", "-c", "kill -SEGV $$"},
	         10000,
	         CHILD_SIGNALED,
	         SIGSEGV,
	         "killed by signal 11"},
	        {"a kill from outside",
	         {"sh", "-c", "kill -KILL $$"},
	         10000,
	         CHILD_SIGNALED,
	         SIGKILL,
	         "killed by signal 9"},
	        {"a hang", {"sleep", "30"}, 200, CHILD_TIMED_OUT, -1, "timed out"},
	        {"a missing program",
	         {"/nonexistent/orbelanza-none"},
	         10000,
	         CHILD_NOT_STARTED,
	         -1,
	         "did not start: /nonexistent/orbelanza-none: No such file"},
	        {"no program at all", {}, 10000, CHILD_NOT_STARTED, -1, "did not start"},
	};
	for (const EndingCase &c : cases) {
		SCOPED_TRACE(c.name);
		ChildSpec job;
		job.argv = c.argv;
		job.timeoutMs = c.timeoutMs;
		long long start = monotonicMs();
		Child child = runChild(job);
		EXPECT_LT(monotonicMs() - start, 8000) << "the bound was not kept";
		EXPECT_EQ(child.end, c.end) << childEnding(child);
		EXPECT_EQ(child.status, c.status) << childEnding(child);
		EXPECT_NE(childEnding(child).find(c.says), std::string::npos) << childEnding(child);
		EXPECT_EQ(child.pid, -1) << "not collected";
		/* Only a real exit with the status counts as one: a crash, a
		 * timeout or a failed start never passes for an expected status,
		 * 127 and -1 included. */
		for (int status : {0, 3, 127, -1})
			EXPECT_EQ(exitedWith(child, status),
			          c.end == CHILD_EXITED && c.status == status)
			        << status;
	}
}

TEST(SupportChild, OutputsAndEnvironmentAreTheChildsOwn)
{
	ASSERT_EQ(setenv("ORBELANZA_CHILD_GONE", "kept", 1), 0);
	ChildSpec job;
	job.argv = {"sh", "-c",
	            "printf '%s|%s' \"${ORBELANZA_CHILD_SET-unset}\" "
	            "\"${ORBELANZA_CHILD_GONE-unset}\"; printf 'to stderr' >&2; "
	            "read line || printf ' (stdin at its end)'"};
	job.env = {"ORBELANZA_CHILD_SET=1", "ORBELANZA_CHILD_GONE"};
	Child child = runChild(job);
	unsetenv("ORBELANZA_CHILD_GONE");
	EXPECT_TRUE(exitedWith(child, 0)) << childEnding(child);
	EXPECT_EQ(child.out, "1|unset (stdin at its end)");
	EXPECT_EQ(child.err, "to stderr");

	job.argv = {"sh", "-c", "printf out; printf err >&2"};
	job.err = STREAM_MERGED;
	child = runChild(job);
	EXPECT_TRUE(exitedWith(child, 0)) << childEnding(child);
	EXPECT_EQ(child.out, "outerr");
	EXPECT_EQ(child.err, "");
}

/* A timed-out child's whole process group goes with it: a wrapper's own
 * children (a shell's, wine's) must not outlive the test. */
TEST(SupportChild, ATimeoutEndsWhatTheChildStarted)
{
	ChildSpec job;
	job.argv = {"sh", "-c", "sleep 30 & echo $!; wait"};
	job.timeoutMs = 500;
	Child child = runChild(job);
	ASSERT_EQ(child.end, CHILD_TIMED_OUT) << childEnding(child);
	pid_t grandchild = static_cast<pid_t>(std::atol(child.out.c_str()));
	ASSERT_GT(grandchild, 0) << child.out;
	/* Killed with the group; init reaps it shortly after. */
	bool gone = false;
	for (long long deadline = monotonicMs() + 5000; !gone && monotonicMs() < deadline;
	     sleepMs(20))
		gone = kill(grandchild, 0) != 0 && errno == ESRCH;
	EXPECT_TRUE(gone) << "sleep " << grandchild << " outlived its timed-out parent";
}
