/*
 * The midpoint walk as GL receives it: every case draws with the real
 * functions into GL feedback mode and compares the vertices GL got.
 */
#include "gl_window.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <iomanip>
#include <limits>
#include <set>
#include <utility>
#include <vector>

typedef std::vector<Vertex2> Vertices;

/* Everything drawCircle sends for a circle that stays well inside the
 * capture limit: the rectangle is the circle's box plus a margin, so any
 * stray vertex shows up too. */
static Vertices capture(const std::function<void()> &draw, long long cx, long long cy,
                        long long reach)
{
	openTestWindow();
	bool overflow = false;
	Vertices v =
	        captureVertices(draw, cx - reach, cy - reach, cx + reach, cy + reach, &overflow);
	EXPECT_FALSE(overflow);
	return v;
}

static Vertices circle(int cx, int cy, int r)
{
	long long reach = (r < 0 ? -static_cast<long long>(r) : r) + 4;
	return capture([=] { drawCircle(cx, cy, r); }, cx, cy, reach);
}

static Vertices shifted(const Vertices &v, long long dx, long long dy)
{
	Vertices out;
	for (const Vertex2 &p : v)
		out.push_back({p.x + dx, p.y + dy});
	return out;
}

static size_t distinct(const Vertices &v)
{
	std::set<std::pair<long long, long long>> s;
	for (const Vertex2 &p : v)
		s.insert({p.x, p.y});
	return s.size();
}

/* No error pending before, none after, and GL is outside glBegin ... glEnd
 * afterwards: glGetError inside a pair would itself give
 * GL_INVALID_OPERATION. */
