/*
 * raster.cpp: the midpoint circle walk, its clipped form and the number
 * helpers.  See raster.h for the contract.  The walk keeps its values in 64
 * bits so that no argument can overflow it; inside the documented range the
 * values are the same ones 32-bit arithmetic would hold, so the sequence is
 * unchanged.
 *
 * Integers: int64_t throughout, and Wide, a 128-bit pair, for the squares of
 * 64-bit offsets, with its one square root (wideRootFloor).  Wide's product
 * uses __int128 where the compiler has it and 32-bit halves otherwise (or
 * when ORBELANZA_PORTABLE asks for them): the same results.
 */
#include "raster.h"

#include "graphics.h"

#include <cmath>
#include <cstdint>

/* ---- wide integers ---------------------------------------------------- */

#if defined(__SIZEOF_INT128__) && !defined(ORBELANZA_PORTABLE)
#define RASTER_HAVE_INT128 1
#else
#define RASTER_HAVE_INT128 0
#endif

/* A signed 128-bit integer, two's complement: hi * 2^64 + lo, hi's top bit
 * the sign.  The halves are unsigned so that every operation is plain
 * arithmetic modulo 2^64, without undefined behaviour. */
struct Wide {
	uint64_t hi, lo;
};

static Wide wideFrom(int64_t v)
{
	return {v < 0 ? ~static_cast<uint64_t>(0) : 0, static_cast<uint64_t>(v)};
}

static Wide wideAdd(Wide a, Wide b)
{
	uint64_t lo = a.lo + b.lo;
	return {a.hi + b.hi + (lo < a.lo ? 1 : 0), lo};
}

static Wide wideSub(Wide a, Wide b)
{
	return {a.hi - b.hi - (a.lo < b.lo ? 1 : 0), a.lo - b.lo};
}

/* v * v, exactly, for any int64_t v. */
static Wide wideSquare(int64_t v)
{
	uint64_t m = v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
#if RASTER_HAVE_INT128
	unsigned __int128 p = static_cast<unsigned __int128>(m) * m;
	return {static_cast<uint64_t>(p >> 64), static_cast<uint64_t>(p)};
#else
	/* m = m1 2^32 + m0: m^2 = m1^2 2^64 + 2 m0 m1 2^32 + m0^2, the middle
	 * term split across the halves with its carries. */
	const uint64_t m0 = m & 0xffffffffu, m1 = m >> 32;
	const uint64_t low = m0 * m0, cross = m0 * m1, high = m1 * m1;
	const uint64_t middle = (low >> 32) + (cross & 0xffffffffu) + (cross & 0xffffffffu);
	return {high + (cross >> 32) + (cross >> 32) + (middle >> 32),
	        (middle << 32) | (low & 0xffffffffu)};
#endif
}

static bool wideLess(Wide a, Wide b)
{
	/* Flipping the sign bit orders two's-complement highs as unsigned. */
	const uint64_t sign = static_cast<uint64_t>(1) << 63;
	if (a.hi != b.hi)
		return (a.hi ^ sign) < (b.hi ^ sign);
	return a.lo < b.lo;
}

static bool wideNegative(Wide a)
{
	return (a.hi >> 63) != 0;
}

/* a as int64_t, for an a known to lie in its range. */
static int64_t wideToInt64(Wide a)
{
	if (a.lo <= static_cast<uint64_t>(INT64_MAX))
		return static_cast<int64_t>(a.lo);
	return -static_cast<int64_t>(~a.lo) - 1;
}

/* floor(sqrt(n)) for 0 <= n < 2^120, exactly; 0 for n <= 0.  A double first
 * guess (within a few units of the root at the sizes used here), then
 * corrected in integers. */
