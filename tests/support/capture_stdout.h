/*
 * What a piece of the program writes to std::cout.  The program writes all
 * its diagnostics there (lines ended by std::endl), so swapping the stream's
 * buffer for the duration of one call sees every byte of it.
 */
#ifndef ORBELANZA_CAPTURE_STDOUT_H
#define ORBELANZA_CAPTURE_STDOUT_H

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

/* Runs f with std::cout writing into a string and returns that string.  The
 * stream's own buffer is back in place when this returns, also when f ends
 * early through a failed ASSERT (which only returns from f). */
inline std::string captureStdout(const std::function<void()> &f)
{
	std::ostringstream out;
	std::streambuf *old = std::cout.rdbuf(out.rdbuf());
	f();
	std::cout.rdbuf(old);
	return out.str();
}

#endif
