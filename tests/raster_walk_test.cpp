/*
 * The midpoint walk as GL receives it: every case draws with the real
 * functions into GL feedback mode and compares the vertices GL got.
 */
#include "gl_window.h"
#include "raster.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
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
