/*
 * The rasterizer's number helpers: the rounded integer square root, the
 * roundings of the centre and radius, and the square.  No GL here, so these
 * also run compiled to WebAssembly under node (tests/wasm.cmake).
 */
#include "raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <utility>

/* ---- isqrtRound -------------------------------------------------------- */

TEST(RasterNumbers, IsqrtRoundDocumentedCases)
{
	const std::pair<int, int> cases[] = {{-5, 0}, {0, 0},  {1, 1},       {2, 1},
	                                     {3, 2},  {4, 2},  {6, 2},       {7, 3},
	                                     {12, 3}, {13, 4}, {INT_MIN, 0}, {-1, 0}};
	for (auto c : cases)
		EXPECT_EQ(isqrtRound(c.first), c.second) << "n " << c.first;
}

/* k is the nearest integer to sqrt(n) iff (k - 1/2)^2 < n < (k + 1/2)^2,
 * i.e. (2k - 1)^2 < 4n < (2k + 1)^2: exact in 64 bits for every int. */
static bool nearestRoot(long long n, long long k)
{
	return (2 * k - 1) * (2 * k - 1) < 4 * n && 4 * n < (2 * k + 1) * (2 * k + 1);
}

TEST(RasterNumbers, IsqrtRoundAgainstExactBounds)
{
	for (long long n = 1; n <= (1 << 22); n++)
		if (!nearestRoot(n, isqrtRound(static_cast<int>(n))))
			FAIL() << "n " << n << " gave " << isqrtRound(static_cast<int>(n));
	/* Around every rounding boundary k^2 + k and every square, up to the
	 * top of the int range. */
	for (long long k = 1; k * k <= INT_MAX; k++) {
		const long long around[] = {k * k - 1,     k * k,     k * k + 1,
		                            k * k + k - 1, k * k + k, k * k + k + 1};
		for (long long n : around)
			if (n >= 1 && n <= INT_MAX &&
			    !nearestRoot(n, isqrtRound(static_cast<int>(n))))
				FAIL() << "n " << n << " gave " << isqrtRound(static_cast<int>(n));
	}
	/* The range where 4n needs 33 bits, spread evenly to INT_MAX. */
	for (long long n = 1LL << 29; n <= INT_MAX; n += 7919)
		if (!nearestRoot(n, isqrtRound(static_cast<int>(n))))
			FAIL() << "n " << n << " gave " << isqrtRound(static_cast<int>(n));
	EXPECT_EQ(isqrtRound(INT_MAX), 46341); /* sqrt(2^31 - 1) = 46340.95 */
	EXPECT_EQ(isqrtRound(46340 * 46340 + 46340), 46340);
	EXPECT_EQ(isqrtRound(46340 * 46340 + 46341), 46341);
}

/* ---- roundToInt -------------------------------------------------------- */

struct RoundCase {
	double x;
	int expected;
};

static const double INF = std::numeric_limits<double>::infinity();
static const double NaN = std::numeric_limits<double>::quiet_NaN();

TEST(RasterNumbers, RoundToIntDouble)
{
	const RoundCase cases[] = {
	        {0.5, 1},
	        {1.5, 2},
	        {2.5, 3},
	        {-0.5, -1},
	        {-2.5, -3},
	        {2.49, 2},
	        {-2.49, -2},
	        {0.0, 0},
	        {-0.0, 0},
	        {std::nextafter(0.5, 0.0), 1}, /* the sum with 0.5 rounds up to 1.0 */
	        {-std::nextafter(0.5, 0.0), -1},
	        {NaN, 0},
	        {INF, 0},
	        {-INF, 0},
	        {1e300, 0},
	        {-1e300, 0},
	        {2147483647.0, INT_MAX},
	        {2147483646.5, INT_MAX},
	        {-2147483648.0, INT_MIN},
	        /* Just beyond the int range: the low 32 bits of the truncation. */
	        {2147483647.5, INT_MIN},
	        {2147483648.0, INT_MIN},
	        {2147483649.0, INT_MIN + 1},
	        {-2147483649.0, INT_MAX},
	        {4294967296.0 + 7.0, 7},
	        {-4294967296.0 - 7.0, -7},
	        {4611686018427387904.0 + 305419264.0, 305419264}, /* 2^62 + 0x12345400 */
	        {-(4611686018427387904.0 + 305419264.0), -305419264},
	        {std::nextafter(9223372036854775808.0, 0.0), -1024}, /* 2^63 - 1024 */
	        {9223372036854775808.0, 0},
	        {-9223372036854775808.0, 0}, /* |sum| >= 2^63 */
	};
	for (const RoundCase &c : cases)
		EXPECT_EQ(roundToInt(c.x), c.expected) << "x " << c.x;
}

