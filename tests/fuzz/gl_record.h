/*
 * gl_record: a recording stand-in for the three GL calls the rasterizer
 * makes (glBegin, glVertex2i, glEnd), for the fuzz targets only, which run
 * without a display.  Linked instead of libGL; the unit tests use real GL.
 *
 * Every glVertex2i between glBegin and glEnd is appended to glRecord.
 * A vertex outside a begin/end pair, a nested glBegin or a glEnd without
 * glBegin aborts, as does a glBegin with any mode but GL_POINTS: those are
 * faults of the caller that real GL would only flag as an error.
 */
#ifndef ORBELANZA_GL_RECORD_H
#define ORBELANZA_GL_RECORD_H

#include <cstddef>
#include <vector>

struct RecordedVertex {
	int x, y;
	bool operator==(const RecordedVertex &o) const
	{
		return x == o.x && y == o.y;
	}
};

extern std::vector<RecordedVertex> glRecord;
extern int glRecordPairs; /* completed glBegin ... glEnd pairs */

/* When not 0, the glVertex2i that would record one vertex more than this
 * throws GlRecordFull instead, which ends the drawing call there: the start
 * of a walk far too long to run (a radius near 2^31) can still be read.  The
 * record then holds no completed pair.  glRecordReset leaves it as it is. */
extern std::size_t glRecordLimit;
struct GlRecordFull {};

/* Forget what was recorded (vertices and pair count). */
void glRecordReset();
/* True while a glBegin is open. */
bool glRecordInsidePair();

#endif
