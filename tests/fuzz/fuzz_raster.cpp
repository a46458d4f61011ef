/*
 * Fuzz target for the circle walks (libFuzzer).  Links raster.cpp against
 * gl_record.cpp, which records glBegin / glVertex2i / glEnd instead of
 * drawing, so it needs no display.
 *
 * Every input picks one entry point and its arguments, any ints, floats or
 * 64-bit values.  Always: the call ends, with exactly one begin/end pair, and
 * without undefined behaviour (built with -fsanitize=undefined).  Checked:
 *   - drawCircle equals the plain reference walk, where that is affordable
 *     (|r| up to 10^5: it costs about 0.71 |r| passes);
 *   - drawCircleClipped, for every radius up to the 2^53 limit, equals the
 *     walk's vertices inside the rectangle as the band oracle below forms
 *     them, at a cost of O(W + H) whatever the radius; where the full walk
 *     is affordable, also drawCircle's record filtered (where drawCircle is
 *     exact: cx +- r, cy +- r in 32 bits) and the filtered reference walk;
 *     never more than 4 W + 4 H + 4 vertices;
 *   - drawCircleThrough, for any int arguments (differences up to 2^32 - 1),
 *     picks the integer nearest to the exact distance, capped at 2^31 - 1,
 *     read from its walk's first vertex; the whole walk where affordable;
 *   - drawCircleR / F / ThroughF equal drawCircle of the centre and radius
 *     formed by an independent reference of the rounding and root.
 */
#include "gl_record.h"
#include "raster.h"
#include "reference_round.h"
#include "reference_walk.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

typedef std::vector<RecordedVertex> Record;

typedef __int128 i128;

static const long long FULL_WALK_LIMIT = 100000;
static const long long CLIP_LIMIT = 1LL << 53;

static void check(bool ok, const char *what)
{
	if (!ok) {
		fprintf(stderr, "fuzz_raster: %s\n", what);
		abort();
	}
}

/* Run draw, check it made exactly one pair, return what it sent. */
template <class F> static Record record(F draw)
{
	glRecordReset();
	draw();
	check(glRecordPairs == 1 && !glRecordInsidePair(),
	      "not exactly one glBegin ... glEnd pair");
	return glRecord;
}

/* The first count vertices draw sends (fewer if it sends fewer), without
 * running the rest of it. */
template <class F> static Record firstVertices(F draw, std::size_t count)
{
	glRecordReset();
	glRecordLimit = count;
	try {
		draw();
	} catch (const GlRecordFull &) {}
	glRecordLimit = 0;
	return glRecord;
}

/* ---- independent references ------------------------------------------- */

/* The integer nearest to sqrt(n) for 0 <= n < 2^100, from the exact band
 * (2k - 1)^2 < 4n < (2k + 1)^2 (no tie: 4n is even, the bounds odd). */
static long long refRoot(i128 n)
{
	if (n <= 0)
		return 0;
	long long k = std::llround(std::sqrt(static_cast<long double>(n)));
	auto odd2 = [](long long j) { return static_cast<i128>(2 * j + 1) * (2 * j + 1); };
	while (k > 0 && odd2(k - 1) >= 4 * n)
		k--;
	while (odd2(k) <= 4 * n)
		k++;
	return k;
}

/* The reference walk, filtered to the rectangle. */
static Record refWalk(long long cx, long long cy, long long r, long long left, long long bottom,
                      long long right, long long top)
{
	Record out;
	referenceWalk(cx, cy, r, [&](long long x, long long y) {
		if (x >= left && x <= right && y >= bottom && y <= top)
			out.push_back({static_cast<int>(x), static_cast<int>(y)});
	});
	return out;
}

static Record filtered(const Record &all, int left, int bottom, int right, int top)
{
	Record out;
	for (const RecordedVertex &v : all)
		if (v.x >= left && v.x <= right && v.y >= bottom && v.y <= top)
			out.push_back(v);
	return out;
}

static long long absll(long long v)
{
	return v < 0 ? -v : v;
}

/* ---- the band oracle ---------------------------------------------------- */

