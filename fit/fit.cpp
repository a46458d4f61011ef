/*
 * fit.cpp: the algebraic least-squares circle and the 3 x 3 inverse.  What a
 * caller may rely on is in fit.h; this file keeps how it is met.
 *
 * fitSphere is six steps, each a few lines below:
 *   1. guard      only the plane can succeed, so any other dimension fails
 *                 before anything is read;
 *   2. degenerate an exact collinearity scan refuses every set on one line,
 *                 whatever rounding would make of the determinant;
 *   3. sums       M and v of the normal equations in one pass over the
 *                 points (normalEquations);
 *   4. inverse    invert3 on M, which fails for det zero or NaN;
 *   5. solution   s = M^-1 v, the centre s / 2, the radius;
 *   6. outputs    written only when all three are finite, centre first.
 *
 * No heap: M, v, M^-1 and s live on the stack of one call, so there is
 * nothing to release and no failure to obtain storage.  The design matrix A
 * and the right-hand side b of the documented arithmetic are not stored: each
 * row is consumed as it is formed, which changes no rounded value.  For the
 * plane the work per point is five products and nine additions, eight of them
 * in the serial order-fixed sums, plus the scan, which stops at the first
 * point found off the line.
 */
#include "fit.h"

#include <cfloat>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>

/* The results are fixed to the last bit only if every operation is rounded
 * on its own, as written.  Refuse builds that would change that. */
#if defined(__FAST_MATH__)
#error "fit must not be built with -ffast-math: it reorders and contracts the sums"
#endif
#if defined(FLT_EVAL_METHOD) && FLT_EVAL_METHOD != 0
#error "fit needs double evaluated in double (FLT_EVAL_METHOD 0), not x87 extended precision"
#endif
#if defined(__clang__)
#pragma STDC FP_CONTRACT OFF
#endif
/* The sums run in paired lanes where the compiler has the GCC/Clang vector
 * extension, and as a plain scalar loop elsewhere or when ORBELANZA_PORTABLE
 * asks for it; both give the same bits (see normalEquations). */
#if defined(__GNUC__) && !defined(ORBELANZA_PORTABLE)
#define FIT_PAIRED_LANES 1
#else
#define FIT_PAIRED_LANES 0
#endif

/* ---- Exact orientation of three points ----------------------------------
 *
 * orient(a, b, c) = (bx - ax)(cy - ay) - (by - ay)(cx - ax), twice the signed
 * area of the triangle; zero exactly when the points lie on one line.  Only
 * "certainly non-zero" matters here: "zero" and "could not be decided" both
 * mean that the triple does not show the set to be a circle's. */

/* Whole numbers below 2^25 in magnitude: differences are below 2^26, their
 * products below 2^52, and the difference of two such products below 2^53,
 * so the double expression is exact.  (At 2^26 the products could reach
 * 2^54 and round.)  The comparisons are false for NaN. */
static const double SMALL_WHOLE_LIMIT = 33554432.0; /* 2^25 */

static bool isSmallWhole(double value)
{
	if (!(value > -SMALL_WHOLE_LIMIT && value < SMALL_WHOLE_LIMIT))
		return false;
	return static_cast<double>(static_cast<std::int32_t>(value)) == value;
}

/* Range in which the error-free transformations below are exact: products
 * of two such numbers neither overflow (2^1000 at most, and twelve of them
 * sum below 2^1004) nor leave an error term that underflows (2^-800 at
 * least, whose error terms stay above 2^-960, far from subnormal).  Zero is
 * exact everywhere.  The comparisons are false for NaN and infinities. */
static const double EXACT_MAX = 0x1p500;
static const double EXACT_MIN = 0x1p-400;

static bool inExactRange(double value)
{
	double magnitude = std::fabs(value);
	return value == 0.0 || (magnitude >= EXACT_MIN && magnitude <= EXACT_MAX);
}

/* sum + error == a + b exactly (Knuth), for any finite a, b whose sum does
 * not overflow. */
static void twoSum(double a, double b, double &sum, double &error)
{
	sum = a + b;
	double bVirtual = sum - a;
	double aVirtual = sum - bVirtual;
	error = (a - aVirtual) + (b - bVirtual);
}

/* Dekker's split of a into hi + lo, each of at most 26 significant bits. */
static void split(double a, double &hi, double &lo)
{
	double scaled = 134217729.0 * a; /* 2^27 + 1 */
	double big = scaled - a;
	hi = scaled - big;
	lo = a - hi;
}

/* product + error == a * b exactly (Dekker), without fused multiply-add,
 * for a and b in the exact range. */
static void twoProduct(double a, double b, double &product, double &error)
{
	product = a * b;
	double aHi, aLo, bHi, bLo;
	split(a, aHi, aLo);
	split(b, bHi, bLo);
	double err1 = product - aHi * bHi;
	double err2 = err1 - aLo * bHi;
	double err3 = err2 - aHi * bLo;
	error = aLo * bLo - err3;
}

