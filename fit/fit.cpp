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
#if !defined(__GNUC__)
#error "fit uses the GCC/Clang vector extension for its paired sums"
#endif

namespace {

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
const double SMALL_WHOLE_LIMIT = 33554432.0; /* 2^25 */

bool isSmallWhole(double value)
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
const double EXACT_MAX = 0x1p500;
const double EXACT_MIN = 0x1p-400;

bool inExactRange(double value)
{
	double magnitude = std::fabs(value);
	return value == 0.0 || (magnitude >= EXACT_MIN && magnitude <= EXACT_MAX);
}

/* sum + error == a + b exactly (Knuth), for any finite a, b whose sum does
 * not overflow. */
void twoSum(double a, double b, double &sum, double &error)
{
	sum = a + b;
	double bVirtual = sum - a;
	double aVirtual = sum - bVirtual;
	error = (a - aVirtual) + (b - bVirtual);
}

/* Dekker's split of a into hi + lo, each of at most 26 significant bits. */
void split(double a, double &hi, double &lo)
{
	double scaled = 134217729.0 * a; /* 2^27 + 1 */
	double big = scaled - a;
	hi = scaled - big;
	lo = a - hi;
}

/* product + error == a * b exactly (Dekker), without fused multiply-add,
 * for a and b in the exact range. */
void twoProduct(double a, double b, double &product, double &error)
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
bool orientationNonZeroExact(const double *a, const double *b, const double *c)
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

bool certifiable(const double *p)
{
	return inExactRange(p[0]) && inExactRange(p[1]);
}

/* True only when a, b and c are certainly not on one line; abSmallWhole
 * tells that all four coordinates of a and b pass isSmallWhole.  A point c
 * that cannot be certified gives false: it never serves. */
bool orientationNonZero(const double *a, const double *b, bool abSmallWhole, const double *c)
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
bool certainlyNotCollinear(int count, const double *coords)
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

/* ---- Normal equations ---------------------------------------------------- */

const int MAX_DIMENSION = 3; /* the largest dimension whose equations are formed */

/* The normal equations of any order n = dimension + 1 <= 4, element by
 * element in the documented order; M is n x n row-major, v has n elements.
 * Used for the dimensions that cannot succeed. */
void buildNormalEquations(int count, const double *coords, int dimension, double *m, double *v)
{
	const int n = dimension + 1;
	for (int e = 0; e < n * n; ++e)
		m[e] = 0.0;
	for (int e = 0; e < n; ++e)
		v[e] = 0.0;
	double row[MAX_DIMENSION + 1];
	for (int i = 0; i < count; ++i) {
		const double *point =
		        coords + static_cast<std::size_t>(i) * static_cast<std::size_t>(dimension);
		double b = 0.0;
		for (int j = 0; j < dimension; ++j) {
			row[j] = point[j];
			b = point[j] * point[j] + b;
		}
		row[dimension] = 1.0;
		for (int j = 0; j < n; ++j) {
			for (int k = 0; k < n; ++k)
				m[j * n + k] = row[j] * row[k] + m[j * n + k];
			v[j] = b * row[j] + v[j];
		}
	}
}

} // namespace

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
	if (count < 0 || dimension < 0 || dimension > MAX_DIMENSION)
		return false;

	if (dimension != 2) {
		/* Formed as for the plane, then refused by invert3, which takes order
		 * 3 only: no other dimension can succeed. */
		double m[(MAX_DIMENSION + 1) * (MAX_DIMENSION + 1)];
		double v[MAX_DIMENSION + 1];
		double inverse[(MAX_DIMENSION + 1) * (MAX_DIMENSION + 1)];
		buildNormalEquations(count, coords, dimension, m, v);
		if (!invert3(m, inverse, dimension + 1))
			return false;
		return false; /* not reached: there is no solution step but order 3 */
	}

	if (!certainlyNotCollinear(count, coords))
		return false;

	/* Design row i is (x, y, 1) and b[i] = y*y + x*x, consumed as formed.
	 * b[i] starts as x*x + 0, which is x*x bit for bit (a square is never
	 * -0).  A product with the constant column 1 is its other factor
	 * exactly, and M[2][2], the sum of count products 1*1, is count exactly
	 * (count < 2^31).  M[1][0], M[2][0], M[2][1] collect the same products
	 * in the same order as M[0][1], M[0][2], M[1][2], so they are the same
	 * doubles.  Each sum is its own serial chain in point order; the chains
	 * are independent, which lets them run side by side without any
	 * reordering.  The x and y chains of the same kind share the two lanes
	 * of one vector (x*x beside y*y, x beside y, q*x beside q*y): a lane is
	 * an ordinary double operation rounded by itself, so every chain is
	 * still its own sum in point order, with half the instructions. */
	typedef double Pair __attribute__((vector_size(16)));
	Pair sumSquares = {0.0, 0.0}, sumCoords = {0.0, 0.0}, sumQCoords = {0.0, 0.0};
	double sxy = 0.0, sq = 0.0;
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
	const double sxx = sumSquares[0], syy = sumSquares[1];
	const double sx = sumCoords[0], sy = sumCoords[1];
	const double sqx = sumQCoords[0], sqy = sumQCoords[1];
	const double m[9] = {sxx, sxy, sx, sxy, syy, sy, sx, sy, static_cast<double>(count)};
	const double v[3] = {sqx, sqy, sq};

	double inverse[9];
	if (!invert3(m, inverse, 3))
		return false;

	double s[3];
	for (int i = 0; i < 3; ++i) {
		s[i] = 0.0;
		for (int k = 0; k < 3; ++k)
			s[i] = inverse[3 * i + k] * v[k] + s[i];
	}
	const double cx = s[0] / 2.0;
	const double cy = s[1] / 2.0;
	double sum = 0.0;
	sum = cx * cx + sum;
	sum = cy * cy + sum;
	const double radius = std::sqrt(sum + s[2]);

	if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(radius))
		return false;
	centerOut[0] = cx;
	centerOut[1] = cy;
	*radiusOut = radius;
	return true;
}
