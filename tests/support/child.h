/*
 * child: the one way the tests run another program.
 *
 * A child gets its argv (argv[0] looked up in PATH), the test's environment
 * with entries added or removed, and its standard descriptors each as asked
 * (inherited, the null device, closed, captured through a pipe, or into a
 * log file).  It runs in a process group of its own, so that a kill at its
 * time limit reaches whatever it started itself, and gets SIGKILL when the
 * test process dies (what it started then lives on only if it left the
 * group, as a daemon such as wineserver does; the tests end those
 * themselves).  Every wait is bounded by the one monotonic clock below; a
 * child that does not end within its time is killed (the whole group) and
 * reaped.  A child that ends by itself leaves its group alone: a server it
 * started on purpose may go on.
 *
 * How a child ended is decided here and nowhere else (ChildEnd): exited
 * with a status, killed by a signal (a crash, whoever sent it), timed out
 * (it did not end by itself within the time it was given and was killed),
 * never started (no pipe, no fork, or exec failed: a missing program is
 * not an exit status 127), or reaped by someone else (a waitpid of the
 * test's own: how it ended is not known, and it passes for nothing).  A
 * test that expects a status asks exitedWith, which is true only for a real
 * exit with that status, never for a crash or a timeout; childEnding says
 * in words how it ended, for failure messages.
 *
 * Two ways to use it:
 *   runChild(plan)           starts the child, waits for it within
 *                            plan.timeoutMs, and returns it ended, with
 *                            everything it wrote;
 *   startChild, then         for a child that keeps running while the test
 *   readChild, waitChild,    works with it (the program under Xvfb): read
 *   reapIfEnded, and         what it wrote so far, wait for its end, and
 *   finishChild              finally end it within a bound and collect it.
 */
#ifndef ORBELANZA_CHILD_H
#define ORBELANZA_CHILD_H

#include <sys/types.h>

#include <string>
#include <vector>

/* Milliseconds on the monotonic clock, from an arbitrary start. */
long long monotonicMs();
/* Sleeps ms milliseconds (through signals). */
void sleepMs(int ms);

/* What a standard descriptor of the child is. */
enum ChildStream {
	STREAM_INHERIT, /* the test's own */
	STREAM_NULL,    /* the null device */
	STREAM_CLOSED,  /* closed, as the shell's <&- or >&- leaves it */
	STREAM_CAPTURE, /* a pipe into Child::out or Child::err (output only) */
	STREAM_MERGED,  /* stderr only: wherever stdout goes, as 2>&1 */
	STREAM_LOG,     /* output only: into ChildPlan::logPath, emptied first */
};

struct ChildPlan {
	std::vector<std::string> argv;
	/* After the test's environment, in order: "NAME=value" sets NAME,
	 * "NAME" alone removes it. */
	std::vector<std::string> env;
	int timeoutMs = 10000; /* runChild's bound */
	ChildStream in = STREAM_NULL, out = STREAM_CAPTURE, err = STREAM_CAPTURE;
	std::string logPath; /* the file of STREAM_LOG */
	int keepFd = -1;     /* a descriptor the child inherits, e.g. Xvfb's -displayfd */
};

enum ChildEnd {
	CHILD_NOT_STARTED,      /* why in Child::err */
	CHILD_RUNNING,          /* started, not yet ended */
	CHILD_EXITED,           /* status: its exit status */
	CHILD_SIGNALED,         /* status: the signal that ended it */
	CHILD_TIMED_OUT,        /* killed at its time limit; status -1 */
	CHILD_REAPED_ELSEWHERE, /* gone, collected by someone else: how it ended is
	                         * not known; status -1 */
};

struct Child {
	pid_t pid = -1;  /* while it runs; -1 once collected */
	int outFd = -1;  /* read end of its stdout pipe (non-blocking) */
	int errFd = -1;  /* read end of its stderr pipe (non-blocking) */
	std::string out; /* everything read from stdout so far */
	std::string err; /* everything read from stderr so far */
	ChildEnd end = CHILD_NOT_STARTED;
	int status = -1;     /* see ChildEnd */
	int waitStatus = -1; /* the raw status from waitpid, once reaped: for
	                      * figures only; exitedWith and childEnding decide */
};

/* Starts the child; false (end CHILD_NOT_STARTED, err saying why) if it did
 * not start.  Nothing to collect then. */
bool startChild(Child *child, const ChildPlan &plan);
/* Reads whatever the pipes have now, without blocking. */
void readChild(Child *child);
/* Waits up to ms for output on either pipe (or just ms without pipes). */
void waitChildOutput(Child *child, int ms);
/* Reaps the child if it has ended, without waiting: true when it is not
 * running (any more), reaped now or before; false while it runs. */
bool reapIfEnded(Child *child);
/* Waits within timeoutMs for the child to end by itself, reading its output
 * meanwhile; true if it ended (end and status then say how). */
bool waitChild(Child *child, int timeoutMs);
/* Waits within timeoutMs for the child to end by itself; if it has not, it
 * is CHILD_TIMED_OUT: asked with SIGTERM first when termGraceMs > 0 (to let
 * it clean up, e.g. an X server's lock files) and given that long, then
 * its process group killed and the child reaped.  Then the rest of its
 * output is read and the pipes are closed.  Safe to call twice. */
void finishChild(Child *child, int timeoutMs = 0, int termGraceMs = 0);
/* startChild and finishChild(plan.timeoutMs). */
Child runChild(const ChildPlan &plan);

/* True only if the child exited, with this status. */
bool exitedWith(const Child &child, int status);
/* How it ended, in words ("exited with status 1", "killed by signal 11
 * (Segmentation fault)", "timed out", "did not start: ..."). */
std::string childEnding(const Child &child);

#endif