/* The walk at any radius without walking it.  What a walk of radius r > 0
 * sends is fixed by two integer facts about the midpoint recurrence:
 *
 *   - at the top of pass x, its row is the one integer y >= 0 with
 *     y(y - 1) < r^2 - x^2 <= y(y + 1) (d < 0 keeps exactly that y at x + 1,
 *     d >= 0 makes it y - 1), and the pass runs while that row is above x;
 *   - the closing group sits at the first x whose row is not above x, with
 *     the row the last pass left: lowered when that pass's decision value
 *     (x + 1)^2 + y^2 - y - r^2 was 0 or more.
 *
 * Pass x sends (cx +- x, cy +- row) and (cx +- row, cy +- x): only passes
 * with x in one of four ranges given by the rectangle's columns and rows can
 * reach it, together of length at most 2 W + 2 H.  Those passes are formed
 * one by one from the band, searched in exact 128-bit arithmetic, and the
 * closing group from its decision value: nothing of the clipped walk's own
 * intervals or square roots.  Exact while |cx|, |cy|, r <= 2^53. */

/* The row of pass x, 0 <= x <= r, is referenceBandRow (reference_walk.h). */

/* The number of passes: the first x whose row is not above x (pass 0's row
 * is r > 0; at x = r the row is 0), by bisection, as rows fall while x
 * grows. */
static long long bandPasses(long long r)
{
	long long runs = 0, stops = r;
	while (stops - runs > 1) {
		long long mid = runs + (stops - runs) / 2;
		if (referenceBandRow(r, mid) > mid)
			runs = mid;
		else
			stops = mid;
	}
	return stops;
}

static Record bandWalk(long long cx, long long cy, long long r, int left, int bottom, int right,
                       int top)
{
	if (r <= 0) /* the centre, or the closing group alone: no passes */
		return refWalk(cx, cy, r, left, bottom, right, top);
	Record out;
	auto put = [&](long long x, long long y) {
		if (x >= left && x <= right && y >= bottom && y <= top)
			out.push_back({static_cast<int>(x), static_cast<int>(y)});
	};
	const long long k = bandPasses(r);
	/* pass offsets x that put a column (first group) or a row (second
	 * group) of the pass inside the rectangle */
	std::vector<std::pair<long long, long long>> ranges = {
	        {left - cx, right - cx},
	        {cx - right, cx - left},
	        {bottom - cy, top - cy},
	        {cy - top, cy - bottom},
	};
	for (auto &range : ranges) {
		range.first = std::max(range.first, 0LL);
		range.second = std::min(range.second, k - 1);
	}
	std::sort(ranges.begin(), ranges.end());
	long long next = 0; /* first pass not yet formed */
	for (const auto &range : ranges) {
		long long x = std::max(range.first, next);
		if (x > range.second)
			continue;
		/* the band searched afresh at the start of a range, then followed
		 * down: rows only fall as x grows */
		long long y = referenceBandRow(r, x);
		for (; x <= range.second; x++) {
			const i128 v = static_cast<i128>(r) * r - static_cast<i128>(x) * x;
			while (y > 0 && static_cast<i128>(y) * (y - 1) >= v)
				y--;
			put(cx + x, cy + y);
			put(cx + x, cy - y);
			put(cx - x, cy + y);
			put(cx - x, cy - y);
			put(cx + y, cy + x);
			put(cx + y, cy - x);
			put(cx - y, cy + x);
			put(cx - y, cy - x);
			next = x + 1;
		}
	}
	long long y = referenceBandRow(r, k - 1);
	i128 d = static_cast<i128>(k) * k + static_cast<i128>(y) * y - y - static_cast<i128>(r) * r;
	if (d >= 0)
		y -= 1;
	put(cx + k, cy + y);
	put(cx + k, cy - y);
	put(cx - k, cy + y);
	put(cx - k, cy - y);
	return out;
}

/* A walkable radius, its magnitude spread evenly over the bit lengths up to
 * 13, and for one byte value in 256 over those up to that of
 * FULL_WALK_LIMIT: most runs are short, and the long ones (a full walk of
 * 10^5 costs as much as a thousand short ones) still come.  The byte is
 * neither 0 nor 0xff, which mutations and exhausted inputs favour. */
