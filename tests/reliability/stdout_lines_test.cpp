/*
 * Every console line is written whole and in order, whatever standard output
 * is.  A non-blocking pipe that is full refuses a write for now (EAGAIN):
 * the line must wait for the reader, not be lost, and the lines after it
 * must follow.  A pipe whose reader has gone refuses for good (EPIPE): those
 * lines are lost, but once a reader is back the next line must get through,
 * and the lost ones must not turn up late.  A stdio stream or iostream gets
 * neither right: one failed write leaves it failed for every later line.
 * A socket with a send timeout fails a blocked write with EINTR when the
 * program is stopped and continued: the line must be written on, not cut.
 */
#include "lines.h"
#include "session.h"
#include "xharness.h"

#include <gtest/gtest.h>

#include <X11/keysym.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#ifndef NONBLOCKING_STDOUT
#error "NONBLOCKING_STDOUT: path of the nonblocking_stdout helper"
#endif
#ifndef SOCKET_STDOUT
#error "SOCKET_STDOUT: path of the socket_stdout helper"
#endif

namespace {

enum { PIPE_BYTES = 4096 };

/* Leaks are the valgrind session's to check: at exit LeakSanitizer only
 * finds the graphics stack's, in libraries unloaded by then. */
const std::vector<std::string> ENV = {"ASAN_OPTIONS=detect_leaks=0"};

struct ReliabilityStdoutLines : ::testing::Test {
	XServer server;
	Program program;
	SceneModel model;
	void SetUp() override
	{
		ASSERT_TRUE(startXServer(&server));
	}
	void TearDown() override
	{
		stopProgram(&program);
		EXPECT_FALSE(hasSanitizerReport(program)) << program.err;
		stopXServer(&server);
	}
	/* Left clicks on rows of 25, 16 pixels apart and every other one 8
	 * pixels lower (no press reaches an earlier point, and no three first
	 * points lie on one line), none of which writes a line. */
	void addGrid(int count)
	{
		for (int i = 0; i < count; i++) {
			int x = 40 + 16 * (i % 25), y = 40 + 25 * (i / 25) + 8 * (i % 2);
			clickAt(&program, x, y);
			modelAdd(&model, x, 360 - y);
		}
	}
};

/* The flags of descriptor fd of process pid, from /proc (octal there). */
long descriptorFlags(pid_t pid, int fd)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/fdinfo/" + std::to_string(fd));
	std::string key, value;
	while (in >> key >> value)
		if (key == "flags:")
			return std::stol(value, nullptr, 8);
	return -1;
}

/* Bytes written into the pipe behind read end fd and not read yet. */
int unread(int fd)
{
	int n = -1;
	return ioctl(fd, FIONREAD, &n) == 0 ? n : -1;
}

/* The state letter of process pid (R, S, T, ...), from /proc; 0 if it is
 * gone. */
char processState(pid_t pid)
{
	std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
	std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
	size_t end = text.rfind(')');
	return end != std::string::npos && end + 2 < text.size() ? text[end + 2] : 0;
}

/* Waits up to 5 s for process pid to be (or, with `is` false, to leave)
 * state `state`. */
bool waitState(pid_t pid, char state, bool is)
{
	for (int waited = 0; waited < 5000; waited += 5) {
		if ((processState(pid) == state) == is)
			return true;
		sleepMs(5);
	}
	return false;
}

/* A listening Unix stream socket at a fresh path, removed with it. */
struct Listener {
	std::string dir, path;
	int fd = -1;
	bool open()
	{
		char name[] = "/tmp/orbelanza-socket-XXXXXX";
		if (!mkdtemp(name))
			return false;
		dir = name;
		path = dir + "/out";
		struct sockaddr_un at = {};
		at.sun_family = AF_UNIX;
		path.copy(at.sun_path, sizeof at.sun_path - 1);
		fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
		return fd >= 0 &&
		       bind(fd, reinterpret_cast<struct sockaddr *>(&at), sizeof at) == 0 &&
		       listen(fd, 1) == 0;
	}
	/* The connection of the one client, within ms; -1 if none came. */
	int accept(int ms)
	{
		struct pollfd p = {fd, POLLIN, 0};
		if (poll(&p, 1, ms) != 1)
			return -1;
		return accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
	}
	~Listener()
	{
		if (fd >= 0)
			close(fd);
		if (!path.empty())
			unlink(path.c_str());
		if (!dir.empty())
			rmdir(dir.c_str());
	}
};