/* Exact test of the orientation for coordinates in the exact range, by the
 * expanded form ax by - ay bx + bx cy - by cx + cx ay - cy ax: six exact
 * products, each two doubles, summed without error into a non-overlapping
 * expansion (Shewchuk's Grow-Expansion).  The exact sum of such an expansion
 * is zero exactly when every component is zero. */
static bool orientationNonZeroExact(const double *a, const double *b, const double *c)
{
	const double left[6] = {a[0], b[0], c[0], -a[1], -b[1], -c[1]};
	const double right[6] = {b[1], c[1], a[1], b[0], c[0], a[0]};
	double expansion[12];
	int length = 0;
	for (int term = 0; term < 6; ++term) {
		double parts[2];
		twoProduct(left[term], right[term], parts[0], parts[1]);
		for (int p = 0; p < 2; ++p) {
			double carry = parts[p];
			for (int i = 0; i < length; ++i) {
				double sum, error;
				twoSum(carry, expansion[i], sum, error);
				expansion[i] = error;
				carry = sum;
			}
			expansion[length++] = carry;
		}
	}
	for (int i = 0; i < length; ++i)
		if (expansion[i] != 0.0)
			return true;
	return false;
}

static bool certifiable(const double *p)
{
	return inExactRange(p[0]) && inExactRange(p[1]);
}

/* True only when a, b and c are certainly not on one line; abSmallWhole
 * tells that all four coordinates of a and b pass isSmallWhole.  A point c
 * that cannot be certified gives false: it never serves. */
static bool orientationNonZero(const double *a, const double *b, bool abSmallWhole, const double *c)
{
	if (abSmallWhole && isSmallWhole(c[0]) && isSmallWhole(c[1])) {
		double cross = (b[0] - a[0]) * (c[1] - a[1]) - (b[1] - a[1]) * (c[0] - a[0]);
		return cross != 0.0;
	}
	if (!certifiable(c))
		return false; /* a, b: certified by the scan */
	return orientationNonZeroExact(a, b, c);
}

/* A planar set is a circle's only if some three of its points are certainly
 * not collinear.  Points that cannot be certified (NaN, infinite, out of
 * range) never serve, wherever they stand: anchor on the first certifiable
 * point and the first certifiable point after it that differs from it.  The
 * certifiable points lie on one line exactly when every one of them is
 * collinear with these two, so the scan may stop at the first point found
 * off their line.  Without three certified points the set is treated as
 * degenerate. */
static bool certainlyNotCollinear(int count, const double *coords)
{
	int i = 0;
	const double *anchor = nullptr, *other = nullptr;
	for (; i < count && anchor == nullptr; ++i) {
		const double *p = coords + 2 * static_cast<std::size_t>(i);
		if (certifiable(p))
			anchor = p;
	}
	for (; i < count && other == nullptr; ++i) {
		const double *p = coords + 2 * static_cast<std::size_t>(i);
		if (certifiable(p) && (p[0] != anchor[0] || p[1] != anchor[1]))
			other = p;
	}
	if (other == nullptr)
		return false;
	const bool smallWhole = isSmallWhole(anchor[0]) && isSmallWhole(anchor[1]) &&
	                        isSmallWhole(other[0]) && isSmallWhole(other[1]);
	for (; i < count; ++i) {
		const double *p = coords + 2 * static_cast<std::size_t>(i);
		if (orientationNonZero(anchor, other, smallWhole, p))
			return true;
	}
	return false;
}

/* ---- Normal equations ----------------------------------------------------
 *
 * Design row i is (x, y, 1) and b[i] = y*y + x*x, consumed as formed.  b[i]
 * starts as x*x + 0, which is x*x bit for bit (a square is never -0).  A
 * product with the constant column 1 is its other factor exactly, and
 * M[2][2], the sum of count products 1*1, is count exactly (count < 2^31).
 * M[1][0], M[2][0], M[2][1] collect the same products in the same order as
 * M[0][1], M[0][2], M[1][2], so they are the same doubles.  Each sum is its
 * own serial chain in point order; the chains are independent, which lets
 * them run side by side without any reordering.
 *
 * Paired lanes: the x and y chains of the same kind share the two lanes of
 * one vector (x*x beside y*y, x beside y, q*x beside q*y).  A lane is an
 * ordinary double operation rounded by itself, so every chain is still its
 * own sum in point order, with half the instructions; the scalar loop forms
 * the very same chains one by one. */

/* M (3 x 3, row-major) and v of the plane's normal equations for count
 * points x0, y0, x1, y1, ... */
