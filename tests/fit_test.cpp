// Tests of the circle fit: the documented results bit for bit, degenerate
// sets that must fail, and properties over many random sets checked against
// two references: a literal step-by-step evaluation of the fit's arithmetic
// (bit for bit) and an independent centred solution in long double
// (to a tolerance).
#include "fit.h"
#include "reference_fit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

namespace {

std::uint64_t bitsOf(double value)
{
	std::uint64_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	return bits;
}

double fromBits(std::uint64_t bits)
{
	double value;
	std::memcpy(&value, &bits, sizeof value);
	return value;
}

// A NaN with a payload no computation produces: any write shows.
const double SENTINEL = fromBits(0x7ff4dead0000beefULL);

::testing::AssertionResult sameBits(double expected, double actual)
{
	if (bitsOf(expected) == bitsOf(actual))
		return ::testing::AssertionSuccess();
	return ::testing::AssertionFailure()
	       << "expected " << std::hexfloat << expected << " got " << actual << std::defaultfloat
	       << " (" << expected << " vs " << actual << ")";
}

std::vector<double> flatten(const std::vector<std::pair<double, double>> &points)
{
	std::vector<double> coords;
	for (const auto &p : points) {
		coords.push_back(p.first);
		coords.push_back(p.second);
	}
	return coords;
}

// Calls fitSphere for the plane with sentinel outputs; on failure checks
// that nothing was written.
bool fitPlane(const std::vector<double> &coords, double center[2], double *radius)
{
	double out[3] = {SENTINEL, SENTINEL, SENTINEL};
	bool ok = fitSphere(static_cast<int>(coords.size() / 2), coords.data(), out, out + 2, 2);
	if (!ok) {
		EXPECT_TRUE(sameBits(SENTINEL, out[0]));
		EXPECT_TRUE(sameBits(SENTINEL, out[1]));
		EXPECT_TRUE(sameBits(SENTINEL, out[2]));
	}
	center[0] = out[0];
	center[1] = out[1];
	*radius = out[2];
	return ok;
}

// ---- Reference 1: the documented steps, literally ----------------------
// (tests/support/reference_fit.h) on a vector of coordinates.

bool literalFit(const std::vector<double> &coords, double center[2], double *radius, double *det)
{
	return referenceFit(static_cast<int>(coords.size() / 2), coords.data(), center, radius,
	                    det);
}

// ---- Reference 2: independent, centred, in long double -----------------
// The same least-squares circle solved another way: subtract the centroid,
// solve the 2 x 2 system of the centred moments, r^2 = |c|^2 + mean(u^2+v^2).

void centeredFit(const std::vector<double> &coords, long double center[2], long double *radius)
{
	const size_t N = coords.size() / 2;
	long double mx = 0, my = 0;
	for (size_t i = 0; i < N; ++i) {
		mx += coords[2 * i];
		my += coords[2 * i + 1];
	}
	mx /= N;
	my /= N;
	long double suu = 0, suv = 0, svv = 0, suuu = 0, svvv = 0, suvv = 0, svuu = 0;
	for (size_t i = 0; i < N; ++i) {
		long double u = coords[2 * i] - mx, w = coords[2 * i + 1] - my;
		suu += u * u;
		suv += u * w;
		svv += w * w;
		suuu += u * u * u;
		svvv += w * w * w;
		suvv += u * w * w;
		svuu += w * u * u;
	}
	long double r0 = (suuu + suvv) / 2, r1 = (svvv + svuu) / 2;
	long double d = suu * svv - suv * suv;
	long double uc = (r0 * svv - r1 * suv) / d;
	long double vc = (suu * r1 - suv * r0) / d;
	center[0] = uc + mx;
	center[1] = vc + my;
	*radius = std::sqrt(uc * uc + vc * vc + (suu + svv) / N);
}

// Exact collinearity of whole-number points (|coordinate| < 2^62 / 4), by
// 128-bit integer cross products: the third, independent judge.
bool wholeCollinear(const std::vector<double> &coords)
{
	const size_t N = coords.size() / 2;
	size_t second = 1;
	while (second < N && coords[2 * second] == coords[0] && coords[2 * second + 1] == coords[1])
		++second;
	if (second >= N)
		return true;
	__int128 ax = static_cast<long long>(coords[0]), ay = static_cast<long long>(coords[1]);
	__int128 dx = static_cast<long long>(coords[2 * second]) - ax;
	__int128 dy = static_cast<long long>(coords[2 * second + 1]) - ay;
	for (size_t i = second + 1; i < N; ++i) {
		__int128 ex = static_cast<long long>(coords[2 * i]) - ax;
		__int128 ey = static_cast<long long>(coords[2 * i + 1]) - ay;
		if (dx * ey - dy * ex != 0)
			return false;
	}
	return true;
}

std::vector<double> pointsOnDiagonal(int count, double x0, double y0)
{
	std::vector<double> coords;
	for (int k = 0; k < count; ++k) {
		coords.push_back(x0 + k);
		coords.push_back(y0 + k);
	}
	return coords;
}

// ---- Documented results, bit for bit -----------------------------------

struct FitCase {
	const char *name;
	std::vector<std::pair<double, double>> points;
	bool ok;
	double cx, cy, r;
};

TEST(FitDocumented, ResultsBitForBit)
{
	const FitCase cases[] = {
	        {"three on circle (240,180) r 100",
	         {{340, 180}, {140, 180}, {240, 280}},
	         true,
	         240,
	         179.9999999999991,
	         99.99999999999608},
	        {"five on circle (240,180) r 100",
	         {{340, 180}, {140, 180}, {240, 280}, {240, 80}, {300, 260}},
	         true,
	         240,
	         180,
	         100},
	        {"five scattered",
	         {{100, 100}, {200, 110}, {250, 200}, {180, 260}, {90, 210}},
	         true,
	         161.20826376064247,
	         174.0600459032255,
	         86.59998390951154},
	        /* A first point whose coordinate no exact test can use (below
	         * 2^-400) must not stop the others from certifying the circle;
	         * it adds nothing to the sums. */
	        {"uncertifiable first point",
	         {{1e-300, 0}, {100, 0}, {0, 100}, {100, 100}},
	         true,
	         50,
	         50,
	         70.710678118654755},
	        {"uncertifiable point second",
	         {{100, 0}, {1e-300, 0}, {0, 100}, {100, 100}},
	         true,
	         50,
	         50,
	         70.710678118654755},
	        /* Whole numbers just below 2^26: their cross products round in
	         * doubles, so only the exact test shows them off one line. */
	        {"whole numbers near 2^26",
	         {{-67108863, -67108863}, {62891137, 50545460}, {60191750, 48102425}},
	         true,
	         2097152,
	         -6291456,
	         63954540.537218466},
	        /* The first other point is not whole: the exact test decides (the
	         * shortcut's double cross product 4 * 362 - 28.96 * 50 rounds to 0). */
	        {"a fractional coordinate beside whole numbers",
	         {{0, 0}, {4, 28.96}, {50, 362}},
	         true,
	         262.49742500000002,
	         128,
	         333.74401122961086},
	        {"three collinear", {{100, 100}, {200, 200}, {300, 300}}, false, 0, 0, 0},
	        {"a repeated point", {{10, 10}, {10, 10}, {50, 60}}, false, 0, 0, 0},
	        {"three equal points", {{7, 9}, {7, 9}, {7, 9}}, false, 0, 0, 0},
	        {"no point", {}, false, 0, 0, 0},
	        {"one point", {{120, 40}}, false, 0, 0, 0},
	        {"two points", {{120, 40}, {300, 200}}, false, 0, 0, 0},
	};
	for (const FitCase &c : cases) {
		SCOPED_TRACE(c.name);
		double center[2], radius;
		ASSERT_EQ(c.ok, fitPlane(flatten(c.points), center, &radius));
		if (!c.ok)
			continue;
		EXPECT_TRUE(sameBits(c.cx, center[0]));
		EXPECT_TRUE(sameBits(c.cy, center[1]));
		EXPECT_TRUE(sameBits(c.r, radius));
	}
}

TEST(FitDocumented, OutputsWrittenCenterFirstThenRadius)
{
	// With the radius aliased onto centre y, the radius must win.
	const double coords[] = {340, 180, 140, 180, 240, 280};
	double out[2] = {SENTINEL, SENTINEL};
	ASSERT_TRUE(fitSphere(3, coords, out, out + 1, 2));
	EXPECT_TRUE(sameBits(240, out[0]));
	EXPECT_TRUE(sameBits(99.99999999999608, out[1]));
}

TEST(FitDocumented, OtherDimensionsAndBadCountsFailWritingNothing)
{
	// Exactly count * dimension coordinates, in their own heap block, so an
	// over-read shows in the sanitizer build.  The points would make a
	// good circle in the plane.
	const double plane[] = {340, 180, 140, 180, 240, 280, 240, 80, 300, 260};
	struct Call {
		int count, dimension;
	};
	const Call calls[] = {{5, 0},    {5, 1},  {3, 3},  {0, 3},  {5, 4},
	                      {5, 1000}, {-1, 2}, {-5, 3}, {5, -1}, {5, -2147483647 - 1},
	                      {0, 0}};
	for (const Call &call : calls) {
		SCOPED_TRACE(::testing::Message()
		             << "count " << call.count << " dimension " << call.dimension);
		size_t n = call.count > 0 && call.dimension > 0 && call.dimension <= 3
		                   ? static_cast<size_t>(call.count) * call.dimension
		                   : 0;
		std::vector<double> coords(plane, plane + std::min<size_t>(n, 10));
		coords.resize(n, 17.0);
		double center[4] = {SENTINEL, SENTINEL, SENTINEL, SENTINEL}, radius = SENTINEL;
		EXPECT_FALSE(fitSphere(call.count, n ? coords.data() : nullptr, center, &radius,
		                       call.dimension));
		for (double c : center)
			EXPECT_TRUE(sameBits(SENTINEL, c));
		EXPECT_TRUE(sameBits(SENTINEL, radius));
	}
}

// ---- invert3 ----------------------------------------------------------

TEST(FitInvert3, DocumentedCases)
{
	struct Case {
		const char *name;
		double m[9];
		int order;
		bool ok;
		double expected[9];
	};
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const Case cases[] = {
	        // The negated cofactors of a diagonal matrix are -(0 - 0) = -0.
	        {"identity",
	         {1, 0, 0, 0, 1, 0, 0, 0, 1},
	         3,
	         true,
	         {1, -0.0, 0, -0.0, 1, -0.0, 0, -0.0, 1}},
	        {"diagonal 2 4 8",
	         {2, 0, 0, 0, 4, 0, 0, 0, 8},
	         3,
	         true,
	         {0.5, -0.0, 0, -0.0, 0.25, -0.0, 0, -0.0, 0.125}},
	        {"diagonal 1e-100",
	         {1e-100, 0, 0, 0, 1e-100, 0, 0, 0, 1e-100},
	         3,
	         true,
	         {1e100, -0.0, 0, -0.0, 1e100, -0.0, 0, -0.0, 1e100}},
	        {"symmetric det 67",
	         {4, 2, 1, 2, 5, 3, 1, 3, 6},
	         3,
	         true,
	         {21.0 / 67, -9.0 / 67, 1.0 / 67, -9.0 / 67, 23.0 / 67, -10.0 / 67, 1.0 / 67,
	          -10.0 / 67, 16.0 / 67}},
	        // Not symmetric: element (i, j) is the cofactor of (i, j) over det
	        // (det 1), the transpose of the inverse (-24 18 5, 20 -15 -4, -5 4 1).
	        {"cofactor not adjugate",
	         {1, 2, 3, 0, 1, 4, 5, 6, 0},
	         3,
	         true,
	         {-24, 20, -5, 18, -15, 4, 5, -4, 1}},
	        {"order 2", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 2, false, {}},
	        {"order 4", {1, 0, 0, 0, 1, 0, 0, 0, 1}, 4, false, {}},
	        {"singular", {1, 2, 3, 2, 4, 6, 1, 1, 1}, 3, false, {}},
	        {"negative zero det", {-0.0, 0, 0, 0, 1, 0, 0, 0, 1}, 3, false, {}},
	        {"NaN element", {1, 0, 0, 0, nan, 0, 0, 0, 1}, 3, false, {}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		double inverse[9];
		std::fill(inverse, inverse + 9, SENTINEL);
		ASSERT_EQ(c.ok, invert3(c.m, inverse, c.order));
		for (int e = 0; e < 9; ++e)
			EXPECT_TRUE(sameBits(c.ok ? c.expected[e] : SENTINEL, inverse[e]))
			        << "element " << e;
	}
}

TEST(FitInvert3, WrongOrderReadsNothingAndInPlaceWorks)
{
	double dummy = SENTINEL;
	EXPECT_FALSE(invert3(nullptr, nullptr, 2));
	EXPECT_FALSE(invert3(&dummy, &dummy, -3));
	double m[9] = {4, 2, 1, 2, 5, 3, 1, 3, 6};
	double separate[9];
	ASSERT_TRUE(invert3(m, separate, 3));
	ASSERT_TRUE(invert3(m, m, 3));
	for (int e = 0; e < 9; ++e)
		EXPECT_TRUE(sameBits(separate[e], m[e])) << "element " << e;
}

// ---- Degenerate sets that rounding used to let through -----------------

TEST(FitDegenerate, LongLinesFailWhateverTheDeterminant)
{
	struct Case {
		const char *name;
		std::vector<double> coords;
	};
	const Case cases[] = {
	        {"266 points (k, k)", pointsOnDiagonal(266, 0, 0)},
	        {"267 points (k, k)", pointsOnDiagonal(267, 0, 0)},
	        {"242 points (50 + k, 10 + k)", pointsOnDiagonal(242, 50, 10)},
	        {"500 points (k, k)", pointsOnDiagonal(500, 0, 0)},
	        {"two fractional points", {0.1, 0.7, 0.3, 0.2}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		double center[2], radius;
		EXPECT_FALSE(fitPlane(c.coords, center, &radius));
	}
	// The first three are the sets whose determinant rounds away from zero.
	double det, center[2], radius;
	EXPECT_TRUE(literalFit(pointsOnDiagonal(267, 0, 0), center, &radius, &det));
	EXPECT_EQ(-4.0, det);
	EXPECT_TRUE(literalFit(pointsOnDiagonal(242, 50, 10), center, &radius, &det));
	EXPECT_EQ(4.0, det);
	EXPECT_TRUE(std::isnan(radius));
}

TEST(FitDegenerate, NonWholeCollinearSetsFail)
{
	// Points a + t d on a grid of whole numbers, scaled by 2^e: exact in
	// doubles, exactly collinear, fractional for e < 0 and beyond 2^25 for
	// large e, so that the exact expansion path decides them.
	std::mt19937_64 rng(11);
	for (int trial = 0; trial < 600; ++trial) {
		int e = static_cast<int>(rng() % 81) - 40;
		long long ax = static_cast<long long>(rng() % 2000001) - 1000000;
		long long ay = static_cast<long long>(rng() % 2000001) - 1000000;
		long long dx = static_cast<long long>(rng() % 201) - 100;
		long long dy = static_cast<long long>(rng() % 201) - 100;
		int count = 3 + static_cast<int>(rng() % 200);
		std::vector<double> grid;
		for (int i = 0; i < count; ++i) {
			long long t = static_cast<long long>(rng() % 2001) - 1000;
			grid.push_back(static_cast<double>(ax + t * dx));
			grid.push_back(static_cast<double>(ay + t * dy));
		}
		SCOPED_TRACE(::testing::Message() << "trial " << trial << " scale 2^" << e);
		std::vector<double> coords(grid.size());
		for (size_t i = 0; i < grid.size(); ++i)
			coords[i] = std::ldexp(grid[i], e);
		ASSERT_TRUE(wholeCollinear(grid));
		double center[2], radius;
		ASSERT_FALSE(fitPlane(coords, center, &radius));
		// One grid step on one coordinate puts that point off the line
		// (unless the whole set is one point); then the documented
		// arithmetic decides.
		grid[2 * (count / 2) + 1] += 1;
		for (size_t i = 0; i < grid.size(); ++i)
			coords[i] = std::ldexp(grid[i], e);
		double refCenter[2], refRadius, det;
		bool literal = literalFit(coords, refCenter, &refRadius, &det);
		bool finite = literal && std::isfinite(refCenter[0]) &&
		              std::isfinite(refCenter[1]) && std::isfinite(refRadius);
		bool offLine = !wholeCollinear(grid); // false when all points coincided
		ASSERT_EQ(finite && offLine, fitPlane(coords, center, &radius));
		if (finite && offLine) {
			EXPECT_TRUE(sameBits(refCenter[0], center[0]));
			EXPECT_TRUE(sameBits(refCenter[1], center[1]));
			EXPECT_TRUE(sameBits(refRadius, radius));
		}
	}
}

TEST(FitDegenerate, UncertifiableCoordinatesFail)
{
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	struct Case {
		const char *name;
		std::vector<double> coords;
	};
	/* 243 points (k, k) have a determinant that rounds away from zero, so
	 * only the scan stops them; the one uncertifiable point off their line,
	 * wherever it stands, must not be the one that shows a circle. */
	auto diagonalWith = [](int index) {
		std::vector<double> coords = pointsOnDiagonal(243, 0, 0);
		const double tiny[2] = {1e-300, 0};
		coords.insert(coords.begin() + 2 * index, tiny, tiny + 2);
		return coords;
	};
	const Case cases[] = {
	        {"diagonal after a tiny first point", diagonalWith(0)},
	        {"diagonal with a tiny second point", diagonalWith(1)},
	        {"diagonal before a tiny last point", diagonalWith(243)},
	        {"NaN coordinate", {340, 180, 140, 180, 240, nan}},
	        {"NaN first point", {nan, 180, 140, 180, 240, 280, 240, 80}},
	        {"infinite coordinate", {340, 180, 140, inf, 240, 280}},
	        {"huge coordinates", {1e300, 0, 0, 1e300, -1e300, 0}},
	        {"tiny coordinates", {1e-300, 0, 0, 1e-300, -1e-300, 0}},
	        {"subnormal coordinates", {5e-324, 0, 0, 5e-324, -5e-324, 0}},
	        {"max doubles", {1.7976931348623157e308, -1.7976931348623157e308, 0, 1, 1, 0}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(c.name);
		double center[2], radius;
		EXPECT_FALSE(fitPlane(c.coords, center, &radius));
	}
}

// ---- Properties over random sets ---------------------------------------

// Random whole-number collinear sets: along random rational directions,
// with repeats, across the window and far beyond it.
TEST(FitProperty, WholeNumberCollinearSetsNeverSucceed)
{
	std::mt19937_64 rng(20240611);
	int rounded = 0; // sets whose documented determinant is not exactly 0
	for (int trial = 0; trial < 3000; ++trial) {
		const int range = trial % 4 == 0   ? 480
		                  : trial % 4 == 1 ? 5000
		                  : trial % 4 == 2 ? 1 << 20
		                                   : 1 << 28;
		int count = static_cast<int>(rng() % 500) + 1;
		if (trial % 5 == 0)
			count = 400 + static_cast<int>(rng() % 101);
		long long dx = static_cast<long long>(rng() % 7) - 3,
		          dy = static_cast<long long>(rng() % 7) - 3;
		long long x0 = static_cast<long long>(rng() % (2 * range + 1)) - range;
		long long y0 = static_cast<long long>(rng() % (2 * range + 1)) - range;
		if (trial % 4 == 0) { // inside the 480 x 360 window
			x0 = static_cast<long long>(rng() % 481);
			y0 = static_cast<long long>(rng() % 361);
		}
		std::vector<double> coords;
		for (int i = 0; i < count; ++i) {
			long long t =
			        trial % 7 == 0 ? i : static_cast<long long>(rng() % 501) - 250;
			coords.push_back(static_cast<double>(x0 + t * dx));
			coords.push_back(static_cast<double>(y0 + t * dy));
		}
		ASSERT_TRUE(wholeCollinear(coords));
		double center[2], radius, det;
		ASSERT_FALSE(fitPlane(coords, center, &radius))
		        << "trial " << trial << " count " << count;
		if (literalFit(coords, center, &radius, &det))
			++rounded;
	}
	// The property is only worth having if rounding does produce non-zero
	// determinants among these sets.
	EXPECT_GT(rounded, 100);
}

// Random points scattered around circles of many sizes and centres, in the
// window and far beyond it: always a circle, finite, bit for bit the
// documented arithmetic, and close to the independent centred solution.
//
// Tolerance.  The uncentred normal equations hold magnitudes of L^2 (L: the
// largest coordinate, |centre| + r) in every element while the circle's
// shape is in differences of order r^2, so their relative accuracy falls
// like (L / r)^4 (measured here: the error stays below about 1e-12 r
// (L / r)^4).  The sets keep L / r <= 64, which covers a 10-pixel circle
// anywhere in the window, and the bound allowed is 1e-10 r (L / r)^4: from
// 1e-10 r for a circle round the origin to about 2e-3 r at L / r = 64.  A
// real fault (a wrong element, sign or order) errs by a fair part of r.
TEST(FitProperty, WellSpreadSetsSucceedAndAgree)
{
	std::mt19937_64 rng(7);
	std::uniform_real_distribution<double> unit(0.0, 1.0);
	double worst = 0;
	for (int trial = 0; trial < 4000; ++trial) {
		const bool whole = trial % 2 == 0;
		const bool inWindow = trial % 3 != 0;
		double radius, cx, cy, ratio;
		do {
			radius = 10 * std::pow(300.0, unit(rng)); // 10 to 3000, log-uniform
			cx = inWindow ? unit(rng) * 480 : (unit(rng) - 0.5) * 16000;
			cy = inWindow ? unit(rng) * 360 : (unit(rng) - 0.5) * 16000;
			ratio = (std::max(std::fabs(cx), std::fabs(cy)) + radius) / radius;
		} while (ratio > 64);
		int count = 3 + static_cast<int>(rng() % 498);
		if (trial % 4 == 1)
			count = 3 + static_cast<int>(rng() % 8);
		double phase = unit(rng) * 6.283185307179586;
		std::vector<double> coords;
		for (int i = 0; i < count; ++i) {
			// Spread over the whole turn: point i near angle i/count of it,
			// off the circle by up to 2.5% of the radius.
			double angle = phase + 6.283185307179586 * (i + 0.3 * unit(rng)) / count;
			double rr = radius * (1 + 0.05 * (unit(rng) - 0.5));
			double x = cx + rr * std::cos(angle), y = cy + rr * std::sin(angle);
			coords.push_back(whole ? std::floor(x + 0.5) : x);
			coords.push_back(whole ? std::floor(y + 0.5) : y);
		}
		SCOPED_TRACE(::testing::Message() << "trial " << trial << " count " << count
		                                  << " r " << radius << " L/r " << ratio);
		double center[2], r;
		ASSERT_TRUE(fitPlane(coords, center, &r));
		ASSERT_TRUE(std::isfinite(center[0]) && std::isfinite(center[1]) &&
		            std::isfinite(r));
		double refCenter[2], refRadius, det;
		ASSERT_TRUE(literalFit(coords, refCenter, &refRadius, &det));
		EXPECT_TRUE(sameBits(refCenter[0], center[0]));
		EXPECT_TRUE(sameBits(refCenter[1], center[1]));
		EXPECT_TRUE(sameBits(refRadius, r));
		long double ic[2], ir;
		centeredFit(coords, ic, &ir);
		double error = static_cast<double>(
		        std::max({std::fabs(ic[0] - center[0]), std::fabs(ic[1] - center[1]),
		                  std::fabs(ir - r)}));
		double bound = 1e-10 * radius * std::pow(ratio, 4);
		EXPECT_LE(error, bound);
		worst = std::max(worst, error / bound);
	}
	std::printf("worst error against the centred reference: %.3g of the bound\n", worst);
}

// Whole-number sets one step off a line: never a NaN or infinite result
// reported as success; when the fit succeeds it is exactly the documented
// arithmetic, and it fails only where that gives det 0 or a non-finite
// result.
TEST(FitProperty, NearlyCollinearSetsNeverSucceedWithNonFiniteResults)
{
	std::mt19937_64 rng(99);
	int succeeded = 0, failed = 0, notFinite = 0;
	for (int trial = 0; trial < 3000; ++trial) {
		int count = 3 + static_cast<int>(rng() % 498);
		long long dx = static_cast<long long>(rng() % 9) - 4,
		          dy = static_cast<long long>(rng() % 9) - 4;
		if (dx == 0 && dy == 0)
			dx = 1;
		// In the window, where the determinant is decided well, and far out
		// (10^6 and 10^8), where rounding swamps it and the arithmetic gives
		// det 0, NaN radii and circles that are nowhere near the points.
		const long long far = trial % 3 == 0 ? 0 : trial % 3 == 1 ? 1000000 : 100000000;
		long long x0 = far + static_cast<long long>(rng() % 481);
		long long y0 = far + static_cast<long long>(rng() % 361);
		std::vector<double> coords;
		for (int i = 0; i < count; ++i) {
			long long t = trial % 2 ? i : static_cast<long long>(rng() % 301) - 150;
			coords.push_back(static_cast<double>(x0 + t * dx));
			coords.push_back(static_cast<double>(y0 + t * dy));
		}
		int moved = static_cast<int>(rng() % count);
		coords[2 * moved + rng() % 2] += (rng() % 2) ? 1.0 : -1.0;
		bool collinear = wholeCollinear(coords);
		double center[2], radius;
		bool ok = fitPlane(coords, center, &radius);
		SCOPED_TRACE(::testing::Message() << "trial " << trial << " count " << count);
		if (collinear) {
			ASSERT_FALSE(ok);
			continue;
		}
		double refCenter[2], refRadius, det;
		bool literal = literalFit(coords, refCenter, &refRadius, &det);
		bool finite = literal && std::isfinite(refCenter[0]) &&
		              std::isfinite(refCenter[1]) && std::isfinite(refRadius);
		ASSERT_EQ(finite, ok);
		if (literal && !finite)
			++notFinite;
		if (!ok) {
			++failed;
			continue;
		}
		++succeeded;
		ASSERT_TRUE(std::isfinite(center[0]) && std::isfinite(center[1]) &&
		            std::isfinite(radius));
		EXPECT_TRUE(sameBits(refCenter[0], center[0]));
		EXPECT_TRUE(sameBits(refCenter[1], center[1]));
		EXPECT_TRUE(sameBits(refRadius, radius));
	}
	std::printf(
	        "nearly collinear: %d succeeded, %d failed (%d of them with det != 0 but a NaN or "
	        "infinite result)\n",
	        succeeded, failed, notFinite);
	EXPECT_GT(succeeded, 0);
	EXPECT_GT(notFinite, 0); // the sets do reach the case that must be refused
}

} // namespace