static int64_t wideRootFloor(Wide n)
{
	if (wideNegative(n))
		return 0;
	double approx =
	        static_cast<double>(n.hi) * 18446744073709551616.0 + static_cast<double>(n.lo);
	int64_t s = static_cast<int64_t>(std::sqrt(approx));
	while (s > 0 && wideLess(n, wideSquare(s)))
		s -= 1;
	while (!wideLess(n, wideSquare(s + 1)))
		s += 1;
	return s;
}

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

void drawCircleThrough(int cx, int cy, int px, int py)
{
	int64_t dx = static_cast<int64_t>(px) - cx;
	int64_t dy = static_cast<int64_t>(py) - cy;
	/* Each difference lies within +-(2^32 - 1), so a square can reach
	 * 2^64 - 2^33 + 1, beyond int64_t, and the sum of two needs 65 bits:
	 * the squared distance is formed wide. */
	const Wide n = wideAdd(wideSquare(dx), wideSquare(dy));
	if (!wideLess(wideFrom(INT32_MAX), n)) {
		/* Then both differences are at most 46340 and the int arithmetic
		 * holds: the documented path. */
		int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
		drawCircle(cx, cy, isqrtRound(sqr(ix) + sqr(iy)));
		return;
	}
	/* Too far for int arithmetic: the nearest integer to the exact
	 * distance (never a tie: n lies above f^2 + f exactly when it is
	 * nearer to (f + 1)^2), capped at the largest int radius. */
	int64_t f = wideRootFloor(n);
	int64_t root = wideLess(wideAdd(wideSquare(f), wideFrom(f)), n) ? f + 1 : f;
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

const char *rasterSquareForm()
{
	return RASTER_HAVE_INT128 ? "__int128" : "32-bit halves";
}

bool roundToInt64(double v, int64_t *out)
{
	if (!(v > -9007199254740992.0 && v < 9007199254740992.0))
		return false; /* NaN, infinities, 2^53 and beyond */
	if (v >= -2147483648.0 && v <= 2147483647.0) {
		*out = roundToInt(v);
		return true;
	}
	/* From 2^52 on every double is whole (and adding 0.5 could round up);
	 * below it, v +- 0.5 is exact and truncation rounds as roundToInt. */
	if (v >= 4503599627370496.0 || v <= -4503599627370496.0)
		*out = static_cast<int64_t>(v);
	else
		*out = static_cast<int64_t>(v > 0 ? v + 0.5 : v - 0.5);
	return true;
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
 * top - cy stay below 2^54, their squares below 2^108 (in Wide), and d, dE,
 * dSE stay within +-(2r + 5), in 64 bits.
 */

static const int64_t CLIP_LIMIT = static_cast<int64_t>(1) << 53;

/* The eight vertices of a pass, in the order the walk sends them: vertex i is
 * (cx + col * a, cy + row * b), where (a, b) is (x, Y(x)) in the first group
 * and (Y(x), x) in the second (swapped). */
struct PassVertex {
	int col, row;
	bool swapped;
};
static const PassVertex PASS_VERTICES[8] = {
        {+1, +1, false}, {+1, -1, false}, {-1, +1, false}, {-1, -1, false}, /* first group */
        {+1, +1, true},  {+1, -1, true},  {-1, +1, true},  {-1, -1, true},  /* second group */
};

/* What every step of one clipped walk sees: the circle's centre and the
 * rectangle of pixels it is drawn into. */
struct WalkFrame {
	int64_t cx, cy;
	PixelRect rect;
};

struct Span {
	int64_t lo, hi; /* passes lo .. hi, inclusive; empty when lo > hi */
};

static Span intersect(Span a, Span b)
{
	return {a.lo > b.lo ? a.lo : b.lo, a.hi < b.hi ? a.hi : b.hi};
}

/* The walk's row at pass x (see above), for 0 <= x < K: the integer nearest
 * to sqrt(v), v = r^2 - x^2 >= 1.  floor(sqrt(4v)) halved and rounded up, as
 * isqrtRound does. */
static int64_t walkRow(int64_t r, int64_t x)
{
	const Wide v = wideSub(wideSquare(r), wideSquare(x));
	const Wide twice = wideAdd(v, v);
	const int64_t b = wideRootFloor(wideAdd(twice, twice));
	return (b >> 1) + (b & 1);
}

/* The first x with 2x^2 + x >= r^2: the number of passes, 1 <= r <= 2^53.
 * The guess r / sqrt 2 is within a unit or two; the loops settle it. */
static int64_t walkPasses(int64_t r)
{
	const Wide rr = wideSquare(r);
	auto reaches = [&](int64_t x) { /* 2x^2 + x >= r^2 */
		                        const Wide xx = wideSquare(x);
		                        return !wideLess(wideAdd(wideAdd(xx, xx), wideFrom(x)), rr);
	};
	int64_t k = static_cast<int64_t>(static_cast<double>(r) * 0.70710678118654752);
	while (k > 0 && reaches(k - 1))
		k -= 1;
	while (!reaches(k))
		k += 1;
	return k;
}

/* The passes x of [0, K) whose row Y(x) lies in [a, b].  Y(x) >= 1 there, so
 * a below 1 asks nothing.  Y(x) <= b iff x^2 >= r^2 - b^2 - b, and
 * Y(x) >= a iff x^2 <= r^2 - a^2 + a - 1 (the band inequalities above,
 * rearranged in integers).  ceil(sqrt(n)) is floor(sqrt(n - 1)) + 1 for
 * n >= 1. */
static Span passesWithRow(int64_t r, int64_t k, int64_t a, int64_t b)
{
	if (a < 1)
		a = 1;
	if (b < a)
		return {1, 0};
	const Wide rr = wideSquare(r);
	const Wide lo2 = wideSub(wideSub(rr, wideSquare(b)), wideFrom(b));
	const Wide hi2 = wideAdd(wideSub(rr, wideSquare(a)), wideFrom(a - 1));
	if (wideNegative(hi2))
		return {1, 0};
	const int64_t lo =
	        wideLess(lo2, wideFrom(1)) ? 0 : wideRootFloor(wideSub(lo2, wideFrom(1))) + 1;
	return intersect({lo, wideRootFloor(hi2)}, {0, k - 1});
}

/* The offsets a with low <= c + sign * a <= high. */
static Span offsetsInside(int64_t c, int sign, int64_t low, int64_t high)
{
	return sign > 0 ? Span{low - c, high - c} : Span{c - high, c - low};
}

/* For each vertex of PASS_VERTICES, the passes that put it inside the
 * rectangle: its own offset x in one range (columns for the first group,
 * rows for the second) and its row Y(x) in the other. */
static void passSpans(const WalkFrame &c, int64_t r, int64_t k, Span spans[8])
{
	const Span all = {0, k - 1};
	for (int i = 0; i < 8; i++) {
		const PassVertex &v = PASS_VERTICES[i];
		const Span cols = offsetsInside(c.cx, v.col, c.rect.left, c.rect.right);
		const Span rows = offsetsInside(c.cy, v.row, c.rect.bottom, c.rect.top);
		const Span own = v.swapped ? rows : cols, other = v.swapped ? cols : rows;
		spans[i] = intersect(intersect(all, own), passesWithRow(r, k, other.lo, other.hi));
	}
}

/* Eight entries by start: insertion sort. */
static void sortSpans(Span spans[8])
{
	for (int i = 1; i < 8; i++)
		for (int j = i; j > 0 && spans[j].lo < spans[j - 1].lo; j--) {
			Span t = spans[j];
			spans[j] = spans[j - 1];
			spans[j - 1] = t;
		}
}

static void clipVertex(const WalkFrame &c, int64_t x, int64_t y)
{
	const PixelRect &q = c.rect;
	if (x >= q.left && x <= q.right && y >= q.bottom && y <= q.top)
		glVertex2i(static_cast<int>(x), static_cast<int>(y));
}

/* The four vertices of group(cx, cy, a, b), filtered. */
static void clipGroup(const WalkFrame &c, int64_t a, int64_t b)
{
	clipVertex(c, c.cx + a, c.cy + b);
	clipVertex(c, c.cx + a, c.cy - b);
	clipVertex(c, c.cx - a, c.cy + b);
	clipVertex(c, c.cx - a, c.cy - b);
}

/* Passes lo .. hi of the walk, with the recurrence started from the state
 * that pass lo has in the full walk, each pass's vertices filtered. */
static void walkSpan(const WalkFrame &c, int64_t r, int64_t lo, int64_t hi)
{
	int64_t x = lo, y = walkRow(r, lo);
	int64_t d = wideToInt64(wideSub(
	        wideSub(wideAdd(wideSquare(x + 1), wideSquare(y)), wideFrom(y)), wideSquare(r)));
	int64_t dE = 2 * x + 3, dSE = 2 * (x - y) + 5;
	for (; x <= hi; x++) {
		for (const PassVertex &v : PASS_VERTICES) {
			const int64_t a = v.swapped ? y : x, b = v.swapped ? x : y;
			clipVertex(c, c.cx + v.col * a, c.cy + v.row * b);
		}
		step(d, dE, dSE, y);
	}
}

/* The union of the spans (sorted by start), in pass order, each pass once;
 * spans that touch are joined into one walk with one start-up. */
static void walkUnion(const WalkFrame &c, int64_t r, const Span spans[8])
{
	int64_t next = 0; /* first pass not yet walked */
	for (int i = 0; i < 8; i++) {
		if (spans[i].lo > spans[i].hi)
			continue;
		const int64_t lo = spans[i].lo > next ? spans[i].lo : next;
		if (lo > spans[i].hi)
			continue;
		int64_t hi = spans[i].hi;
		while (i + 1 < 8 && spans[i + 1].lo <= hi + 1) {
			if (spans[i + 1].hi > hi)
				hi = spans[i + 1].hi;
			i++;
		}
		walkSpan(c, r, lo, hi);
		next = hi + 1;
	}
}

/* The closing group: x = K, and the row the last pass left, which moved down
 * when that pass's d was 0 or more. */
static void clipClosingGroup(const WalkFrame &c, int64_t r, int64_t k)
{
	const int64_t y = walkRow(r, k - 1);
	const Wide d =
	        wideSub(wideSub(wideAdd(wideSquare(k), wideSquare(y)), wideFrom(y)), wideSquare(r));
	clipGroup(c, k, wideNegative(d) ? y : y - 1);
}

/* The clipped walk's steps, inside drawCircleClipped's pair. */
static void clippedWalk(const WalkFrame &c, int64_t r)
{
	/* Beyond these the squares and offsets above no longer fit; an empty
	 * rectangle sees nothing. */
	if (c.cx < -CLIP_LIMIT || c.cx > CLIP_LIMIT || c.cy < -CLIP_LIMIT || c.cy > CLIP_LIMIT ||
	    r < -CLIP_LIMIT || r > CLIP_LIMIT)
		return;
	if (c.rect.left > c.rect.right || c.rect.bottom > c.rect.top)
		return;
	if (r == 0) {
		clipVertex(c, c.cx, c.cy);
		return;
	}
	if (r < 0) { /* the loop never runs: the closing group with x = 0, y = r */
		clipGroup(c, 0, r);
		return;
	}
	const int64_t k = walkPasses(r);
	Span spans[8];
	passSpans(c, r, k, spans);
	sortSpans(spans);
	walkUnion(c, r, spans);
	clipClosingGroup(c, r, k);
}

void drawCircleClipped(int64_t cx, int64_t cy, int64_t r, PixelRect rect)
{
	glBegin(GL_POINTS);
	clippedWalk({cx, cy, rect}, r);
	glEnd();
}
