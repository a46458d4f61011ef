/*
 * drawCircleClipped against the full walk filtered to the rectangle, vertex
 * for vertex.  Two references: drawCircle itself through GL feedback (the
 * capture drops what lies outside the rectangle, as clipping must), and an
 * independent walk on the CPU for many more cases, larger radii and ranges
 * where drawCircle's 32 bits no longer hold.  The clipped output is always
 * captured with a wide margin around its rectangle, so a vertex sent outside
 * the rectangle shows up as a difference.
 */
#include "gl_window.h"
#include "raster.h"
#include "reference_walk.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <random>
#include <vector>

typedef std::vector<Vertex2> Vertices;

struct Case {
	long long cx, cy, r;
	PixelRect rect;
};

static std::ostream &operator<<(std::ostream &o, const Case &c)
{
	return o << "centre (" << c.cx << ", " << c.cy << ") r " << c.r << " rect [" << c.rect.left
	         << ", " << c.rect.right << "] x [" << c.rect.bottom << ", " << c.rect.top << "]";
}

/* The reference walk (coordinates within 2^54 for the cases here), keeping
 * the vertices inside the rectangle. */
static Vertices walkInside(const Case &c)
{
	Vertices out;
	const PixelRect &q = c.rect;
	referenceWalk(c.cx, c.cy, c.r, [&](long long x, long long y) {
		if (x >= q.left && x <= q.right && y >= q.bottom && y <= q.top)
			out.push_back({x, y});
	});
	return out;
}

/* Margin around the rectangle when capturing the clipped output: anything it
 * sends up to this far outside would be seen. */
static const int MARGIN = 2000;

static Vertices captureClipped(const Case &c)
{
	openTestWindow();
	bool overflow = false;
	Vertices v = captureVertices([&] { drawCircleClipped(c.cx, c.cy, c.r, c.rect); },
	                             static_cast<long long>(c.rect.left) - MARGIN,
	                             static_cast<long long>(c.rect.bottom) - MARGIN,
	                             static_cast<long long>(c.rect.right) + MARGIN,
	                             static_cast<long long>(c.rect.top) + MARGIN, &overflow);
	EXPECT_FALSE(overflow);
	return v;
}

static Vertices captureFullWalk(const Case &c)
{
	openTestWindow();
	bool overflow = false;
	Vertices v = captureVertices(
	        [&] {
		        drawCircle(static_cast<int>(c.cx), static_cast<int>(c.cy),
		                   static_cast<int>(c.r));
	        },
	        c.rect.left, c.rect.bottom, c.rect.right, c.rect.top, &overflow);
	EXPECT_FALSE(overflow);
	return v;
}

/* Number of point vertices GL received, wherever in the int plane they lie
 * (a view of the whole range; positions are not read). */
static int countAll(const std::function<void()> &draw)
{
	openTestWindow();
	static std::vector<GLfloat> buffer(1 << 22);
	glMatrixMode(GL_PROJECTION);
	glPushMatrix();
	glLoadIdentity();
	const double edge = 2147483648.0 * 1.01;
	glOrtho(-edge, edge, -edge, edge, -1.0, 1.0);
	glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_2D, buffer.data());
	glRenderMode(GL_FEEDBACK);
	draw();
	GLint n = glRenderMode(GL_RENDER);
	glPopMatrix();
	EXPECT_GE(n, 0);
	return n / 3;
}

/* ---- random circles ------------------------------------------------------ */