/* "Borrado el punto N" for N from `from` down to 0, each ended. */
std::string deletionsDownFrom(int from)
{
	std::string text;
	for (int n = from; n >= 0; n--)
		text += "Borrado el punto " + std::to_string(n) + "\n";
	return text;
}

} // namespace

/* Standard output a non-blocking pipe of one page.  The start-up report's
 * extension line alone is longer than that, so it meets a full pipe at its
 * first write.  Then two resizes, and a burst of deletions whose lines
 * (over 5000 bytes) are written while nobody reads: the program must wait
 * with a full pipe and go on once the pipe is drained late. */
TEST_F(ReliabilityStdoutLines, NonBlockingPipeDrainedLateGetsEveryLineWholeAndInOrder)
{
	/* The report as an ordinary pipe gets it, for comparison. */
	ASSERT_TRUE(startProgram(&program, &server, ENV)) << program.err;
	std::vector<std::string> plain = lines(program.out);
	stopProgram(&program);
	ASSERT_GE(plain.size(), 20u);
	plain.resize(20);

	ASSERT_TRUE(startProgram(&program, &server, ENV, {NONBLOCKING_STDOUT, "4096"}))
	        << "the report or the reshape line never came whole; stdout:\n"
	        << program.out << "\nstderr:\n"
	        << program.err;
	ASSERT_EQ(fcntl(program.outFd, F_GETPIPE_SZ), PIPE_BYTES);
	long flags = descriptorFlags(program.pid, 1);
	ASSERT_NE(flags, -1L);
	ASSERT_TRUE(flags & O_NONBLOCK) << "the program's standard output is blocking";
	std::vector<std::string> got = lines(program.out);
	ASSERT_GE(got.size(), 20u) << program.out;
	got.resize(20);
	ASSERT_NO_FATAL_FAILURE(expectStartupReportLayout(got));
	EXPECT_EQ(got, plain) << "the report differs from an ordinary pipe's";
	ASSERT_GT(got[3].size() + 1, static_cast<size_t>(PIPE_BYTES))
	        << "the extension line fits the pipe: the test would not fill it";

	ASSERT_TRUE(resizeWindow(&program, 400, 300)) << program.out;
	ASSERT_TRUE(resizeWindow(&program, 480, 360)) << program.out;

	const int count = 250;
	addGrid(count);
	size_t from = readOutput(&program).size();
	for (int i = 0; i < count; i++)
		tapKey(&program, XK_Delete);
	flushInput(&program);
	/* Nothing is read until the pipe is full, that is, until the next line
	 * (at most 21 bytes) no longer fits: the program is then waiting on it. */
	for (int waited = 0; unread(program.outFd) < PIPE_BYTES - 21 && waited < 20000;
	     waited += 10)
		sleepMs(10);
	ASSERT_GE(unread(program.outFd), PIPE_BYTES - 21) << "the lines never filled the pipe";
	sleepMs(200);
	ASSERT_TRUE(isRunning(&program)) << "the program ended on a full pipe";
	ASSERT_TRUE(waitForOutput(&program, "Borrado el punto 0\n", 20000, from))
	        << program.out.substr(from);
	EXPECT_EQ(program.out.substr(from), deletionsDownFrom(count - 1));
	EXPECT_GT(program.out.size() - from, static_cast<size_t>(PIPE_BYTES));
	model.points.clear();
	EXPECT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360)))
	        << "the window after the deletions";

	tapKey(&program, XK_Escape);
	ASSERT_TRUE(waitExit(&program)) << "ESC did not end it";
	EXPECT_TRUE(exitedWith(program, 0)) << childEnding(program);
}

/* The reader of standard output goes away: every line fails (EPIPE), the
 * program goes on.  A new reader of the same pipe (opened through /proc):
 * the next lines arrive, and only they. */
