/*
 * lines_posix.cpp: writeLine straight to descriptor 1, on POSIX systems and
 * in a web page (whose descriptor 1 is the page's output).  See platform.h.
 */
#include "platform.h"

#include <cerrno>
#include <poll.h>
#include <string>
#include <unistd.h>

/* Blocks until descriptor fd takes data again, as a blocking write would.
 * False only if poll itself fails.  A hang-up or an error on fd counts as
 * ready: the write that follows then fails for good. */
static bool waitWritable(int fd)
{
	struct pollfd p = {fd, POLLOUT, 0};
	for (;;) {
		if (poll(&p, 1, -1) > 0)
			return true;
		if (errno != EINTR)
			return false;
	}
}

/* platform.h says what it is for. */
void (*lineSink)(const char *text) = nullptr;

/* Straight to descriptor 1, not through a stdio stream: a stream that met
 * one failed write keeps failing, and on EAGAIN it drops what it had not
 * written, which would cut a line.  The line and its newline go in one
 * write where the descriptor takes it (so a line of at most PIPE_BUF bytes
 * reaches a pipe whole); what a descriptor refuses for now (a full
 * non-blocking pipe) is waited for, what fails for good is lost. */
void writeLine(const char *text)
{
	if (lineSink) {
		lineSink(text);
		return;
	}
	std::string line = text;
	line += '\n';
	const char *rest = line.data();
	size_t left = line.size();
	while (left > 0) {
		ssize_t n = write(STDOUT_FILENO, rest, left);
		if (n > 0) {
			rest += n;
			left -= static_cast<size_t>(n);
			continue;
		}
		if (n < 0 && errno == EINTR)
			continue;
		if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) &&
		    waitWritable(STDOUT_FILENO))
			continue;
		return; /* failed for good (closed pipe, full disk): the rest is lost */
	}
}