struct Generator {
	std::mt19937_64 rng;
	long long uniform(long long lo, long long hi) /* inclusive */
	{
		return lo +
		       static_cast<long long>(rng() % static_cast<unsigned long long>(hi - lo + 1));
	}
	/* Log-uniform over [1, max], with the small radii (and 0 and a few
	 * negatives) well represented. */
	long long radius(long long max)
	{
		int kind = static_cast<int>(uniform(0, 19));
		if (kind == 0)
			return uniform(-5, 0);
		if (kind < 4)
			return uniform(1, 12);
		double e = std::log(static_cast<double>(max)) *
		           static_cast<double>(uniform(0, 1 << 20)) / (1 << 20);
		return static_cast<long long>(std::exp(e));
	}
	PixelRect rect(int maxSide, int spread)
	{
		int w = static_cast<int>(uniform(1, maxSide)),
		    h = static_cast<int>(uniform(1, maxSide));
		/* thin rectangles and single pixels now and then */
		if (uniform(0, 9) == 0)
			w = static_cast<int>(uniform(1, 3));
		if (uniform(0, 9) == 0)
			h = static_cast<int>(uniform(1, 3));
		int left = static_cast<int>(uniform(-spread, spread));
		int bottom = static_cast<int>(uniform(-spread, spread));
		return {left, bottom, left + w - 1, bottom + h - 1};
	}
	/* A centre inside the rectangle, far outside it, or placed so that the
	 * circle just grazes an edge or a corner (to within a few pixels). */
	void center(Case &c, long long far)
	{
		const PixelRect &q = c.rect;
		long long r = c.r < 0 ? -c.r : c.r;
		int kind = static_cast<int>(uniform(0, 3));
		if (kind == 0) {
			c.cx = uniform(q.left, q.right);
			c.cy = uniform(q.bottom, q.top);
		} else if (kind == 1) {
			c.cx = uniform(q.left - far, q.right + far);
			c.cy = uniform(q.bottom - far, q.top + far);
		} else if (kind == 2) {
			/* an edge: the circle's extreme column or row near it */
			long long edgeX = uniform(0, 1) ? q.left : q.right;
			long long edgeY = uniform(0, 1) ? q.bottom : q.top;
			long long jitter = uniform(-3, 3);
			if (uniform(0, 1)) {
				c.cx = edgeX + (uniform(0, 1) ? r : -r) + jitter;
				c.cy = uniform(q.bottom, q.top);
			} else {
				c.cx = uniform(q.left, q.right);
				c.cy = edgeY + (uniform(0, 1) ? r : -r) + jitter;
			}
		} else {
			/* a corner: the circle passes within a few pixels of it */
			long long x = uniform(0, 1) ? q.left : q.right;
			long long y = uniform(0, 1) ? q.bottom : q.top;
			double a = static_cast<double>(uniform(0, 1 << 20)) / (1 << 20) *
			           6.283185307179586;
			c.cx = x + static_cast<long long>(std::llround(r * std::cos(a))) +
			       uniform(-2, 2);
			c.cy = y + static_cast<long long>(std::llround(r * std::sin(a))) +
			       uniform(-2, 2);
		}
	}
};

/* Against GL's own drawCircle: radii up to 3*10^5, and some in the
 * millions; rectangles up to 3000 pixels a side. */
TEST(RasterClip, EqualsFilteredDrawCircleThroughGL)
{
	Generator g{std::mt19937_64(20240611)};
	for (int i = 0; i < 400; i++) {
		Case c;
		c.r = i < 8 ? g.uniform(1000000, 4000000) : g.radius(300000);
		c.rect = g.rect(i % 3 == 0 ? 3000 : 600, 3000);
		g.center(c, 4 * (c.r < 0 ? -c.r : c.r) + 100);
		SCOPED_TRACE(testing::Message() << "case " << i << ": " << c);
		Vertices want = captureFullWalk(c);
		ASSERT_EQ(captureClipped(c), want);
		ASSERT_EQ(walkInside(c), want); /* and the CPU reference agrees */
	}
}

/* Against the CPU walk: many more cases, radii up to 10^7, centres up to
 * several radii away.  The rectangles stay within +-2^20 so that GL (which
 * holds coordinates as floats) hands them back exactly. */
TEST(RasterClip, EqualsFilteredReferenceWalk)
{
	Generator g{std::mt19937_64(7)};
	for (int i = 0; i < 3000; i++) {
		Case c;
		c.r = g.radius(10000000);
		c.rect = g.rect(i % 2 ? 500 : 3000, 1 << 20);
		g.center(c, 3 * (c.r < 0 ? -c.r : c.r) + 100);
		SCOPED_TRACE(testing::Message() << "case " << i << ": " << c);
		ASSERT_EQ(captureClipped(c), walkInside(c));
	}
}