TEST_F(ReliabilityStdoutLines, AfterARunOfFailedLinesTheNextLineGetsThrough)
{
	ASSERT_TRUE(startProgram(&program, &server, ENV)) << program.err;
	addGrid(6);
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360))) << "six points";

	close(program.outFd);
	program.outFd = -1;
	for (int i = 0; i < 3; i++) {
		tapKey(&program, XK_Delete);
		modelDelete(&model);
	}
	ASSERT_TRUE(waitForPicture(&program, scenePicture(model, 480, 360)))
	        << "the three deletions with nobody reading";
	ASSERT_TRUE(isRunning(&program));

	std::string again = "/proc/" + std::to_string(program.pid) + "/fd/1";
	program.outFd = open(again.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
	ASSERT_GE(program.outFd, 0) << "cannot open the program's pipe again";
	size_t from = program.out.size();
	tapKey(&program, XK_Delete);
	int index = modelDelete(&model);
	ASSERT_TRUE(waitForOutput(&program, "\n", 5000, from)) << "no line after the failed ones";
	ASSERT_TRUE(resizeWindow(&program, 400, 300)) << program.out.substr(from);
	EXPECT_EQ(program.out.substr(from),
	          "Borrado el punto " + std::to_string(index) + "\nreshape 400x300\n");
	EXPECT_TRUE(waitForPicture(&program, scenePicture(model, 400, 300))) << "after the resize";
}

/* Standard output a Unix stream socket of the least send buffer, with a
 * send timeout, that nobody reads at first: the start-up report (over
 * 8000 bytes) blocks in a write.  The program is stopped and continued
 * there again and again: each time the blocked write fails with EINTR (or
 * returns what it had sent), which must be written on from where it
 * stopped.  Once the reader drains, the whole report must arrive, each
 * line whole, as an ordinary pipe gets it. */
TEST_F(ReliabilityStdoutLines, SocketWriteInterruptedByStopAndContinueLosesNoLine)
{
	ASSERT_TRUE(startProgram(&program, &server, ENV)) << program.err;
	const std::string plain = program.out;
	stopProgram(&program);
	ASSERT_EQ(lines(plain).size(), 20u) << plain;

	Listener listener;
	ASSERT_TRUE(listener.open()) << "cannot listen on a Unix socket";
	ChildPlan plan;
	/* A send timeout far beyond the test: the program stays inside the
	 * write (on EAGAIN it would wait in poll instead). */
	plan.argv = {SOCKET_STDOUT, listener.path, "1", "60000", programPath()};
	plan.env = {"DISPLAY=" + server.name};
	plan.env.insert(plan.env.end(), ENV.begin(), ENV.end());
	plan.out = STREAM_NULL;
	ASSERT_TRUE(startChild(&program, plan)) << childEnding(program);
	int reader = listener.accept(15000);
	ASSERT_GE(reader, 0) << "the program never connected; " << childEnding(program) << "\n"
	                     << program.err;

	/* Blocked: the bytes waiting for the reader stop growing, and the
	 * program sleeps. */
	int queued = -1;
	for (int still = 0, waited = 0; still < 300 && waited < 15000; waited += 10) {
		sleepMs(10);
		int now = unread(reader);
		still = now == queued && now > 0 && processState(program.pid) == 'S' ? still + 10
		                                                                     : 0;
		queued = now;
	}
	ASSERT_GT(queued, 0) << "nothing written; " << program.err;
	ASSERT_LT(static_cast<size_t>(queued), plain.size())
	        << "the whole report fitted the socket: no write blocked";

	for (int i = 0; i < 6; i++) {
		ASSERT_EQ(kill(program.pid, SIGSTOP), 0);
		ASSERT_TRUE(waitState(program.pid, 'T', true)) << "not stopped";
		ASSERT_EQ(kill(program.pid, SIGCONT), 0);
		ASSERT_TRUE(waitState(program.pid, 'T', false)) << "not continued";
		sleepMs(100); /* back in the write, blocked */
	}
	ASSERT_TRUE(isRunning(&program)) << childEnding(program) << "\n" << program.err;

	std::string got;
	for (long long deadline = monotonicMs() + 10000;
	     got.size() < plain.size() && monotonicMs() < deadline;) {
		struct pollfd p = {reader, POLLIN, 0};
		if (poll(&p, 1, 100) != 1)
			continue;
		char buffer[4096];
		ssize_t n = read(reader, buffer, sizeof buffer);
		if (n <= 0)
			break;
		got.append(buffer, static_cast<size_t>(n));
	}
	close(reader);
	EXPECT_EQ(got, plain) << got.size() << " of " << plain.size() << " bytes, "
	                      << lines(got).size() << " lines";
}
