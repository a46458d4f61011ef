/*
 * The tests' one runner of other programs (child.h) decides what an ending
 * means: an exit with its status, a crash, a timeout, a program that never
 * started.  Every end-to-end test relies on that verdict, so it is checked
 * here with small shell commands whose ending is known.
 */
#include "child.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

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
		ChildPlan plan;
		plan.argv = c.argv;
		plan.timeoutMs = c.timeoutMs;
		long long start = monotonicMs();
		Child child = runChild(plan);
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
	ChildPlan plan;
	plan.argv = {"sh", "-c",
	             "printf '%s|%s' \"${ORBELANZA_CHILD_SET-unset}\" "
	             "\"${ORBELANZA_CHILD_GONE-unset}\"; printf 'to stderr' >&2; "
	             "read line || printf ' (stdin at its end)'"};
	plan.env = {"ORBELANZA_CHILD_SET=1", "ORBELANZA_CHILD_GONE"};
	Child child = runChild(plan);
	unsetenv("ORBELANZA_CHILD_GONE");
	EXPECT_TRUE(exitedWith(child, 0)) << childEnding(child);
	EXPECT_EQ(child.out, "1|unset (stdin at its end)");
	EXPECT_EQ(child.err, "to stderr");

	plan.argv = {"sh", "-c", "printf out; printf err >&2"};
	plan.err = STREAM_MERGED;
	child = runChild(plan);
	EXPECT_TRUE(exitedWith(child, 0)) << childEnding(child);
	EXPECT_EQ(child.out, "outerr");
	EXPECT_EQ(child.err, "");
}

/* A timed-out child's whole process group goes with it: a wrapper's own
 * children (a shell's, wine's) must not outlive the test. */
TEST(SupportChild, ATimeoutEndsWhatTheChildStarted)
{
	ChildPlan plan;
	plan.argv = {"sh", "-c", "sleep 30 & echo $!; wait"};
	plan.timeoutMs = 500;
	Child child = runChild(plan);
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

/* A child someone else reaped (a test's own waitpid, a SIGCHLD handler) has
 * ended in a way nobody can know any more: reapIfEnded says it is not
 * running, and the ending is neither an exit nor a signal. */
TEST(SupportChild, AChildReapedElsewhereEndsUnknown)
{
	ChildPlan plan;
	plan.argv = {"sh", "-c", "exit 0"};
	Child child;
	ASSERT_TRUE(startChild(&child, plan)) << childEnding(child);
	int raw;
	ASSERT_EQ(waitpid(child.pid, &raw, 0), child.pid);
	EXPECT_TRUE(reapIfEnded(&child));
	EXPECT_EQ(child.end, CHILD_REAPED_ELSEWHERE) << childEnding(child);
	EXPECT_EQ(child.status, -1);
	EXPECT_FALSE(exitedWith(child, 0)) << "an unknown ending passed for an exit";
	EXPECT_NE(childEnding(child).find("reaped elsewhere"), std::string::npos)
	        << childEnding(child);
	finishChild(&child);
	EXPECT_EQ(child.end, CHILD_REAPED_ELSEWHERE) << "finishChild changed a known ending";
}

/* reapIfEnded does not wait: false while the child runs, true once it has
 * ended and been reaped, with the ending recorded. */
TEST(SupportChild, ReapIfEndedReapsOnlyAnEndedChild)
{
	ChildPlan plan;
	int pipeFds[2];
	/* close-on-exec: the child keeps only the read end (keepFd) */
	ASSERT_EQ(pipe2(pipeFds, O_CLOEXEC), 0);
	/* The read end by its own number, which is whatever pipe2 gave (a test
	 * runner may hold low descriptors of its own); through /dev/fd, as the
	 * shell's <&N takes one digit only. */
	plan.argv = {"sh", "-c", "read line < \"/dev/fd/$1\"; exit 4", "sh",
	             std::to_string(pipeFds[0])};
	plan.keepFd = pipeFds[0];
	Child child;
	ASSERT_TRUE(startChild(&child, plan)) << childEnding(child);
	close(pipeFds[0]);
	long long start = monotonicMs();
	EXPECT_FALSE(reapIfEnded(&child)) << childEnding(child);
	EXPECT_LT(monotonicMs() - start, 1000) << "reapIfEnded waited";
	EXPECT_EQ(child.end, CHILD_RUNNING);
	close(pipeFds[1]); /* read sees the end of the pipe: the child exits */
	bool ended = false;
	for (long long deadline = monotonicMs() + 5000; !ended && monotonicMs() < deadline;
	     sleepMs(10))
		ended = reapIfEnded(&child);
	EXPECT_TRUE(ended) << childEnding(child);
	EXPECT_TRUE(exitedWith(child, 4)) << childEnding(child);
	finishChild(&child);
}