/* Where drawCircle's 32 bits no longer hold: the clipped walk is still the
 * exact walk.  A radius beyond 2^31 whose centre lies below the window, one
 * at 2^30 (2r + 5 leaves the int range), and centres near +-10^9.  The
 * reference walks 1.5 * 10^9 passes here: the slow case of this file. */
TEST(RasterClip, EqualsReferenceBeyondThe32BitRange)
{
	const long long big = (1LL << 31) + 300;
	const long long diag = (1LL << 30) + 3, off = 759250127; /* diag / sqrt 2, rounded */
	const Case cases[] = {
	        /* top of the circle in the window; cy - r and 2r + 5 beyond int */
	        {240, 180 - big, big, {-1, -1, 480, 360}},
	        /* the walk's end near the diagonal, at a radius where 2r + 5
		 * leaves the int range */
	        {240 - off, 180 - off, diag, {-1, -1, 480, 360}},
	};
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c);
		Vertices want = walkInside(c);
		EXPECT_FALSE(want.empty());
		EXPECT_EQ(captureClipped(c), want);
	}
}

/* ---- huge radii, up to the 2^53 limit ------------------------------------ */

/* referenceBandRow gives the walk's row at pass x from its defining band;
 * EqualsFilteredReferenceWalk and the support's own check that the
 * reference walk follows the band (support/reference_walk_test.cpp)
 * establish that the walk follows it. */

/* The passes near a rectangle far from the diagonal, one by one from the
 * band, for radii no walk could run through: the expected sequence in pass
 * order with each pass's eight vertices filtered. */
static Vertices bandReference(const Case &c)
{
	const PixelRect &q = c.rect;
	long long lo[2] = {q.left - c.cx, c.cx - q.right}, hi[2] = {q.right - c.cx, c.cx - q.left};
	long long rlo[2] = {q.bottom - c.cy, c.cy - q.top},
	          rhi[2] = {q.top - c.cy, c.cy - q.bottom};
	std::vector<long long> passes;
	for (int s = 0; s < 2; s++) {
		for (long long x = lo[s]; x <= hi[s]; x++)
			if (x >= 0)
				passes.push_back(x);
		for (long long x = rlo[s]; x <= rhi[s]; x++)
			if (x >= 0)
				passes.push_back(x);
	}
	std::sort(passes.begin(), passes.end());
	passes.erase(std::unique(passes.begin(), passes.end()), passes.end());
	Vertices out;
	auto put = [&](long long x, long long y) {
		if (x >= q.left && x <= q.right && y >= q.bottom && y <= q.top)
			out.push_back({x, y});
	};
	for (long long x : passes) {
		if (x >= c.r)
			continue;
		long long y = referenceBandRow(c.r, x);
		if (y <= x)
			continue; /* beyond the walk's last pass */
		EXPECT_GT(y, x + 2) << "the rectangle must lie away from the walk's end";
		put(c.cx + x, c.cy + y);
		put(c.cx + x, c.cy - y);
		put(c.cx - x, c.cy + y);
		put(c.cx - x, c.cy - y);
		put(c.cx + y, c.cy + x);
		put(c.cx + y, c.cy - x);
		put(c.cx - y, c.cy + x);
		put(c.cx - y, c.cy - x);
	}
	return out;
}

