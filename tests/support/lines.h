/*
 * A program's output split into lines, for the tests that read what it
 * wrote.  Header only.
 */
#ifndef ORBELANZA_LINES_H
#define ORBELANZA_LINES_H

#include <string>
#include <vector>

/* The lines of text, each without its '\n'.  A last line that has no '\n'
 * is kept, marked by "<no end of line>" appended to it, so that a test
 * comparing it sees that the line was never ended. */
inline std::vector<std::string> lines(const std::string &text)
{
	std::vector<std::string> out;
	size_t start = 0;
	for (size_t nl; (nl = text.find('\n', start)) != std::string::npos; start = nl + 1)
		out.push_back(text.substr(start, nl - start));
	if (start < text.size())
		out.push_back(text.substr(start) + "<no end of line>");
	return out;
}

#endif
