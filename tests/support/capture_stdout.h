/*
 * What a piece of the program writes to standard output.  The program writes
 * all its lines through writeLine, straight to descriptor 1, so pointing
 * descriptor 1 at a temporary file for the duration of one call sees every
 * byte of it.
 */
#ifndef ORBELANZA_CAPTURE_STDOUT_H
#define ORBELANZA_CAPTURE_STDOUT_H

#include <cstdio>
#include <functional>
#include <string>

#include <unistd.h>

/* Runs f with descriptor 1 writing into a temporary file and returns what
 * the file got.  Descriptor 1 is back in place when this returns, also when f
 * ends early through a failed ASSERT (which only returns from f).  The
 * harness's own stdout stream is flushed first and not during f, so its
 * buffered text still goes to the real descriptor 1. */
inline std::string captureStdout(const std::function<void()> &f)
{
	std::fflush(stdout);
	FILE *sink = std::tmpfile();
	int saved = dup(1);
	if (!sink || saved < 0 || dup2(fileno(sink), 1) < 0) {
		if (sink)
			std::fclose(sink);
		if (saved >= 0)
			close(saved);
		return "captureStdout: could not redirect descriptor 1";
	}
	f();
	dup2(saved, 1);
	close(saved);
	std::string text;
	std::rewind(sink);
	char buf[4096];
	size_t got;
	while ((got = std::fread(buf, 1, sizeof buf, sink)) > 0)
		text.append(buf, got);
	std::fclose(sink);
	return text;
}

#endif
