/*
 * child.cpp: fork and exec with a process group, PR_SET_PDEATHSIG, bounded
 * waits, kill and reap.  See child.h.
 */
#include "child.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char **environ;

long long monotonicMs()
{
	struct timespec ts;
	clock_gettime(CLOCK_MONOTONIC, &ts);
	return static_cast<long long>(ts.tv_sec) * 1000 + ts.tv_nsec / 1000000;
}

void sleepMs(int ms)
{
	struct timespec ts = {ms / 1000, (ms % 1000) * 1000000L};
	while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {}
}

/* The test's environment with the plan's entries applied. */
static std::vector<std::string> childEnvironment(const std::vector<std::string> &changes)
{
	std::vector<std::string> env;
	for (char **e = environ; *e; e++)
		env.push_back(*e);
	for (const std::string &change : changes) {
		size_t eq = change.find('=');
		std::string name = change.substr(0, eq) + "=";
		for (size_t i = env.size(); i-- > 0;)
			if (env[i].compare(0, name.size(), name) == 0)
				env.erase(env.begin() + static_cast<long>(i));
		if (eq != std::string::npos)
			env.push_back(change);
	}
	return env;
}

static std::vector<char *> pointers(std::vector<std::string> &strings)
{
	std::vector<char *> p;
	for (std::string &s : strings)
		p.push_back(&s[0]);
	p.push_back(nullptr);
	return p;
}

static void closeFd(int *fd)
{
	if (*fd >= 0)
		close(*fd);
	*fd = -1;
}

/* In the child between fork and exec: only async-signal-safe calls.  Puts
 * descriptor `to` in place as `how` asks; false if it could not. */
static bool placeStream(int to, ChildStream how, int pipeEnd, int logFd)
{
	switch (how) {
	case STREAM_INHERIT: return true;
	case STREAM_CLOSED: close(to); return true;
	case STREAM_NULL: {
		int null = open("/dev/null", to == 0 ? O_RDONLY : O_WRONLY);
		if (null < 0)
			return false;
		if (null != to) {
			if (dup2(null, to) < 0)
				return false;
			close(null);
		}
		return true;
	}
	case STREAM_CAPTURE: return dup2(pipeEnd, to) >= 0;
	case STREAM_MERGED: return dup2(1, to) >= 0;
	case STREAM_LOG: return dup2(logFd, to) >= 0;
	}
	return false;
}

/* The child's side: never returns.  Reports a failure to set up or to exec
 * as its errno on report (close-on-exec, so a successful exec closes it). */
[[noreturn]] static void becomeChild(const ChildPlan &plan, pid_t parent, char **argv, char **envp,
                                     int out, int err, int logFd, int report)
{
	/* Die with the test process (a failed or timed-out test must leave
	 * nothing running), and in a group of its own, so that a kill reaches
	 * what a wrapper (a shell, wine, valgrind) starts too.  A parent gone
	 * before the prctl would never send the signal. */
	prctl(PR_SET_PDEATHSIG, SIGKILL);
	if (getppid() != parent)
		_exit(127);
	setpgid(0, 0);
	bool placed = placeStream(1, plan.out, out, logFd) &&
	              placeStream(2, plan.err, err, logFd) && placeStream(0, plan.in, -1, -1);
	if (placed && plan.keepFd >= 0)
		placed = fcntl(plan.keepFd, F_SETFD, 0) == 0;
	if (placed)
		execvpe(argv[0], argv, envp);
	int e = errno;
	ssize_t unused = write(report, &e, sizeof e);
	(void)unused;
	_exit(127);
}

static bool notStarted(Child *child, const std::string &why)
{
	child->end = CHILD_NOT_STARTED;
	child->err = why;
	return false;
}

bool startChild(Child *child, const ChildPlan &plan)
{
	*child = Child();
	if (plan.argv.empty())
		return notStarted(child, "no program named");
	std::vector<std::string> args = plan.argv, env = childEnvironment(plan.env);
	std::vector<char *> argv = pointers(args), envp = pointers(env);

	int out[2] = {-1, -1}, err[2] = {-1, -1}, report[2] = {-1, -1}, logFd = -1;
	bool ready = pipe2(report, O_CLOEXEC) == 0;
	if (ready && plan.out == STREAM_CAPTURE)
		ready = pipe2(out, O_CLOEXEC) == 0;
	if (ready && plan.err == STREAM_CAPTURE)
		ready = pipe2(err, O_CLOEXEC) == 0;
	if (ready && (plan.out == STREAM_LOG || plan.err == STREAM_LOG))
		ready = (logFd = open(plan.logPath.c_str(),
		                      O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)) >= 0;
	pid_t parent = getpid();
	pid_t pid = ready ? fork() : -1;
	if (pid == 0)
		becomeChild(plan, parent, argv.data(), envp.data(), out[1], err[1], logFd,
		            report[1]);
	std::string why = ready ? std::string("fork: ") + strerror(errno)
	                        : std::string("pipe or log file: ") + strerror(errno);
	for (int *fd : {&out[1], &err[1], &report[1], &logFd})
		closeFd(fd);
	if (pid < 0) {
		for (int *fd : {&out[0], &err[0], &report[0]})
			closeFd(fd);
		return notStarted(child, why);
	}

	/* The report pipe closes at the exec, or brings exec's errno. */
	int e = 0;
	ssize_t got;
	while ((got = read(report[0], &e, sizeof e)) < 0 && errno == EINTR) {}
	closeFd(&report[0]);
	if (got == static_cast<ssize_t>(sizeof e)) {
		int status;
		while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
		closeFd(&out[0]);
		closeFd(&err[0]);
		return notStarted(child, plan.argv[0] + ": " + strerror(e));
	}
	child->pid = pid;
	child->end = CHILD_RUNNING;
	child->outFd = out[0];
	child->errFd = err[0];
	for (int fd : {child->outFd, child->errFd})
		if (fd >= 0)
			fcntl(fd, F_SETFL, O_NONBLOCK);
	return true;
}

