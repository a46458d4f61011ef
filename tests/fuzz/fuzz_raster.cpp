/*
 * Fuzz target for the circle walks (libFuzzer).  Links raster.cpp against
 * gl_record.cpp, which records glBegin / glVertex2i / glEnd instead of
 * drawing, so it needs no display.
 *
 * Every input picks one entry point and its arguments, any ints, floats or
 * 64-bit values.  Always: the call ends, with exactly one begin/end pair, and
 * without undefined behaviour (built with -fsanitize=undefined).  Where the
 * full walk is affordable (|r| up to 10^5, since it costs about 0.71 |r|
 * passes), the results are checked:
 *   - drawCircleClipped equals drawCircle's record filtered to the rectangle
 *     wherever drawCircle is exact (cx +- r, cy +- r in 32 bits), and an
 *     independent 64-bit walk elsewhere (centres up to 2^53);
 *   - for larger radii, everything it sends lies in the rectangle, and no more
 *     than 4 W + 4 H + 4 vertices;
 *   - drawCircleR / F / Through / ThroughF equal drawCircle of the centre and
 *     radius formed by an independent reference of the rounding and root.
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
#include <vector>

typedef std::vector<RecordedVertex> Record;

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

/* ---- independent references ------------------------------------------- */

/* The integer nearest to sqrt(n) for n >= 0 below 2^62, from the exact
 * band (2k - 1)^2 < 4n < (2k + 1)^2. */
static long long refRoot(long long n)
{
	if (n <= 0)
		return 0;
	long long k = std::llround(std::sqrt(static_cast<long double>(n)));
	while ((2 * k - 1) * (2 * k - 1) >= 4 * n)
		k--;
	while ((2 * k + 1) * (2 * k + 1) <= 4 * n)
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

/* A walkable radius, its magnitude spread evenly over the bit lengths up to
 * that of FULL_WALK_LIMIT, so that most runs are short and the long ones
 * still come. */
static long long walkableRadius(FuzzedDataProvider &in)
{
	int bits = in.ConsumeIntegralInRange<int>(0, 16);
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
	Record clipped = record([&] { drawCircleClipped(cx, cy, r, left, bottom, right, top); });
	check(clipped == filtered(all, left, bottom, right, top),
	      "drawCircleClipped differs from drawCircle filtered");
}

/* drawCircleClipped with 64-bit arguments: exact against the reference
 * walk where that is affordable, bounded and inside the rectangle always. */
static void fuzzClipped(FuzzedDataProvider &in)
{
	long long cx, cy, r;
	int mode = in.ConsumeIntegralInRange<int>(0, 2);
	if (mode == 0) { /* anything, the guards included */
		cx = in.ConsumeIntegral<long long>();
		cy = in.ConsumeIntegral<long long>();
		r = in.ConsumeIntegral<long long>();
	} else {
		r = mode == 1 ? walkableRadius(in)
		              : in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
		/* centre placed so that the circle passes near the origin */
		double a = in.ConsumeFloatingPointInRange<double>(0, 6.283185307179586);
		long long jitter = in.ConsumeIntegralInRange<long long>(-5000, 5000);
		cx = -std::llround(static_cast<double>(r) * std::cos(a)) + jitter;
		cy = -std::llround(static_cast<double>(r) * std::sin(a)) +
		     in.ConsumeIntegralInRange<long long>(-5000, 5000);
		if (in.ConsumeBool()) {
			cx = in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
			cy = in.ConsumeIntegralInRange<long long>(-CLIP_LIMIT, CLIP_LIMIT);
		}
	}
	/* rectangles up to 4096 a side (the output is bounded by them), or the
	 * whole int plane when the radius is walkable */
	int left = in.ConsumeIntegralInRange<int>(-(1 << 20), 1 << 20);
	int bottom = in.ConsumeIntegralInRange<int>(-(1 << 20), 1 << 20);
	int right = left + in.ConsumeIntegralInRange<int>(-2, 4096);
	int top = bottom + in.ConsumeIntegralInRange<int>(-2, 4096);
	bool walkable = r >= -FULL_WALK_LIMIT && r <= FULL_WALK_LIMIT;
	if (walkable && in.ConsumeBool()) {
		left = bottom = INT32_MIN;
		right = top = INT32_MAX;
	}
	Record got = record([&] { drawCircleClipped(cx, cy, r, left, bottom, right, top); });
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
	if (walkable)
		check(got == refWalk(cx, cy, r, left, bottom, right, top),
		      "drawCircleClipped differs from the reference walk");
}

static void fuzzThrough(FuzzedDataProvider &in)
{
	int cx = in.ConsumeIntegral<int>(), cy = in.ConsumeIntegral<int>();
	int px = in.ConsumeIntegral<int>(), py = in.ConsumeIntegral<int>();
	if (in.ConsumeBool()) {
		/* a walkable distance, near the ends of the int range too */
		px = static_cast<int>(std::max<long long>(
		        INT32_MIN,
		        std::min<long long>(INT32_MAX, static_cast<long long>(cx) +
		                                               walkableRadius(in) * 7 / 10)));
		py = static_cast<int>(std::max<long long>(
		        INT32_MIN,
		        std::min<long long>(INT32_MAX, static_cast<long long>(cy) +
		                                               walkableRadius(in) * 7 / 10)));
	}
	long long dx = static_cast<long long>(px) - cx, dy = static_cast<long long>(py) - cy;
	/* Beyond the walkable radius the walk would take too long to check;
	 * 2^62 bounds dx^2 + dy^2 here only while |dx|, |dy| < 2^30. */
	if (absll(dx) > FULL_WALK_LIMIT + 1 || absll(dy) > FULL_WALK_LIMIT + 1)
		return;
	long long want = refRoot(dx * dx + dy * dy);
	if (want > FULL_WALK_LIMIT)
		return;
	Record got = record([&] { drawCircleThrough(cx, cy, px, py); });
	check(got == record([&] { drawCircle(cx, cy, static_cast<int>(want)); }),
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
		r = refRound(static_cast<double>(c));
	} else if (which == 1) { /* drawCircleF */
		cx = refRound(static_cast<double>(a));
		cy = refRound(static_cast<double>(b));
		r = refRound(static_cast<double>(c));
	} else { /* drawCircleThroughF: differences, squares and sum in float */
		cx = refRound(static_cast<double>(a));
		cy = refRound(static_cast<double>(b));
		float ex = c - a, ey = d - b;
		float sum = ex * ex + ey * ey;
		int n = refRound(static_cast<double>(sum));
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
		int rr = refRound(static_cast<double>(c));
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
