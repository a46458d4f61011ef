/*
 * raster.cpp: the midpoint circle walk and its helpers.  See raster.h for
 * the contract.  The walk keeps its values in 64 bits so that no argument can
 * overflow it; inside the documented range the values are the same ones
 * 32-bit arithmetic would hold, so the sequence is unchanged.
 */
#include "raster.h"

#include <GL/gl.h>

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
	int64_t dd = dx * dx + dy * dy; /* below 2^33 while both fit in int */
	if (dx >= INT32_MIN && dx <= INT32_MAX && dy >= INT32_MIN &&
	    dy <= INT32_MAX && dx * dx <= INT32_MAX && dy * dy <= INT32_MAX &&
	    dd <= INT32_MAX) {
		int ix = static_cast<int>(dx), iy = static_cast<int>(dy);
		drawCircle(cx, cy, isqrtRound(sqr(ix) + sqr(iy)));
		return;
	}
	/* Too far for int arithmetic: the nearest integer to the exact
	 * distance (never a tie), capped at the largest int radius. */
	unsigned __int128 n = static_cast<unsigned __int128>(dx < 0 ? -dx : dx) * (dx < 0 ? -dx : dx) +
	                      static_cast<unsigned __int128>(dy < 0 ? -dy : dy) * (dy < 0 ? -dy : dy);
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

/* Reference form until the interval walk lands: the full walk, filtered.
 * Correct but linear in r. */
void drawCircleClipped(long long cx, long long cy, long long r, int left,
                       int bottom, int right, int top)
{
	glBegin(GL_POINTS);
	auto put = [&](long long x, long long y) {
		if (x >= left && x <= right && y >= bottom && y <= top)
			glVertex2i(static_cast<int>(x), static_cast<int>(y));
	};
	auto grp = [&](long long a, long long b) {
		put(cx + a, cy + b);
		put(cx + a, cy - b);
		put(cx - a, cy + b);
		put(cx - a, cy - b);
	};
	if (r == 0) {
		put(cx, cy);
		glEnd();
		return;
	}
	long long x = 0, y = r, d = 1 - r, dE = 3, dSE = 5 - 2 * r;
	while (y > x) {
		grp(x, y);
		grp(y, x);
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
		x += 1;
	}
	grp(x, y);
	glEnd();
}