static long long walkableRadius(FuzzedDataProvider &in)
{
	int bits = in.ConsumeIntegralInRange<int>(0, 12);
	if (in.ConsumeIntegral<uint8_t>() == 0x5a)
		bits = in.ConsumeIntegralInRange<int>(13, 16);
	long long r = in.ConsumeIntegralInRange<long long>(0, (1LL << bits) | ((1LL << bits) - 1));
	if (r > FULL_WALK_LIMIT)
		r = FULL_WALK_LIMIT;
	return in.ConsumeBool() ? -r : r;
}

/* ---- the cases ---------------------------------------------------------- */

/* drawCircle with any int centre and a walkable radius; its clipped form
 * against its own record, where the walk is exact in 32 bits. */
static void fuzzDrawCircle(FuzzedDataProvider &in)
{
	int cx = in.ConsumeIntegral<int>(), cy = in.ConsumeIntegral<int>();
	int r = static_cast<int>(walkableRadius(in));
	if (in.ConsumeBool())
		r = in.ConsumeBool() ? INT32_MIN : -in.ConsumeIntegralInRange<int>(0, INT32_MAX);
	int left = in.ConsumeIntegral<int>(), bottom = in.ConsumeIntegral<int>();
	int right = in.ConsumeIntegral<int>(), top = in.ConsumeIntegral<int>();
	if (in.ConsumeBool()) {
		/* a rectangle near the circle, so that something is inside */
		left = static_cast<int>((static_cast<long long>(cx) +
		                         in.ConsumeIntegralInRange<int>(-2 * FULL_WALK_LIMIT,
		                                                        2 * FULL_WALK_LIMIT)) &
		                        0x3fffffff) -
		       0x1fffffff;
		bottom = in.ConsumeIntegralInRange<int>(-(1 << 30), 1 << 30);
		right = left + in.ConsumeIntegralInRange<int>(0, 5000);
		top = bottom + in.ConsumeIntegralInRange<int>(0, 5000);
	}
	Record all = record([&] { drawCircle(cx, cy, r); });
	long long ar = absll(r);
	size_t expectCount = 4;
	if (r == 0)
		expectCount = 1;
	else if (r > 0)
		expectCount = (all.size() - 4) / 8 * 8 + 4;
	check(all.size() == expectCount, "drawCircle sent a count other than 1, 4 or 8K + 4");
	bool exact = static_cast<long long>(cx) - ar >= INT32_MIN &&
	             static_cast<long long>(cx) + ar <= INT32_MAX &&
	             static_cast<long long>(cy) - ar >= INT32_MIN &&
	             static_cast<long long>(cy) + ar <= INT32_MAX;
	if (!exact)
		return;
	if (r > 0)
		check(all == refWalk(cx, cy, r, INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX),
		      "drawCircle differs from the reference walk");
	Record clipped = record([&] { drawCircleClipped(cx, cy, r, {left, bottom, right, top}); });
	Record want = filtered(all, left, bottom, right, top);
	check(clipped == want, "drawCircleClipped differs from drawCircle filtered");
	check(bandWalk(cx, cy, r, left, bottom, right, top) == want,
	      "the band oracle differs from drawCircle filtered");
}

/* drawCircleClipped with 64-bit arguments: exact against the band oracle
 * at every radius and against the reference walk where that is affordable,
 * bounded and inside the rectangle always. */