/* The 64-bit rounding of the clipped walk's centre and radius: roundToInt
 * where its result fits an int, the nearest integer (halves away) up to
 * 2^53, and refusal beyond, with the output untouched. */
TEST(RasterNumbers, RoundToInt64)
{
	const double TWO52 = 4503599627370496.0, TWO53 = 9007199254740992.0;
	const struct {
		double x;
		bool ok;
		int64_t expected;
	} cases[] = {
	        {0.5, true, 1},
	        {-2.5, true, -3},
	        {2.49, true, 2},
	        {-0.0, true, 0},
	        {std::nextafter(0.5, 0.0), true, 1}, /* as roundToInt: the sum rounds up */
	        {2147483647.0, true, INT_MAX},
	        {-2147483648.0, true, INT_MIN},
	        /* beyond the int range, where roundToInt would wrap */
	        {2147483647.5, true, 2147483648LL},
	        {-2147483648.5, true, -2147483649LL},
	        {1e15 + 0.5, true, 1000000000000001LL},
	        {-(TWO52 - 0.5), true, -4503599627370496LL},
	        /* from 2^52 every double is whole, and adding 0.5 would round
		 * an odd one to the even above it */
	        {TWO52 + 1, true, 4503599627370497LL},
	        {-(TWO52 + 3), true, -4503599627370499LL},
	        {TWO53 - 1, true, 9007199254740991LL},
	        {-(TWO53 - 1), true, -9007199254740991LL},
	        {TWO53, false, 0},
	        {-TWO53, false, 0},
	        {1e300, false, 0},
	        {NaN, false, 0},
	        {INF, false, 0},
	        {-INF, false, 0},
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << "x " << std::setprecision(17) << c.x);
		int64_t out = 0x5eed;
		ASSERT_EQ(roundToInt64(c.x, &out), c.ok);
		EXPECT_EQ(out, c.ok ? c.expected : 0x5eed);
	}
}

TEST(RasterNumbers, RoundToIntFloat)
{
	const float inf = std::numeric_limits<float>::infinity();
	const struct {
		float x;
		int expected;
	} cases[] = {
	        {0.5f, 1},
	        {1.5f, 2},
	        {2.5f, 3},
	        {-0.5f, -1},
	        {-2.5f, -3},
	        {2.49f, 2},
	        {0.0f, 0},
	        {-0.0f, 0},
	        {std::nextafter(0.5f, 0.0f), 0}, /* widened to double, the sum is exact */
	        {-std::nextafter(0.5f, 0.0f), 0},
	        {std::numeric_limits<float>::quiet_NaN(), 0},
	        {inf, 0},
	        {-inf, 0},
	        {8388607.5f, 8388608},
	        {16777216.0f, 16777216},
	        {2147483648.0f, INT_MIN},
	        {-2147483648.0f, INT_MIN},
	        {3000000000.0f, -1294967296},
	        {-3000000000.0f, 1294967296},
	        {1e30f, 0},
	        {-1e30f, 0},
	        {9223372036854775808.0f, 0},
	        {8589935616.0f, 1024},       /* 2^33 + 2^10 */
	        {9223371487098961920.0f, 0}, /* 2^63 - 2^39: low 32 bits all zero */
	};
	for (const auto &c : cases)
		EXPECT_EQ(roundToInt(c.x), c.expected) << "x " << c.x;
}

TEST(RasterNumbers, Sqr)
{
	EXPECT_EQ(sqr(7), 49);
	EXPECT_EQ(sqr(-46340), 2147395600);
	EXPECT_EQ(sqr(46341), -2147479015); /* 2147488281 - 2^32 */
	EXPECT_EQ(sqr(INT_MIN), 0);
	EXPECT_EQ(sqr(1.5f), 2.25f);
	EXPECT_EQ(sqr(-3.0f), 9.0f);
}
