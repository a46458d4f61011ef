/* gl_record.cpp: see gl_record.h. */
#include "gl_record.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>

// The three GL calls share one open flag, tested before anything is changed, so a misordered call
// aborts with the record untouched.
std::vector<RecordedVertex> glRecord;
int glRecordPairs = 0;
std::size_t glRecordLimit = 0;
static bool inside = false;

void glRecordReset()
{
	glRecord.clear();
	glRecordPairs = 0;
	// A GlRecordFull throw skips glEnd and leaves the flag set; without this the next glBegin
	// would abort.
	inside = false;
}

bool glRecordInsidePair()
{
	return inside;
}

static void fault(const char *what)
{
	fprintf(stderr, "gl_record: %s\n", what);
	abort();
}

extern "C" {

void GLAPIENTRY glBegin(GLenum mode)
{
	if (inside)
		fault("glBegin inside glBegin ... glEnd");
	if (mode != GL_POINTS)
		fault("glBegin with a mode other than GL_POINTS");
	inside = true;
}

void GLAPIENTRY glVertex2i(GLint x, GLint y)
{
	if (!inside)
		fault("glVertex2i outside glBegin ... glEnd");
	// Tested before the append: with a limit of 3, the fourth vertex throws and three stay.
	if (glRecordLimit != 0 && glRecord.size() >= glRecordLimit)
		throw GlRecordFull();
	glRecord.push_back({x, y});
}

void GLAPIENTRY glEnd(void)
{
	if (!inside)
		fault("glEnd without glBegin");
	inside = false;
	glRecordPairs += 1;
}
}
