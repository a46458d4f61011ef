/*
 * raster.cpp: the midpoint circle walk and its helpers.  See raster.h for
 * the contract.  The walk keeps its values in 64 bits so that no argument can
 * overflow it; inside the documented range the values are the same ones
 * 32-bit arithmetic would hold, so the sequence is unchanged.
 */
#include "raster.h"

#if defined(__APPLE__)
#include <OpenGL/gl.h>
#else
#if defined(_WIN32)
#include <windows.h> /* Windows' <GL/gl.h> needs its APIENTRY and WINGDIAPI */
#endif
#include <GL/gl.h>
#endif

#include <cmath>
#include <cstdint>

/* ---- small helpers ---------------------------------------------------- */

/* Low 32 bits of v as a two's-complement int, without relying on the
 * implementation-defined narrowing conversion. */
static int wrap32(int64_t v)
{
	uint32_t u = static_cast<uint32_t>(static_cast<uint64_t>(v));
	if (u <= 0x7fffffffu)
		return static_cast<int>(u);
	return static_cast<int>(u - 0x80000000u) - 0x7fffffff - 1;
}

static void vertex(int64_t x, int64_t y)
{
	glVertex2i(wrap32(x), wrap32(y));
}

/* Four vertices (cx + a, cy + b), (cx + a, cy - b), (cx - a, cy + b),
 * (cx - a, cy - b), in that order: a group of the walk. */
static void group(int64_t cx, int64_t cy, int64_t a, int64_t b)
{
	vertex(cx + a, cy + b);
	vertex(cx + a, cy - b);
	vertex(cx - a, cy + b);
	vertex(cx - a, cy - b);
}

/* ---- the walk --------------------------------------------------------- */

/* One pass's move: east while the midpoint lies inside the circle (d < 0),
 * else south-east; d, dE and dSE follow by their second differences. */
static void step(int64_t &d, int64_t &dE, int64_t &dSE, int64_t &y)
{
	if (d < 0) {
		d += dE;
		dE += 2;
		dSE += 2;
	} else {
		d += dSE;
		dE += 2;
		dSE += 4;
		y -= 1;
	}
}

void drawCircle(int cx, int cy, int r)
{
	glBegin(GL_POINTS);
	if (r == 0) {
		glVertex2i(cx, cy);
		glEnd();
		return;
	}
	int64_t x = 0, y = r;
	int64_t d = 1 - y, dE = 3, dSE = 5 - 2 * y;
	while (y > x) {
		group(cx, cy, x, y);
		group(cx, cy, y, x);
		step(d, dE, dSE, y);
		x += 1;
	}
	group(cx, cy, x, y);
	glEnd();
}

void drawCircleR(int cx, int cy, float r)
{
	drawCircle(cx, cy, roundToInt(r));
}

void drawCircleF(float cx, float cy, float r)
{
	drawCircle(roundToInt(cx), roundToInt(cy), roundToInt(r));
}

/* floor(sqrt(n)) for any n below 2^66, exactly: a long double first guess
 * (64-bit mantissa, so within one or two of the root), then corrected. */
static uint64_t isqrtFloorWide(unsigned __int128 n)
{
	uint64_t s = static_cast<uint64_t>(std::sqrt(static_cast<long double>(n)));
	while (static_cast<unsigned __int128>(s) * s > n)
		s -= 1;
	while (static_cast<unsigned __int128>(s + 1) * (s + 1) <= n)
		s += 1;
	return s;
}

