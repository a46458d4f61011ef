/*
 * lines.cpp: writeLine, the one writer of the program's console lines.  See
 * edit.h.
 */
#include "edit.h"

#include <cstdio>
#include <string>

void (*lineSink)(const char *text) = nullptr;

#if defined(_WIN32)

/* Through the C runtime, whose text mode ends each line in CR LF as Windows
 * programs do.  A write there blocks until it is done, so nothing is waited
 * for here; a failed one leaves the stream's error flag set, which would
 * make every later line fail too, so it is cleared. */
void writeLine(const char *text)
{
	if (lineSink) {
		lineSink(text);
		return;
	}
	std::fputs(text, stdout);
	std::fputc('\n', stdout);
	std::fflush(stdout);
	std::clearerr(stdout);
}

#else

#include <cerrno>
#include <poll.h>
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

#endif