TEST(RasterClip, HugeRadiiAgainstTheirBand)
{
	const long long L = 1LL << 53;
	struct Huge {
		long long r;
		double angle; /* where the circle crosses the rectangle */
	};
	const Huge huge[] = {{L, 1.5707963267948966},  {L, 1.0471975511965976},
	                     {L, 0.5235987755982988},  {L - 12345, 2.0},
	                     {L / 2 + 7, -1.2},        {1LL << 40, 0.3},
	                     {123456789012345LL, 4.0}, {L, 0.0}};
	const PixelRect rect = {-1, -1, 480, 360};
	std::vector<Case> cases;
	for (const Huge &h : huge) {
		/* centre so that the point at the angle lands inside the window */
		Case c = {240 - static_cast<long long>(std::llround(h.r * std::cos(h.angle))),
		          180 - static_cast<long long>(std::llround(h.r * std::sin(h.angle))), h.r,
		          rect};
		if (c.cx < -L || c.cx > L || c.cy < -L || c.cy > L)
			continue;
		cases.push_back(c);
	}
	/* A row whose 4v = 4(r^2 - x^2) is one below a square, so that its
	 * root in doubles rounds up to that square's root: with t = 2^23,
	 * r = 5t + 4 and x = 3t + 2, 4v = (8t + 7)^2 - 1 and the row is 4t + 3,
	 * not 4t + 4.  The centre puts that vertex on (100, 180). */
	const long long t = 1LL << 23;
	cases.push_back({100 - (3 * t + 2), 180 - (4 * t + 3), 5 * t + 4, {100, 170, 110, 190}});
	for (const Case &c : cases) {
		SCOPED_TRACE(testing::Message() << c);
		Vertices want = bandReference(c);
		EXPECT_FALSE(want.empty());
		EXPECT_EQ(captureClipped(c), want);
	}
	/* Top row of r = 2^53 around (0, 0) seen from above: the row stays at
	 * y = r while x^2 < r, so its last column is ceil(sqrt(r)) - 1 = 94906265
	 * (94906265.6 is sqrt(2^53)); the next row starts there. */
	Case top = {-94906265, 100 - L, L, {-3, 95, 3, 105}};
	Vertices want = {{-3, 100}, {-2, 100}, {-1, 100}, {0, 100}, {1, 99}, {2, 99}, {3, 99}};
	EXPECT_EQ(captureClipped(top), want);
	/* The walk's end at the diagonal for a radius where r / sqrt 2 in
	 * doubles lies past the pass count K, the first x with 2x^2 + x >= r^2.
	 * Around (K, K) the circle is the line x + y = 2K: pass K - 40 + i,
	 * whose row is K + 40 - i, sends (200 + i, 220 - i) from its first
	 * group and (280 - i, 140 + i) from its second, and the closing group
	 * lands on (K, K), the pixel (240, 180).  Nothing comes after it. */
	const long long r = 9007199254735995LL, K = 6369051672522239LL;
	const __int128 rr = static_cast<__int128>(r) * r;
	ASSERT_GE(2 * static_cast<__int128>(K) * K + K, rr);
	ASSERT_LT(2 * static_cast<__int128>(K - 1) * (K - 1) + (K - 1), rr);
	Vertices end;
	for (long long i = 0; i < 40; i++) {
		ASSERT_EQ(referenceBandRow(r, K - 40 + i), K + 40 - i);
		end.push_back({200 + i, 220 - i});
		end.push_back({280 - i, 140 + i});
	}
	end.push_back({240, 180});
	EXPECT_EQ(captureClipped({240 - K, 180 - K, r, {200, 140, 280, 220}}), end);
}

/* ---- the contract at its edges ------------------------------------------ */