static void fuzzClipped(FuzzedDataProvider &in)
{
	long long cx, cy, r;
	long long nearX = 0, nearY = 0; /* a point the circle passes close to */
	int mode = in.ConsumeIntegralInRange<int>(0, 2);
	if (mode == 0) { /* anything, the guards included */
		cx = in.ConsumeIntegral<long long>();
		cy = in.ConsumeIntegral<long long>();
		r = in.ConsumeIntegral<long long>();
	} else {
		r = mode == 1 ? walkableRadius(in)
		              : in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
		/* centre placed so that the point at angle a of the circle lies
		 * within a unit or two of (nearX, nearY) */
		double a = in.ConsumeFloatingPointInRange<double>(0, 6.283185307179586);
		nearX = in.ConsumeIntegralInRange<long long>(-5000, 5000);
		nearY = in.ConsumeIntegralInRange<long long>(-5000, 5000);
		cx = nearX - std::llround(static_cast<double>(r) * std::cos(a));
		cy = nearY - std::llround(static_cast<double>(r) * std::sin(a));
		if (in.ConsumeBool()) {
			cx = in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
			cy = in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
		}
	}
	/* rectangles up to 4096 a side (the output is bounded by them), mostly
	 * around that point, or the whole int plane when the radius is
	 * walkable */
	int width = in.ConsumeIntegralInRange<int>(-2, 4096);
	int height = in.ConsumeIntegralInRange<int>(-2, 4096);
	int left, bottom;
	if (in.ConsumeBool()) {
		left = static_cast<int>(nearX) - in.ConsumeIntegralInRange<int>(0, 4096);
		bottom = static_cast<int>(nearY) - in.ConsumeIntegralInRange<int>(0, 4096);
	} else {
		left = in.ConsumeIntegralInRange<int>(-(1 << 20), 1 << 20);
		bottom = in.ConsumeIntegralInRange<int>(-(1 << 20), 1 << 20);
	}
	int right = left + width, top = bottom + height;
	bool walkable = r >= -FULL_WALK_LIMIT && r <= FULL_WALK_LIMIT;
	if (walkable && in.ConsumeBool()) {
		left = bottom = INT32_MIN;
		right = top = INT32_MAX;
	}
	Record got = record([&] { drawCircleClipped(cx, cy, r, {left, bottom, right, top}); });
	bool inLimits = cx >= -CLIP_LIMIT && cx <= CLIP_LIMIT && cy >= -CLIP_LIMIT &&
	                cy <= CLIP_LIMIT && r >= -CLIP_LIMIT && r <= CLIP_LIMIT;
	if (!inLimits || left > right || bottom > top) {
		check(got.empty(), "drawCircleClipped sent vertices beyond its limits");
		return;
	}
	for (const RecordedVertex &v : got)
		check(v.x >= left && v.x <= right && v.y >= bottom && v.y <= top,
		      "drawCircleClipped sent a vertex outside the rectangle");
	long long w = static_cast<long long>(right) - left + 1,
	          h = static_cast<long long>(top) - bottom + 1;
	check(static_cast<long long>(got.size()) <= 4 * w + 4 * h + 4,
	      "drawCircleClipped sent more than 4 W + 4 H + 4 vertices");
	check(got == bandWalk(cx, cy, r, left, bottom, right, top),
	      "drawCircleClipped differs from the band oracle");
	if (walkable)
		check(got == refWalk(cx, cy, r, left, bottom, right, top),
		      "drawCircleClipped differs from the reference walk");
}

/* drawCircleThrough with any int arguments.  Its radius is read from the
 * first vertex of its walk, (cx, cy + r) in 32 bits, so that differences of
 * any size are checked, even those whose walk (radius near 2^31) could never
 * run here; the whole walk only where it is affordable. */
