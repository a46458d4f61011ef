/*
 * raster: integer circles as GL points.
 *
 * drawCircle walks one eighth of the circle of centre (cx, cy) and radius r
 * with the midpoint algorithm in its second-order-difference form (integer
 * additions and comparisons only) and sends every pixel of the walk and its
 * seven mirror images to GL as glVertex2i calls inside one
 * glBegin(GL_POINTS) ... glEnd pair.  It sets no colour, point size or
 * matrix: the caller's current ones apply.  Nothing is allocated, sorted or
 * filtered, so repeated pixels are sent again.
 *
 * The vertex sequence of drawCircle(cx, cy, r), r > 0:
 *   x = 0, y = r, d = 1 - r, dE = 3, dSE = 5 - 2r
 *   while y > x:
 *     (cx+x, cy+y) (cx+x, cy-y) (cx-x, cy+y) (cx-x, cy-y)      first group
 *     (cx+y, cy+x) (cx+y, cy-x) (cx-y, cy+x) (cx-y, cy-x)      second group
 *     d < 0 ? (d += dE, dE += 2, dSE += 2)                      east
 *           : (d += dSE, dE += 2, dSE += 4, y -= 1)             south-east
 *     x += 1
 *   (cx+x, cy+y) (cx+x, cy-y) (cx-x, cy+y) (cx-x, cy-y)        closing group
 * r == 0 sends the centre alone.  r < 0 skips the loop and sends only the
 * closing group with x = 0, y = r.  K passes (about r / sqrt 2) send
 * 8K + 4 vertices.
 *
 * Limits.  For r up to 2^30 - 3, with cx +- r and cy +- r inside the 32-bit
 * range, the sequence is exactly the one above.  Beyond that the walk still
 * runs in exact 64-bit arithmetic and ends (at most about 0.71 |r| passes),
 * and each coordinate that leaves the 32-bit range is sent as its low 32
 * bits, two's complement, as 32-bit arithmetic would wrap it; nothing there
 * is undefined.  The work grows with r: the scene draws its circle with
 * drawCircleClipped instead, whose work does not.
 */
#ifndef ORBELANZA_RASTER_H
#define ORBELANZA_RASTER_H

#include <cstdint>

/* A rectangle of whole pixels, bounds included: columns left .. right, rows
 * bottom .. top (y upwards).  Empty when left > right or bottom > top. */
struct PixelRect {
	int left, bottom, right, top;
};

/* Circle of centre (cx, cy) and radius r, as described above. */
void drawCircle(int cx, int cy, int r);
/* drawCircle(cx, cy, roundToInt(r)). */
void drawCircleR(int cx, int cy, float r);
/* drawCircle(roundToInt(cx), roundToInt(cy), roundToInt(r)). */
void drawCircleF(float cx, float cy, float r);
/* Centre (cx, cy) through (px, py): radius isqrtRound(sqr(px - cx) +
 * sqr(py - cy)).  Where that int arithmetic would overflow (differences or
 * squared distance beyond 32 bits), the radius is the integer nearest to the
 * exact distance, computed wider, and at most 2^31 - 1. */
void drawCircleThrough(int cx, int cy, int px, int py);
/* Centre (roundToInt(cx), roundToInt(cy)); the differences, their squares
 * and their sum in float; radius isqrtRound(roundToInt(sum)). */
void drawCircleThroughF(float cx, float cy, float px, float py);

/* The part of drawCircle's walk that a rectangle sees: exactly the
 * subsequence of the vertices that the walk of centre (cx, cy) and radius r
 * sends which lie inside rect (bounds included), in the same order, repeats
 * included, all inside one glBegin(GL_POINTS) ... glEnd pair (sent even when
 * no vertex is inside).  r == 0 and r < 0 behave as in drawCircle (the
 * centre; the closing group with x = 0, y = r), then filtered.
 *
 * The walk is computed in exact wide arithmetic, so the result is the walk
 * as if no integer range bounded it; where drawCircle is exact (2r + 5 and
 * cx +- r, cy +- r in 32 bits) it is drawCircle's sequence filtered.
 *
 * Cost: the passes of the walk whose vertices can reach the rectangle form
 * at most eight intervals, found with a few dozen integer square roots, and
 * only those passes are walked.  Each of them sends at least one vertex, and
 * at most 4 W + 4 H + 4 vertices are sent (W, H the rectangle's width and
 * height), whatever r is.
 *
 * Limits: |cx|, |cy| and |r| up to 2^53 (then every square fits in 128 bits
 * and every offset in 64).  Beyond them, or for an empty rectangle, only the
 * empty pair is sent. */
void drawCircleClipped(int64_t cx, int64_t cy, int64_t r, PixelRect rect);

/* The integer nearest to the square root of n; 0 for n <= 0.  Exact for
 * every int (no tie can occur). */
int isqrtRound(int n);

/* x rounded to an integer, halves away from zero: x > 0 gives x + 0.5,
 * anything else x - 0.5, the sum formed in double and truncated toward zero.
 * A sum outside the int range gives its 64-bit truncation's low 32 bits (two's
 * complement); NaN and sums of magnitude 2^63 or more give 0. */
int roundToInt(const float &x);
int roundToInt(const double &x);

/* v rounded as roundToInt rounds it (halves away from zero), into 64 bits,
 * for drawCircleClipped: *out is roundToInt(v) wherever that is inside the
 * int range, and the nearest integer, halves away from zero, up to 2^53.
 * False, *out untouched, for NaN, infinities and magnitudes of 2^53 or more,
 * which no circle of drawCircleClipped describes. */
bool roundToInt64(double v, int64_t *out);

/* x times x.  The int form wraps modulo 2^32 where the product leaves the int
 * range (|x| > 46340) instead of overflowing. */
int sqr(const int &x);
float sqr(const float &x);

/* The form the 128-bit squares were compiled in: "__int128" or "32-bit
 * halves" (a compiler without __int128, or ORBELANZA_PORTABLE).  Both give
 * the same results; the tests of a portable build read this to show which
 * form they held to them. */
const char *rasterSquareForm();

#endif