void drawCircleThrough(int cx, int cy, int px, int py)
{
	int64_t dx = static_cast<int64_t>(px) - cx;
	int64_t dy = static_cast<int64_t>(py) - cy;
	/* Each difference lies within +-(2^32 - 1), so a square can reach
	 * 2^64 - 2^33 + 1, beyond int64_t, and the sum of two needs 65 bits:
	 * the squared distance is formed in 128 bits, as magnitudes. */
	uint64_t ax = dx < 0 ? -static_cast<uint64_t>(dx) : static_cast<uint64_t>(dx);
	uint64_t ay = dy < 0 ? -static_cast<uint64_t>(dy) : static_cast<uint64_t>(dy);
	unsigned __int128 n =
	        static_cast<unsigned __int128>(ax) * ax + static_cast<unsigned __int128>(ay) * ay;
	if (n <= INT32_MAX) {
		/* Then both differences are at most 46340 and the int arithmetic
		 * holds: the documented path. */
		int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
		drawCircle(cx, cy, isqrtRound(sqr(ix) + sqr(iy)));
		return;
	}
	/* Too far for int arithmetic: the nearest integer to the exact
	 * distance (never a tie), capped at the largest int radius. */
	uint64_t f = isqrtFloorWide(n);
	uint64_t root = n > static_cast<unsigned __int128>(f) * f + f ? f + 1 : f;
	drawCircle(cx, cy, root > INT32_MAX ? INT32_MAX : static_cast<int>(root));
}

void drawCircleThroughF(float cx, float cy, float px, float py)
{
	float dx = px - cx;
	float dy = py - cy;
	float sum = sqr(dx) + sqr(dy);
	drawCircle(roundToInt(cx), roundToInt(cy), isqrtRound(roundToInt(sum)));
}

/* ---- numbers ---------------------------------------------------------- */

int isqrtRound(int n)
{
	if (n <= 0)
		return 0;
	/* Newton's iteration for the root of 4n from above, stopping at the
	 * first estimate that does not decrease; b is then floor(sqrt(4n)),
	 * twice the root of n with one more bit, which decides the rounding.
	 * 4n needs 33 bits for large n, so the values are held in 64 bits;
	 * below 2^29 they are the same as in 32. */
	int64_t N = 4 * static_cast<int64_t>(n);
	int64_t a = 2 * static_cast<int64_t>(n), b = N;
	while (a < b) {
		b = a;
		a = (a + N / a) >> 1;
	}
	return static_cast<int>((b >> 1) + (b & 1));
}

static int roundDouble(double x)
{
	double s = x > 0 ? x + 0.5 : x - 0.5;
	/* NaN fails both comparisons; 2^63 itself does not fit int64_t. */
	if (!(s > -9223372036854775808.0 && s < 9223372036854775808.0))
		return 0;
	return wrap32(static_cast<int64_t>(s));
}

int roundToInt(const float &x)
{
	return roundDouble(static_cast<double>(x));
}

int roundToInt(const double &x)
{
	return roundDouble(x);
}

int sqr(const int &x)
{
	return wrap32(static_cast<int64_t>(x) * x);
}

float sqr(const float &x)
{
	return x * x;
}

/* ---- the clipped walk -------------------------------------------------- */

/*
 * Why the walk can start anywhere.  At the top of pass x (x = 0 .. K-1) the
 * walk's row is
 *
 *     Y(x) = the integer y with y(y - 1) < r^2 - x^2 <= y(y + 1),
 *
 * that is the integer nearest to sqrt(r^2 - x^2) (never a tie).  It holds at
 * x = 0 (y = r), and a pass keeps it: the decision value d = (x + 1)^2 +
 * y^2 - y - r^2 is negative exactly when y still satisfies it at x + 1, and
 * otherwise y - 1 does, as long as y - x >= 2 before the pass; a pass with
 * y - x = 1 is the last one anyway.  Y falls as x grows, so Y(x) > x (the
 * loop condition) holds for x below the first x with Y(x) <= x, which is the
 * first x with 2x^2 + x >= r^2: K.  The closing group sits at x = K with the
 * row the last pass left, known from that pass's d.
 *
 * So the passes whose vertices can reach a rectangle are a few intervals of
 * x: a first-group vertex (cx +- x, cy +- Y(x)) needs x in a column range and
 * Y(x) in a row range, and since Y is monotone the second is an interval of x
 * too; a second-group vertex (cx +- Y(x), cy +- x) the same with rows and
 * columns swapped.  The clipped walk takes the union of these eight
 * intervals and runs the ordinary recurrence over each, from a state computed
 * directly, in pass order, filtering the eight vertices of every pass.  Every
 * pass it runs sends at least one vertex, so the work is the output plus a
 * few dozen square roots.
 *
 * Sizes: with |cx|, |cy|, r <= 2^53 and int bounds, offsets such as
 * top - cy stay below 2^54, their squares below 2^108 (in __int128), and d,
 * dE, dSE stay within +-(2r + 5), in 64 bits.
 */