static void fuzzThrough(FuzzedDataProvider &in)
{
	int cx = in.ConsumeIntegral<int>(), cy = in.ConsumeIntegral<int>();
	int px = in.ConsumeIntegral<int>(), py = in.ConsumeIntegral<int>();
	int mode = in.ConsumeIntegralInRange<int>(0, 2);
	if (mode == 0) {
		/* a walkable distance, near the ends of the int range too */
		px = static_cast<int>(std::max<long long>(
		        INT32_MIN,
		        std::min<long long>(INT32_MAX, static_cast<long long>(cx) +
		                                               walkableRadius(in) * 7 / 10)));
		py = static_cast<int>(std::max<long long>(
		        INT32_MIN,
		        std::min<long long>(INT32_MAX, static_cast<long long>(cy) +
		                                               walkableRadius(in) * 7 / 10)));
	} else if (mode == 1) {
		/* the ends of the range: differences up to 2^32 - 1, whose
		 * squares sum beyond 2^64 */
		const int ends[] = {INT32_MIN, INT32_MIN + 1, -46341, -1, 0, 1, 46341, INT32_MAX};
		cx = ends[in.ConsumeIntegralInRange<int>(0, 7)];
		cy = ends[in.ConsumeIntegralInRange<int>(0, 7)];
		px = ends[in.ConsumeIntegralInRange<int>(0, 7)];
		py = ends[in.ConsumeIntegralInRange<int>(0, 7)];
	}
	long long dx = static_cast<long long>(px) - cx, dy = static_cast<long long>(py) - cy;
	long long want = std::min<long long>(
	        INT32_MAX, refRoot(static_cast<i128>(dx) * dx + static_cast<i128>(dy) * dy));
	Record head = firstVertices([&] { drawCircleThrough(cx, cy, px, py); }, 1);
	check(head.size() == 1 && head[0].x == cx, "drawCircleThrough did not start at (cx, _)");
	/* the radius is in [0, 2^31), so the 32-bit difference gives it back */
	long long got = static_cast<uint32_t>(head[0].y) - static_cast<uint32_t>(cy);
	check(got == want, "drawCircleThrough's radius is not the nearest to the distance");
	if (want > FULL_WALK_LIMIT)
		return;
	Record all = record([&] { drawCircleThrough(cx, cy, px, py); });
	check(all == record([&] { drawCircle(cx, cy, static_cast<int>(want)); }),
	      "drawCircleThrough differs from drawCircle with the nearest radius");
}

static void fuzzFloats(FuzzedDataProvider &in)
{
	int which = in.ConsumeIntegralInRange<int>(0, 2);
	float a = in.ConsumeFloatingPoint<float>(), b = in.ConsumeFloatingPoint<float>();
	float c = in.ConsumeFloatingPoint<float>(), d = in.ConsumeFloatingPoint<float>();
	if (in.ConsumeBool()) { /* mostly modest values, with fractions */
		a = static_cast<float>(walkableRadius(in)) / 4.0f;
		b = static_cast<float>(walkableRadius(in)) / 4.0f;
		c = static_cast<float>(walkableRadius(in)) / 4.0f;
		d = static_cast<float>(walkableRadius(in)) / 4.0f;
	}
	int cx, cy;
	long long r;
	if (which == 0) { /* drawCircleR(int, int, float) */
		cx = in.ConsumeIntegral<int>();
		cy = in.ConsumeIntegral<int>();
		r = referenceRound(static_cast<double>(c));
	} else if (which == 1) { /* drawCircleF */
		cx = referenceRound(static_cast<double>(a));
		cy = referenceRound(static_cast<double>(b));
		r = referenceRound(static_cast<double>(c));
	} else { /* drawCircleThroughF: differences, squares and sum in float */
		cx = referenceRound(static_cast<double>(a));
		cy = referenceRound(static_cast<double>(b));
		float ex = c - a, ey = d - b;
		float sum = ex * ex + ey * ey;
		int n = referenceRound(static_cast<double>(sum));
		r = refRoot(n);
	}
	if (absll(r) > FULL_WALK_LIMIT) {
		if (r > 0)
			return;     /* too long a walk to run */
		r = r < 0 ? -1 : r; /* any negative radius sends the closing group */
		if (which == 2)
			return;
	}
	Record got;
	if (which == 0)
		got = record([&] { drawCircleR(cx, cy, c); });
	else if (which == 1)
		got = record([&] { drawCircleF(a, b, c); });
	else
		got = record([&] { drawCircleThroughF(a, b, c, d); });
	if (which != 2 && r < 0) {
		/* the closing group at distance |roundToInt(c)| */
		int rr = referenceRound(static_cast<double>(c));
		check(got == record([&] { drawCircle(cx, cy, rr); }),
		      "float entry differs for negative r");
		return;
	}
	check(got == record([&] { drawCircle(cx, cy, static_cast<int>(r)); }),
	      "float entry point differs from drawCircle of the reference rounding");
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzedDataProvider in(data, size);
	switch (in.ConsumeIntegralInRange<int>(0, 3)) {
	case 0: fuzzDrawCircle(in); break;
	case 1: fuzzClipped(in); break;
	case 2: fuzzThrough(in); break;
	default: fuzzFloats(in); break;
	}
	return 0;
}