static void normalEquations(int count, const double *coords, double m[9], double v[3])
{
	double sxx = 0.0, syy = 0.0, sxy = 0.0, sx = 0.0, sy = 0.0;
	double sqx = 0.0, sqy = 0.0, sq = 0.0;
#if FIT_PAIRED_LANES
	typedef double Pair __attribute__((vector_size(16)));
	Pair sumSquares = {0.0, 0.0}, sumCoords = {0.0, 0.0}, sumQCoords = {0.0, 0.0};
	for (int i = 0; i < count; ++i) {
		Pair p;
		std::memcpy(&p, coords + 2 * static_cast<std::size_t>(i), sizeof p);
		const Pair squares = p * p;
		const double q = squares[1] + squares[0];
		const Pair qq = {q, q};
		sumSquares = squares + sumSquares;
		sxy = p[0] * p[1] + sxy;
		sumCoords = p + sumCoords;
		sumQCoords = qq * p + sumQCoords;
		sq = q + sq;
	}
	sxx = sumSquares[0];
	syy = sumSquares[1];
	sx = sumCoords[0];
	sy = sumCoords[1];
	sqx = sumQCoords[0];
	sqy = sumQCoords[1];
#else
	for (int i = 0; i < count; ++i) {
		const double x = coords[2 * static_cast<std::size_t>(i)];
		const double y = coords[2 * static_cast<std::size_t>(i) + 1];
		const double xx = x * x, yy = y * y;
		const double q = yy + xx;
		sxx = xx + sxx;
		syy = yy + syy;
		sxy = x * y + sxy;
		sx = x + sx;
		sy = y + sy;
		sqx = q * x + sqx;
		sqy = q * y + sqy;
		sq = q + sq;
	}
#endif
	const double sums[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, static_cast<double>(count)};
	std::memcpy(m, sums, sizeof sums);
	v[0] = sqx;
	v[1] = sqy;
	v[2] = sq;
}

const char *fitSumsForm()
{
	return FIT_PAIRED_LANES ? "paired lanes" : "scalar loop";
}

bool invert3(const double *matrix, double *inverse, int order)
{
	if (order != 3)
		return false;
	const double *m = matrix;
	const double t1 = (m[0] * m[4]) * m[8];
	const double t2 = (m[1] * m[5]) * m[6];
	const double t3 = (m[2] * m[3]) * m[7];
	const double t4 = (m[6] * m[4]) * m[2];
	const double t5 = (m[7] * m[5]) * m[0];
	const double t6 = (m[8] * m[3]) * m[1];
	const double det = ((t1 + t2) + t3) - ((t4 + t5) + t6);
	if (det == 0.0 || det != det)
		return false; /* zero of either sign, or NaN */
	/* All nine are formed before any is stored, so inverse may be the very
	 * array matrix. */
	const double cofactor[9] = {
	        m[4] * m[8] - m[7] * m[5], -(m[3] * m[8] - m[6] * m[5]),
	        m[3] * m[7] - m[6] * m[4], -(m[1] * m[8] - m[7] * m[2]),
	        m[0] * m[8] - m[6] * m[2], -(m[0] * m[7] - m[6] * m[1]),
	        m[1] * m[5] - m[4] * m[2], -(m[0] * m[5] - m[3] * m[2]),
	        m[0] * m[4] - m[3] * m[1],
	};
	for (int e = 0; e < 9; ++e)
		inverse[e] = cofactor[e] / det;
	return true;
}

bool fitSphere(int count, const double *coords, double *centerOut, double *radiusOut, int dimension)
{
	/* 1. Only the plane: invert3 takes order 3 only, so no other dimension
	 * could reach a solution. */
	if (dimension != 2 || count < 0)
		return false;

	/* 2. A set on one line is no circle's, whatever rounding makes of det. */
	if (!certainlyNotCollinear(count, coords))
		return false;

	/* 3. The normal equations M s = v. */
	double m[9], v[3];
	normalEquations(count, coords, m, v);

	/* 4. M^-1. */
	double inverse[9];
	if (!invert3(m, inverse, 3))
		return false;

	/* 5. s = M^-1 v, each row from +0 in column order; the centre is s / 2
	 * and the radius sqrt((cx*cx + cy*cy) + s[2]). */
	double s[3];
	for (int i = 0; i < 3; ++i) {
		s[i] = 0.0;
		for (int k = 0; k < 3; ++k)
			s[i] = inverse[3 * i + k] * v[k] + s[i];
	}
	const double cx = s[0] / 2.0, cy = s[1] / 2.0;
	double sum = 0.0;
	sum = cx * cx + sum;
	sum = cy * cy + sum;
	const double radius = std::sqrt(sum + s[2]);

	/* 6. Only a finite circle is written, all of it, centre first. */
	if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius))
		return false;
	centerOut[0] = cx;
	centerOut[1] = cy;
	*radiusOut = radius;
	return true;
}