TEST(RasterClip, ContractEdges)
{
	const long long L = 1LL << 53;
	const struct {
		const char *name;
		Case c;
		Vertices expected;
	} cases[] = {
	        {"empty columns", {5, 5, 3, {10, 0, 9, 20}}, {}},
	        {"empty rows", {5, 5, 3, {0, 10, 20, 9}}, {}},
	        {"radius 0 inside", {5, 5, 0, {5, 5, 5, 5}}, {{5, 5}}},
	        {"radius 0 outside", {5, 5, 0, {6, 5, 9, 9}}, {}},
	        {"negative radius, closing group filtered",
	         {5, 5, -2, {0, 6, 9, 9}},
	         {{5, 7}, {5, 7}}},
	        /* the limit is inclusive: the closing group's (cx, cy + r) */
	        {"negative radius at the limit",
	         {0, L - 100, -L, {-5, -105, 5, -95}},
	         {{0, -100}, {0, -100}}},
	        {"axis pixel, twice from the first pass",
	         {0, 0, 7, {7, 0, 7, 0}},
	         {{7, 0}, {7, 0}}},
	        {"top axis pixel and its neighbours",
	         {0, 0, 7, {-1, 7, 1, 7}},
	         {{0, 7}, {0, 7}, {1, 7}, {-1, 7}}},
	        {"diagonal end of r = 3", {0, 0, 3, {2, 2, 2, 2}}, {{2, 2}}},
	        {"repeated end of r = 5", {0, 0, 5, {4, 3, 4, 3}}, {{4, 3}, {4, 3}}},
	};
	for (const auto &t : cases) {
		SCOPED_TRACE(t.name);
		EXPECT_EQ(captureClipped(t.c), t.expected);
	}
	/* Beyond the 2^53 limit nothing is sent, whatever the rectangle. */
	const struct {
		long long cx, cy, r;
	} beyond[] = {{L + 1, 0, 10},
	              {0, -L - 1, 10},
	              {0, 0, L + 1},
	              {0, 0, -L - 1},
	              {LLONG_MAX, LLONG_MIN, LLONG_MAX},
	              {0, 0, LLONG_MIN}};
	for (const auto &b : beyond) {
		SCOPED_TRACE(testing::Message() << b.cx << " " << b.cy << " " << b.r);
		EXPECT_EQ(countAll([&] {
			          drawCircleClipped(b.cx, b.cy, b.r,
			                            {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
		          }),
		          0);
	}
	/* At the limit the walk still runs: r = 2^53 misses the whole int
	 * plane around its centre, and its top row, seen around its axis
	 * pixel, is flat (the row stays at r while x^2 < r); so are its
	 * leftmost and rightmost columns, from the second group, for a centre
	 * at cx = +-2^53. */
	EXPECT_EQ(countAll([&] {
		          drawCircleClipped(0, 0, L, {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
	          }),
	          0);
	Vertices flat = {{0, 0}, {0, 0}}, upright = {{0, 0}, {0, 0}};
	for (long long x = 1; x <= 5; x++) {
		flat.push_back({x, 0});
		flat.push_back({-x, 0});
		upright.push_back({0, x});
		upright.push_back({0, -x});
	}
	EXPECT_EQ(captureClipped({0, -L, L, {-5, -5, 5, 5}}), flat);
	EXPECT_EQ(captureClipped({L, 0, L, {-5, -5, 5, 5}}), upright);
	EXPECT_EQ(captureClipped({-L, 0, L, {-5, -5, 5, 5}}), upright);
	/* The whole int plane as rectangle: the full walk, unfiltered. */
	for (long long r : {0LL, 1LL, 2LL, 3LL, 100LL, 1000LL, -4LL}) {
		SCOPED_TRACE(testing::Message() << "r " << r);
		Case c = {-17, 23, r, {INT_MIN, INT_MIN, INT_MAX, INT_MAX}};
		openTestWindow();
		Vertices got = captureVertices(
		        [&] {
			        drawCircleClipped(c.cx, c.cy, c.r,
			                          {INT_MIN, INT_MIN, INT_MAX, INT_MAX});
		        },
		        -1100, -1100, 1100, 1100);
		Case full = {c.cx, c.cy, r, {-1100, -1100, 1100, 1100}};
		EXPECT_EQ(got, captureFullWalk(full));
	}
}

/* The output bound that makes the cost independent of r: each of the eight
 * vertices of a pass is inside for at most one pass per column (first group)
 * or per row (second group), so at most 4 W + 4 H + 4 vertices. */
TEST(RasterClip, OutputBoundedByTheRectangle)
{
	Generator g{std::mt19937_64(99)};
	for (int i = 0; i < 2000; i++) {
		Case c;
		c.r = g.uniform(0, 1) ? g.radius(1LL << 53) : g.radius(100000000);
		c.rect = g.rect(400, 1 << 20);
		g.center(c, 2 * (c.r < 0 ? -c.r : c.r) + 10);
		if (c.cx < -(1LL << 53) || c.cx > (1LL << 53) || c.cy < -(1LL << 53) ||
		    c.cy > (1LL << 53))
			continue;
		SCOPED_TRACE(testing::Message() << c);
		long long w = c.rect.right - c.rect.left + 1, h = c.rect.top - c.rect.bottom + 1;
		Vertices v = captureClipped(c);
		ASSERT_LE(static_cast<long long>(v.size()), 4 * w + 4 * h + 4);
	}
}