/* Appends whatever fd has now; closes it at end of file. */
static void drain(int *fd, std::string *into)
{
	char buf[4096];
	while (*fd >= 0) {
		ssize_t got = read(*fd, buf, sizeof buf);
		if (got > 0)
			into->append(buf, static_cast<size_t>(got));
		else if (got == 0 || (errno != EINTR && errno != EAGAIN && errno != EWOULDBLOCK))
			closeFd(fd);
		else if (errno != EINTR)
			return;
	}
}

void readChild(Child *child)
{
	drain(&child->outFd, &child->out);
	drain(&child->errFd, &child->err);
}

void waitChildOutput(Child *child, int ms)
{
	struct pollfd p[2];
	nfds_t n = 0;
	for (int fd : {child->outFd, child->errFd})
		if (fd >= 0)
			p[n++] = {fd, POLLIN, 0};
	if (n == 0)
		sleepMs(ms);
	else
		poll(p, n, ms);
}

/* Records a reaped wait status as how the child ended. */
static void ended(Child *child, int status)
{
	child->waitStatus = status;
	if (WIFEXITED(status)) {
		child->end = CHILD_EXITED;
		child->status = WEXITSTATUS(status);
	} else {
		child->end = CHILD_SIGNALED;
		child->status = WIFSIGNALED(status) ? WTERMSIG(status) : -1;
	}
}

bool reapIfEnded(Child *child)
{
	if (child->end != CHILD_RUNNING)
		return true;
	int status;
	pid_t r = waitpid(child->pid, &status, WNOHANG);
	if (r == child->pid) {
		ended(child, status);
		return true;
	}
	if (r < 0 && errno == ECHILD) { /* reaped elsewhere: nothing is known */
		child->end = CHILD_REAPED_ELSEWHERE;
		child->status = -1;
		return true;
	}
	return false;
}

bool waitChild(Child *child, int timeoutMs)
{
	long long deadline = monotonicMs() + timeoutMs;
	for (;;) {
		readChild(child);
		if (reapIfEnded(child))
			return child->end != CHILD_NOT_STARTED;
		long long left = deadline - monotonicMs();
		if (left <= 0)
			return false;
		waitChildOutput(child, static_cast<int>(left < 10 ? left : 10));
	}
}

void finishChild(Child *child, int timeoutMs, int termGraceMs)
{
	if (child->end == CHILD_RUNNING && !waitChild(child, timeoutMs)) {
		if (termGraceMs > 0) {
			kill(child->pid, SIGTERM);
			waitChild(child, termGraceMs);
		}
		if (child->end == CHILD_RUNNING) {
			kill(-child->pid, SIGKILL);
			kill(child->pid, SIGKILL);
			/* SIGKILL cannot be caught; only a process stuck in the
			 * kernel takes longer than this. */
			waitChild(child, 5000);
		}
		child->end = CHILD_TIMED_OUT;
		child->status = -1;
	}
	readChild(child);
	closeFd(&child->outFd);
	closeFd(&child->errFd);
	child->pid = -1;
}

Child runChild(const ChildPlan &plan)
{
	Child child;
	if (startChild(&child, plan))
		finishChild(&child, plan.timeoutMs);
	return child;
}

bool exitedWith(const Child &child, int status)
{
	return child.end == CHILD_EXITED && child.status == status;
}

std::string childEnding(const Child &child)
{
	switch (child.end) {
	case CHILD_NOT_STARTED: return "did not start: " + child.err;
	case CHILD_RUNNING: return "still running";
	case CHILD_EXITED: return "exited with status " + std::to_string(child.status);
	case CHILD_SIGNALED:
		return "killed by signal " + std::to_string(child.status) + " (" +
		       strsignal(child.status) + ")";
	case CHILD_TIMED_OUT: return "timed out";
	case CHILD_REAPED_ELSEWHERE: return "ended, but how is not known (reaped elsewhere)";
	}
	return "?";
}