typedef __int128 i128;

static const long long CLIP_LIMIT = 1LL << 53;

/* floor(sqrt(n)) for 0 <= n < 2^120, exactly: a double first guess (within a
 * few units of the root at these sizes), then corrected in integers. */
static long long isqrtFloor128(i128 n)
{
	if (n <= 0)
		return 0;
	long long s = static_cast<long long>(std::sqrt(static_cast<double>(n)));
	while (s > 0 && static_cast<i128>(s) * s > n)
		s -= 1;
	while (static_cast<i128>(s + 1) * (s + 1) <= n)
		s += 1;
	return s;
}

/* ceil(sqrt(n)) for 0 <= n < 2^120. */
static long long isqrtCeil128(i128 n)
{
	if (n <= 0)
		return 0;
	long long s = isqrtFloor128(n);
	return static_cast<i128>(s) * s == n ? s : s + 1;
}

/* The walk's row at pass x (see above), for 0 <= x < K: the integer nearest
 * to sqrt(v), v = r^2 - x^2 >= 1.  floor(sqrt(4v)) halved and rounded up, as
 * isqrtRound does. */
static long long walkRow(long long r, long long x)
{
	i128 v = static_cast<i128>(r) * r - static_cast<i128>(x) * x;
	long long b = isqrtFloor128(4 * v);
	return (b >> 1) + (b & 1);
}

/* The first x with 2x^2 + x >= r^2: the number of passes, r >= 1. */
static long long walkPasses(long long r)
{
	i128 rr = static_cast<i128>(r) * r;
	long long k = isqrtFloor128(rr / 2);
	while (k > 0 && 2 * static_cast<i128>(k - 1) * (k - 1) + (k - 1) >= rr)
		k -= 1;
	while (2 * static_cast<i128>(k) * k + k < rr)
		k += 1;
	return k;
}

struct Span {
	long long lo, hi; /* passes lo .. hi, inclusive; empty when lo > hi */
};