static void expectCleanPair(const std::function<void()> &draw)
{
	openTestWindow();
	while (glGetError() != GL_NO_ERROR) {}
	draw();
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

/* ---- the documented sequences ----------------------------------------- */

struct SequenceCase {
	int r;
	Vertices expected; /* around (0, 0) */
};

static const SequenceCase SEQUENCES[] = {
        {0, {{0, 0}}},
        {1,
         {{0, 1},
          {0, -1},
          {0, 1},
          {0, -1},
          {1, 0},
          {1, 0},
          {-1, 0},
          {-1, 0},
          {1, 0},
          {1, 0},
          {-1, 0},
          {-1, 0}}},
        {2, {{0, 2},  {0, -2},  {0, 2},  {0, -2}, {2, 0},   {2, 0},  {-2, 0},
             {-2, 0}, {1, 2},   {1, -2}, {-1, 2}, {-1, -2}, {2, 1},  {2, -1},
             {-2, 1}, {-2, -1}, {2, 1},  {2, -1}, {-2, 1},  {-2, -1}}},
        {3, {{0, 3},  {0, -3},  {0, 3},  {0, -3}, {3, 0},   {3, 0},  {-3, 0},
             {-3, 0}, {1, 3},   {1, -3}, {-1, 3}, {-1, -3}, {3, 1},  {3, -1},
             {-3, 1}, {-3, -1}, {2, 2},  {2, -2}, {-2, 2},  {-2, -2}}},
        {-1, {{0, -1}, {0, 1}, {0, -1}, {0, 1}}},
};

TEST(RasterWalk, DocumentedSequencesAroundOriginAndElsewhere)
{
	const std::pair<int, int> centers[] = {{0, 0}, {137, -59}, {-4000, 2500}};
	for (const SequenceCase &c : SEQUENCES)
		for (auto center : centers) {
			SCOPED_TRACE(testing::Message() << "r " << c.r << " centre " << center.first
			                                << "," << center.second);
			EXPECT_EQ(circle(center.first, center.second, c.r),
			          shifted(c.expected, center.first, center.second));
		}
}

/* ---- counts, distinct pixels, end points ------------------------------- */

struct CountCase {
	int r;
	size_t vertices, pixels;
	bool walks; /* the closing group is the walk's end point */
	int endX, endY;
};

static const CountCase COUNTS[] = {
        {0, 1, 1, false, 0, 0},   {1, 12, 4, true, 1, 0},        {2, 20, 12, true, 2, 1},
        {3, 20, 16, true, 2, 2},  {4, 28, 24, true, 3, 3},       {5, 36, 28, true, 4, 3},
        {10, 60, 56, true, 7, 7}, {100, 572, 564, true, 71, 70}, {-1, 4, 2, false, 0, 0},
        {-7, 4, 2, false, 0, 0},  {-100, 4, 2, false, 0, 0},
};

TEST(RasterWalk, VertexCountsDistinctPixelsAndEndPoints)
{
	for (const CountCase &c : COUNTS) {
		SCOPED_TRACE(testing::Message() << "r " << c.r);
		Vertices v = circle(11, 7, c.r);
		EXPECT_EQ(v.size(), c.vertices);
		EXPECT_EQ(distinct(v), c.pixels);
		if (c.walks && v.size() >= 4) {
			/* The closing group: (cx +- x, cy +- y) of the final x, y. */
			Vertices tail(v.end() - 4, v.end());
			Vertices want = {{11 + c.endX, 7 + c.endY},
			                 {11 + c.endX, 7 - c.endY},
			                 {11 - c.endX, 7 + c.endY},
			                 {11 - c.endX, 7 - c.endY}};
			EXPECT_EQ(tail, want);
		}
		if (c.r < 0) {
			/* Below and above the centre at distance |r|, each twice. */
			Vertices want = {
			        {11, 7 + c.r}, {11, 7 - c.r}, {11, 7 + c.r}, {11, 7 - c.r}};
			EXPECT_EQ(v, want);
		}
	}
}

/* The structure every radius shares: 8K + 4 vertices; the four axis pixels
 * twice in the first pass; the closing group either new diagonal pixels or a
 * repeat of the last pass's second group; every pixel of the walk at the
 * documented distance band.  Checked over a sweep of radii, so an off-by-one
 * in the loop end shows at whichever radius it first bites. */
TEST(RasterWalk, StructureOverRadiusSweep)
{
	for (int r = 1; r <= 400; r++) {
		SCOPED_TRACE(testing::Message() << "r " << r);
		Vertices v = circle(0, 0, r);
		ASSERT_EQ(v.size() % 8, 4u);
		size_t k = (v.size() - 4) / 8;
		Vertices first(v.begin(), v.begin() + 8);
		Vertices axes = {{0, r}, {0, -r}, {0, r},  {0, -r},
		                 {r, 0}, {r, 0},  {-r, 0}, {-r, 0}};
		EXPECT_EQ(first, axes);
		const Vertex2 &end = v[v.size() - 4];
		bool onDiagonal = end.x == end.y;
		EXPECT_TRUE(onDiagonal || end.y == end.x - 1);
		if (!onDiagonal) {
			Vertices tail(v.end() - 4, v.end());
			Vertices lastSecond(v.end() - 8, v.end() - 4);
			EXPECT_EQ(tail, lastSecond);
		}
		EXPECT_EQ(distinct(v), onDiagonal ? 8 * k : 8 * k - 4);
		for (const Vertex2 &p : v) {
			/* The midpoint band: r^2 - m <= x^2 + y^2 < r^2 + m, m the
			 * larger of |x| and |y| (the row is the nearest integer to
			 * the exact circle's). */
			long long q = p.x * p.x + p.y * p.y;
			long long m = p.x * p.x < p.y * p.y ? std::llabs(p.y) : std::llabs(p.x);
			EXPECT_LT(q, static_cast<long long>(r) * r + m) << p.x << "," << p.y;
			EXPECT_GE(q, static_cast<long long>(r) * r - m) << p.x << "," << p.y;
		}
	}
}

TEST(RasterWalk, OneBalancedBeginEndAndNoError)
{
	const int radii[] = {0, 1, 5, 100, -3, INT_MIN};
	for (int r : radii) {
		SCOPED_TRACE(testing::Message() << "r " << r);
		expectCleanPair([=] { drawCircle(240, 180, r); });
		expectCleanPair([=] { drawCircleClipped(240, 180, r, {0, 0, 479, 359}); });
	}
	expectCleanPair([] { drawCircleClipped(240, 180, 50, {10, 10, 0, 0}); });
	expectCleanPair([] { drawCircleR(240, 180, 7.5f); });
	expectCleanPair([] { drawCircleF(240.5f, 180.5f, 7.5f); });
	expectCleanPair([] { drawCircleThrough(240, 180, 243, 184); });
	expectCleanPair([] { drawCircleThroughF(240.f, 180.f, 243.f, 184.f); });
}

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

/* ---- the further entry points ------------------------------------------ */

struct EntryCase {
	const char *name;
	std::function<void()> draw;
	int cx, cy, r; /* the drawCircle it must equal */
};

TEST(RasterEntries, EqualTheirDrawCircle)
{
	const EntryCase cases[] = {
	        {"Through 3-4-5", [] { drawCircleThrough(0, 0, 3, 4); }, 0, 0, 5},
	        {"Through diagonal", [] { drawCircleThrough(10, 10, 11, 11); }, 10, 10, 1},
	        {"Through same point", [] { drawCircleThrough(-20, 30, -20, 30); }, -20, 30, 0},
	        {"Through sqrt 8 = 2.83", [] { drawCircleThrough(5, 5, 7, 7); }, 5, 5, 3},
	        {"Through sqrt 13 = 3.61", [] { drawCircleThrough(5, 5, 8, 7); }, 5, 5, 4},
	        /* differences beyond 46340: the squares leave int, the radius is
		 * the nearest integer to the exact distance */
	        {"Through 30000-40000", [] { drawCircleThrough(0, 0, 30000, -40000); }, 0, 0,
	         50000},
	        {"Through 50000", [] { drawCircleThrough(-100, 0, 49900, 0); }, -100, 0, 50000},
	        /* not a square: 46341.67 rounds up */
	        {"Through 46341-250", [] { drawCircleThrough(0, 0, 46341, 250); }, 0, 0, 46342},
	        {"R 7.5", [] { drawCircleR(3, 4, 7.5f); }, 3, 4, 8},
	        {"R 7.49", [] { drawCircleR(3, 4, 7.49f); }, 3, 4, 7},
	        {"R -2.5", [] { drawCircleR(3, 4, -2.5f); }, 3, 4, -3},
	        {"R NaN", [] { drawCircleR(3, 4, std::numeric_limits<float>::quiet_NaN()); }, 3, 4,
	         0},
	        {"F halves", [] { drawCircleF(10.5f, -10.5f, 4.5f); }, 11, -11, 5},
	        {"F below halves", [] { drawCircleF(10.49f, -10.49f, 4.49f); }, 10, -10, 4},
	        {"ThroughF 3-4-5", [] { drawCircleThroughF(0.4f, 0.0f, 3.4f, 4.0f); }, 0, 0, 5},
	        /* sum 2.5 in float rounds to 3; isqrtRound(3) = 2 */
	        {"ThroughF sum 2.5", [] { drawCircleThroughF(0.f, 0.f, 1.5f, 0.5f); }, 0, 0, 2},
	        {"ThroughF sum 2.25", [] { drawCircleThroughF(1.f, 1.f, 2.5f, 1.f); }, 1, 1, 1},
	};
	for (const EntryCase &c : cases) {
		SCOPED_TRACE(c.name);
		/* The whole circle where it fits the capture, else the top of it. */
		long long reach = std::llabs(c.r) + 4, half = reach < 6000 ? reach : 6000;
		long long top = c.cy + reach,
		          bottom = top - (2 * reach < 12000 ? 2 * reach : 12000);
		auto grab = [&](const std::function<void()> &draw) {
			openTestWindow();
			return captureVertices(draw, c.cx - half, bottom, c.cx + half, top);
		};
		Vertices want = grab([&] { drawCircle(c.cx, c.cy, c.r); });
		EXPECT_FALSE(want.empty());
		EXPECT_EQ(grab(c.draw), want);
	}
}

/* ---- extreme arguments -------------------------------------------------- */

/* Coordinates beyond 16 million cannot come back exactly from GL (it holds
 * them as floats), so these cases look through a view of the whole int range
 * instead: the count is exact, the positions good to a few hundred units,
 * enough to tell a wrapped coordinate (the other end of the range) from one
 * that was not. */
static std::vector<std::pair<float, float>> captureWide(const std::function<void()> &draw)
{
	openTestWindow();
	static std::vector<GLfloat> buffer(1 << 20);
	GLint viewport[4];
	glGetIntegerv(GL_VIEWPORT, viewport);
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	const double edge = 2147483648.0 * 1.01;
	glOrtho(-edge, edge, -edge, edge, -1.0, 1.0);
	glViewport(0, 0, 16384, 16384);
	glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
	glRenderMode(GL_FEEDBACK);
	draw();
	GLint n = glRenderMode(GL_RENDER);
	glPopMatrix();
	glViewport(viewport[0], viewport[1], viewport[2], viewport[3]);
	EXPECT_GE(n, 0);
	std::vector<std::pair<float, float>> out;
	for (GLint i = 0; i + 2 < n; i += 3) {
		EXPECT_EQ(buffer[i], static_cast<GLfloat>(GL_POINT_TOKEN));
		/* back to int units */
		out.push_back({static_cast<float>((buffer[i + 1] / 8192.0 - 1.0) * edge),
		               static_cast<float>((buffer[i + 2] / 8192.0 - 1.0) * edge)});
	}
	return out;
}

TEST(RasterExtremes, WrappedCoordinatesAndNegativeRadii)
{
	/* Centre at the top of the int range: every vertex to the right of it
	 * wraps to the bottom end, as 32-bit arithmetic would. */
	auto v = captureWide([] { drawCircle(INT_MAX - 1, 0, 3); });
	ASSERT_EQ(v.size(), 20u);
	int wrapped = 0;
	for (auto p : v)
		wrapped += p.first < -2.0e9f;
	EXPECT_EQ(wrapped,
	          6); /* cx + 3 four times, cx + 2 (the diagonal) twice; cx + 1 is INT_MAX */
	/* The most negative radius: the closing group at distance 2^31 wraps
	 * onto itself (cy +- INT_MIN are both INT_MIN). */
	v = captureWide([] { drawCircle(0, 0, INT_MIN); });
	ASSERT_EQ(v.size(), 4u);
	for (auto p : v) {
		EXPECT_EQ(p.first, 0.0f);
		EXPECT_LT(p.second, -2.0e9f);
	}
	v = captureWide([] { drawCircle(INT_MIN, INT_MAX, -5); });
	ASSERT_EQ(v.size(), 4u);
	EXPECT_GT(v[0].second, 2.0e9f);  /* cy + r = INT_MAX - 5 */
	EXPECT_LT(v[1].second, -2.0e9f); /* cy - r = INT_MAX + 5, wrapped to the bottom */
}

/* Any int arguments end, without error and (in the sanitizer build)
 * without undefined behaviour, as long as the radius is small enough for
 * the walk to end in a unit test's time; the count shows the walk ran. */
TEST(RasterExtremes, AnyIntArgumentsEnd)
{
	const int ends[] = {INT_MIN, INT_MIN + 1, -1, 0, 1, INT_MAX - 1, INT_MAX};
	const int radii[] = {INT_MIN, -1, 0, 1, 2, 3, 100};
	for (int cx : ends)
		for (int cy : ends)
			for (int r : radii) {
				SCOPED_TRACE(testing::Message() << cx << " " << cy << " " << r);
				size_t want = r == 0     ? 1
				              : r < 0    ? 4
				              : r == 1   ? 12
				              : r == 100 ? 572
				                         : 20;
				EXPECT_EQ(captureWide([=] { drawCircle(cx, cy, r); }).size(), want);
			}
	/* drawCircleThrough at the ends of the range with distances that keep
	 * the walk short; the ones whose distance is itself near 2^31 would
	 * walk 1.5e9 passes and are left to the wider arithmetic of the clipped
	 * form. */
	const struct {
		int cx, cy, px, py;
		size_t want;
	} through[] = {
	        {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 1},
	        {INT_MIN, INT_MIN, INT_MIN + 3, INT_MIN + 4, 36}, /* radius 5 */
	        {INT_MAX, INT_MIN, INT_MAX - 3, INT_MIN + 4, 36},
	        {INT_MIN, 0, INT_MIN, 1, 12},
	};
	for (const auto &t : through) {
		SCOPED_TRACE(testing::Message()
		             << t.cx << " " << t.cy << " " << t.px << " " << t.py);
		EXPECT_EQ(captureWide([=] { drawCircleThrough(t.cx, t.cy, t.px, t.py); }).size(),
		          t.want);
	}
	/* Float entry points with values no int describes: NaN and infinite
	 * centres round to 0, huge ones to their low 32 bits. */
	EXPECT_EQ(captureWide([] { drawCircleF(NAN, INFINITY, 2.0f); }).size(), 20u);
	EXPECT_EQ(captureWide([] { drawCircleF(1e30f, -1e30f, -INFINITY); }).size(), 1u);
	EXPECT_EQ(captureWide([] { drawCircleThroughF(0.f, 0.f, 1e30f, 1e30f); }).size(), 1u);
	EXPECT_EQ(captureWide([] { drawCircleThroughF(NAN, 0.f, 0.f, 0.f); }).size(), 1u);
}
