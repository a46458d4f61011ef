/*
 * A check of the test support itself, not of the product: the two oracles
 * of reference_walk.h must agree, so that the tests which take the walk's
 * row from referenceBandRow where no walk could run (radii near 2^53) hold
 * the same walk as the ones that run referenceWalk.  No product code is
 * called; a fault here is a fault in what the tests compare against.
 */
#include "reference_walk.h"

#include <gtest/gtest.h>

/* In the first octant of every radius up to 1500, the walk's vertices with
 * y > x (one per column) sit at the band row of their column. */
TEST(ReferenceWalk, FollowsItsBandRow)
{
	for (long long r = 1; r <= 1500; r++) {
		long long wrong = 0, firstX = -1;
		referenceWalk(0, 0, r, [&](long long x, long long y) {
			if (x >= 0 && y > x && y != referenceBandRow(r, x) && wrong++ == 0)
				firstX = x;
		});
		ASSERT_EQ(wrong, 0) << "r " << r << ", first off its band row at x " << firstX;
	}
}