static Span intersect(Span a, Span b)
{
	return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

/* The passes x of [0, K) whose row Y(x) lies in [a, b].  Y(x) >= 1 there, so
 * a below 1 asks nothing.  Y(x) <= b iff x^2 >= r^2 - b^2 - b, and
 * Y(x) >= a iff x^2 <= r^2 - a^2 + a - 1 (the band inequalities above,
 * rearranged in integers). */
static Span passesWithRow(long long r, long long k, long long a, long long b)
{
	if (a < 1)
		a = 1;
	if (b < a)
		return {1, 0};
	i128 rr = static_cast<i128>(r) * r;
	i128 lo2 = rr - static_cast<i128>(b) * b - b;
	i128 hi2 = rr - static_cast<i128>(a) * a + a - 1;
	if (hi2 < 0)
		return {1, 0};
	Span s = {isqrtCeil128(lo2), isqrtFloor128(hi2)};
	return intersect(s, {0, k - 1});
}

struct Clip {
	long long cx, cy;
	long long left, bottom, right, top;
};

static void clipVertex(const Clip &c, long long x, long long y)
{
	if (x >= c.left && x <= c.right && y >= c.bottom && y <= c.top)
		glVertex2i(static_cast<int>(x), static_cast<int>(y));
}

static void clipGroup(const Clip &c, long long a, long long b)
{
	clipVertex(c, c.cx + a, c.cy + b);
	clipVertex(c, c.cx + a, c.cy - b);
	clipVertex(c, c.cx - a, c.cy + b);
	clipVertex(c, c.cx - a, c.cy - b);
}

/* Passes lo .. hi of the walk, with the recurrence started from the state
 * that pass lo has in the full walk. */
static void walkSpan(const Clip &c, long long r, long long lo, long long hi)
{
	int64_t x = lo, y = walkRow(r, lo);
	int64_t d = static_cast<int64_t>(static_cast<i128>(x + 1) * (x + 1) +
	                                 static_cast<i128>(y) * y - y - static_cast<i128>(r) * r);
	int64_t dE = 2 * x + 3, dSE = 2 * (x - y) + 5;
	for (; x <= hi; x++) {
		clipGroup(c, x, y);
		clipGroup(c, y, x);
		step(d, dE, dSE, y);
	}
}

void drawCircleClipped(long long cx, long long cy, long long r, int left, int bottom, int right,
                       int top)
{
	glBegin(GL_POINTS);
	/* Beyond these the squares and offsets above no longer fit; an empty
	 * rectangle sees nothing. */
	if (cx < -CLIP_LIMIT || cx > CLIP_LIMIT || cy < -CLIP_LIMIT || cy > CLIP_LIMIT ||
	    r < -CLIP_LIMIT || r > CLIP_LIMIT || left > right || bottom > top) {
		glEnd();
		return;
	}
	Clip c = {cx, cy, left, bottom, right, top};
	if (r == 0) {
		clipVertex(c, cx, cy);
		glEnd();
		return;
	}
	if (r < 0) {
		/* The loop never runs: the closing group with x = 0, y = r. */
		clipGroup(c, 0, r);
		glEnd();
		return;
	}
	long long k = walkPasses(r);
	Span all = {0, k - 1};
	/* Passes whose column offset x puts a first-group vertex, or whose row
	 * offset x puts a second-group vertex, inside the rectangle; and the
	 * passes whose Y(x) does the same for the other coordinate. */
	Span colPlus = intersect(all, {left - cx, right - cx});
	Span colMinus = intersect(all, {cx - right, cx - left});
	Span rowPlus = intersect(all, {bottom - cy, top - cy});
	Span rowMinus = intersect(all, {cy - top, cy - bottom});
	Span yRowPlus = passesWithRow(r, k, bottom - cy, top - cy);
	Span yRowMinus = passesWithRow(r, k, cy - top, cy - bottom);
	Span yColPlus = passesWithRow(r, k, left - cx, right - cx);
	Span yColMinus = passesWithRow(r, k, cx - right, cx - left);
	Span spans[8] = {
	        intersect(colPlus, yRowPlus),  intersect(colPlus, yRowMinus),
	        intersect(colMinus, yRowPlus), intersect(colMinus, yRowMinus),
	        intersect(rowPlus, yColPlus),  intersect(rowMinus, yColPlus),
	        intersect(rowPlus, yColMinus), intersect(rowMinus, yColMinus),
	};
	/* Sort by start (eight entries: insertion sort), then walk the union in
	 * pass order, each pass once. */
	for (int i = 1; i < 8; i++)
		for (int j = i; j > 0 && spans[j].lo < spans[j - 1].lo; j--) {
			Span t = spans[j];
			spans[j] = spans[j - 1];
			spans[j - 1] = t;
		}
	long long next = 0; /* first pass not yet walked */
	for (int i = 0; i < 8; i++) {
		Span s = spans[i];
		if (s.lo > s.hi)
			continue;
		long long lo = s.lo > next ? s.lo : next;
		if (lo > s.hi)
			continue;
		/* Join spans that touch: one walk, one start-up. */
		long long hi = s.hi;
		while (i + 1 < 8 && spans[i + 1].lo <= hi + 1) {
			if (spans[i + 1].hi > hi)
				hi = spans[i + 1].hi;
			i++;
		}
		walkSpan(c, r, lo, hi);
		next = hi + 1;
	}
	/* The closing group: x = K, and the row the last pass left, which moved
	 * down when that pass's d was 0 or more. */
	long long y = walkRow(r, k - 1);
	i128 d = static_cast<i128>(k) * k + static_cast<i128>(y) * y - y - static_cast<i128>(r) * r;
	clipGroup(c, k, d < 0 ? y : y - 1);
	glEnd();
}
