/*
 * drawCircleThrough far past int: a distance beyond 2^31 - 1 draws the
 * circle of the largest int radius, not one whose radius wrapped round.
 * Such a walk takes about 1.5e9 passes, so these cases read only its first
 * vertices, through the recording stand-in for GL (fuzz/gl_record.h,
 * linked instead of libGL), which ends the drawing call once it has them.
 */
#include "gl_record.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <climits>

/* The first vertex drawCircleThrough sends: the top of the circle,
 * (cx, cy + r). */
static RecordedVertex firstVertex(int cx, int cy, int px, int py)
{
	glRecordReset();
	glRecordLimit = 1;
	try {
		drawCircleThrough(cx, cy, px, py);
	} catch (const GlRecordFull &) {}
	glRecordLimit = 0;
	EXPECT_EQ(glRecord.size(), 1u);
	RecordedVertex v = glRecord.empty() ? RecordedVertex{0, 0} : glRecord[0];
	glRecordReset();
	return v;
}

TEST(RasterThrough, DistancesPastTheLargestIntDrawItsRadius)
{
	const struct {
		const char *what;
		int cx, cy, px, py;
		RecordedVertex first;
	} cases[] = {
	        {"distance 2^31 sqrt 2", 0, 0, INT_MAX, INT_MAX, {0, INT_MAX}},
	        {"corner to corner", INT_MIN, INT_MIN, INT_MAX, INT_MAX, {INT_MIN, -1}},
	        {"the other diagonal", 0, 0, INT_MIN, INT_MAX, {0, INT_MAX}},
	        {"just past: the nearest is 2^31", 0, 0, INT_MAX, 65536, {0, INT_MAX}},
	        {"exactly the largest int", 0, 0, INT_MAX, 0, {0, INT_MAX}},
	        {"a hair past it, nearest to it", 0, 0, INT_MAX, 1, {0, INT_MAX}},
	        {"one below it", 1, 0, INT_MAX, 0, {1, INT_MAX - 1}},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(c.what);
		RecordedVertex v = firstVertex(c.cx, c.cy, c.px, c.py);
		EXPECT_EQ(v.x, c.first.x);
		EXPECT_EQ(v.y, c.first.y);
	}
}
