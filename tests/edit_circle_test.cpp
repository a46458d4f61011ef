/*
 * The scene's circle when the fit gives a huge radius: three nearly
 * collinear whole-number points inside the window.  The real fit, the real
 * drawScene, a real GL window; the picture is read back and compared with
 * the walk computed here, and the cost is shown by the vertices GL received
 * (never by time).
 */
#include "edit.h"
#include "gl_window.h"
#include "raster.h"
#include "reference_walk.h"
#include "scene_picture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>
#include <utility>
#include <vector>

typedef std::vector<Vertex2> Vertices;

static const int W = 480, H = 360;

/* The reference walk of (cx, cy, r), keeping the vertices inside
 * [left, right] x [bottom, top]. */
static Vertices walkInside(long long cx, long long cy, long long r, long long left,
                           long long bottom, long long right, long long top)
{
	Vertices out;
	referenceWalk(cx, cy, r, [&](long long x, long long y) {
		if (x >= left && x <= right && y >= bottom && y <= top)
			out.push_back({x, y});
	});
	return out;
}

/* A lattice triangle of area 1/2 across the window: (441, 2) and (220, 1)
 * from the first point have cross product 1.  Its circumcircle, which the
 * least-squares fit of three points is, has a radius of about
 * 441 * 220 * 221 / 2 = 1.07 * 10^7. */
static const Point TRIANGLE[3] = {{20, 100}, {461, 102}, {240, 101}};

class EditCircle : public testing::Test {
      protected:
	void SetUp() override
	{
		startScene(W, H);
		for (int i = 0; i < 3; i++)
			points[i] = TRIANGLE[i];
		pointCount = 3;
		refit();
		while (glGetError() != GL_NO_ERROR) {}
	}
	void TearDown() override
	{
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	}

	static void clear()
	{
		glClearColor(backgroundColor.r, backgroundColor.g, backgroundColor.b, 1.0f);
		glClear(GL_COLOR_BUFFER_BIT);
	}
	/* The vertices one drawScene call sends, wherever they fall within a
	 * wide margin around the window. */
	static Vertices sent(bool erase)
	{
		return captureVertices([=] { drawScene(erase); }, -3000, -3000, W + 3000, H + 3000);
	}
	long long cx() const
	{
		return std::llround(center[0]);
	}
	long long cy() const
	{
		return std::llround(center[1]);
	}
	long long r() const
	{
		return std::llround(radius);
	}
};

static bool near(const unsigned char *p, const Color &c)
{
	const float want[3] = {c.r * 255.0f, c.g * 255.0f, c.b * 255.0f};
	for (int k = 0; k < 3; k++)
		if (std::fabs(p[k] - want[k]) > 2.5f)
			return false;
	return true;
}

TEST_F(EditCircle, NearlyCollinearPointsGiveAHugeRadius)
{
	EXPECT_GT(radius, 1e6);
	EXPECT_LT(radius, 1e8);
	/* the circle passes through the points, so it crosses the window */
	for (const Point &p : TRIANGLE)
		EXPECT_NEAR(std::hypot(p.x - center[0], p.y - center[1]), radius, 1.0);
}

TEST_F(EditCircle, WindowShowsExactlyTheClippedWalkAndTheMarkers)
{
	ASSERT_GT(radius, 1e6);
	ASSERT_LT(radius, 1e8); /* the expected walk costs 0.71 r: fail fast beyond */
	clear();
	drawScene(false);
	std::vector<unsigned char> px = readBackBuffer(W, H);
	/* A size-1 point at vertex (x, y) lights pixel (x, y) (column x from the
	 * left, row y from the bottom); a marker of size 3 the 3x3 block around
	 * it. */
	std::set<std::pair<long long, long long>> lit;
	for (const Vertex2 &v : walkInside(cx(), cy(), r(), 0, 0, W - 1, H - 1))
		lit.insert({v.x, v.y});
	EXPECT_GT(lit.size(), 400u); /* the circle crosses the whole window */
	for (const Point &p : TRIANGLE)
		for (int dx = -1; dx <= 1; dx++)
			for (int dy = -1; dy <= 1; dy++)
				lit.insert({static_cast<long long>(p.x) + dx,
				            static_cast<long long>(p.y) + dy});
	int wrong = 0;
	for (int y = 0; y < H; y++)
		for (int x = 0; x < W; x++) {
			const unsigned char *p = &px[(static_cast<size_t>(y) * W + x) * 3];
			bool want = lit.count({x, y}) > 0;
			if (!near(p, want ? pointColor : backgroundColor) && wrong++ < 10)
				ADD_FAILURE() << "pixel " << x << "," << y << " is " << int(p[0])
				              << "," << int(p[1]) << "," << int(p[2])
				              << (want ? ", want the point colour"
				                       : ", want the background");
		}
	EXPECT_EQ(wrong, 0);
}

/* The cost: the three markers and the walk's vertices inside the window and
 * its one-pixel margin, nothing more -- about as many as a circle that fits
 * the window sends, where the full walk would send 8 * 0.71 r. */
TEST_F(EditCircle, SendsOnlyThePixelsThatReachTheWindow)
{
	ASSERT_GT(radius, 1e6);
	ASSERT_LT(radius, 1e8); /* the expected walk costs 0.71 r: fail fast beyond */
	Vertices v = sent(false);
	Vertices want = {{20, 100}, {461, 102}, {240, 101}};
	for (const Vertex2 &p : walkInside(cx(), cy(), r(), -1, -1, W, H))
		want.push_back(p);
	EXPECT_EQ(v, want);
	EXPECT_LT(v.size(), 4u * (W + 2) + 4u * (H + 2) + 8u);
	/* a small circle for comparison: one of radius 100 sends 572 */
	center[0] = 240;
	center[1] = 180;
	radius = 100;
	fitted = true;
	EXPECT_EQ(sent(false).size(), 3u + 572u);
	EXPECT_LT(v.size(), 4 * (3u + 572u));
}

/* The edit cycle's erase retraces the last drawing, also after the window
 * changed size in between (the new size must not change what is erased). */
TEST_F(EditCircle, EraseRetracesTheLastDrawingAfterAResize)
{
	ASSERT_GT(radius, 1e6);
	clear();
	Vertices drawn = sent(false);
	drawScene(false);
	windowWidth = 200;
	windowHeight = 150;
	EXPECT_EQ(sent(true), drawn);
	drawScene(true);
	std::vector<unsigned char> px = readBackBuffer(W, H);
	int left = 0;
	for (size_t i = 0; i < px.size(); i += 3)
		left += !near(&px[i], backgroundColor);
	EXPECT_EQ(left, 0) << "pixels not erased";
	/* and the next drawing uses the new size */
	Vertices smaller = sent(false);
	for (size_t i = 3; i < smaller.size(); i++) {
		EXPECT_LE(smaller[i].x, 200);
		EXPECT_LE(smaller[i].y, 150);
	}
	EXPECT_EQ(sent(true), smaller);
}

/* A window wider than GL's largest viewport: the circle is clipped to the
 * part GL draws (viewSize) and its one-pixel margin, not to the window, and
 * drawnClip is that rectangle.  viewSize caps windowWidth, so no window of
 * that size is needed; the circle crosses the whole width, so a clip taken
 * from the window would send vertices past the drawn part. */
TEST_F(EditCircle, ClipsToThePartGLDrawsOfAWindowPastTheLimit)
{
	ASSERT_GT(radius, 1e6);
	GLint limit[2] = {0, 0};
	glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
	ASSERT_GT(limit[0], W);
	windowWidth = limit[0] + 616;
	int width, height;
	viewSize(&width, &height);
	ASSERT_EQ(width, limit[0]);
	ASSERT_EQ(height, H);
	auto between = [](long long left, long long right) {
		return captureVertices([] { drawScene(false); }, left, -3000, right, H + 3000);
	};
	EXPECT_EQ(between(width + 1, windowWidth + 3000).size(), 0u)
	        << "circle vertices past the drawn part and its margin";
	EXPECT_FALSE(between(width - 100, width).empty()) << "the circle reaches the far edge";
	EXPECT_EQ(drawnClip.left, -1);
	EXPECT_EQ(drawnClip.bottom, -1);
	EXPECT_EQ(drawnClip.right, width);
	EXPECT_EQ(drawnClip.top, height);
}

/* Fitted values no integer circle describes, and values beyond the 32-bit
 * range: the markers are drawn, no undefined behaviour (sanitizer build), no
 * hang, no GL error; beyond 2^53 or non-finite, no circle at all. */
TEST_F(EditCircle, ExtremeFittedValues)
{
	const double inf = std::numeric_limits<double>::infinity();
	const double nan = std::numeric_limits<double>::quiet_NaN();
	const struct {
		double cx, cy, r;
		bool circle; /* whether circle vertices reach the window */
	} cases[] = {
	        {nan, 180, 100, false},
	        {240, inf, 100, false},
	        {240, 180, nan, false},
	        {240, 180, inf, false},
	        {240, 180, -inf, false},
	        {1e300, -1e300, 1e300, false},
	        {240, 180 - 1e16, 1e16, false},    /* beyond 2^53 */
	        {240, 180, -5e9, false},           /* closing group far outside */
	        {240, 180 - 3e9, 3e9 + 0.4, true}, /* beyond 32 bits, exact */
	        {-5e9 + 300, 100, 5e9, true},
	        {240, 180 - 9e15, 9e15, true}, /* just below 2^53 */
	};
	for (const auto &c : cases) {
		SCOPED_TRACE(testing::Message() << c.cx << " " << c.cy << " " << c.r);
		center[0] = c.cx;
		center[1] = c.cy;
		radius = c.r;
		fitted = true;
		Vertices v = sent(false);
		ASSERT_GE(v.size(), 3u);
		if (c.circle)
			EXPECT_GT(v.size(), 3u + 100u);
		else
			EXPECT_EQ(v.size(), 3u);
		for (size_t i = 3; i < v.size(); i++) {
			EXPECT_GE(v[i].x, -1);
			EXPECT_LE(v[i].x, W);
			EXPECT_GE(v[i].y, -1);
			EXPECT_LE(v[i].y, H);
		}
		EXPECT_EQ(sent(true), v);
		EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
	}
}

/* Points stacked on three pixels of one circle, as the manual's example
 * has them: 199 at (441, 300), 9 at (437, 305), 1 at (438, 304), on the
 * circle of radius 22.64 about (421.5, 288.5).  Every point lies on that
 * circle, so the exact fit is that circle; rounding in the normal equations
 * gives radius 19 about (421, 288) instead, and the drawn circle passes about
 * four pixels inside each marker, which the window shows. */
TEST_F(EditCircle, StackedPointsCanPutTheCircleOffTheMarkers)
{
	const struct {
		Point at;
		int count;
	} stacks[] = {{{441, 300}, 199}, {{437, 305}, 9}, {{438, 304}, 1}};
	pointCount = 0;
	for (const auto &s : stacks)
		for (int k = 0; k < s.count; k++)
			points[pointCount++] = s.at;
	for (const auto &s : stacks)
		EXPECT_NEAR(std::hypot(s.at.x - 421.5, s.at.y - 288.5), 22.64, 0.005);
	fitted = false;
	refit();
	ASSERT_TRUE(fitted);
	EXPECT_EQ(roundToInt(radius), 19);
	EXPECT_EQ(roundToInt(center[0]), 421);
	EXPECT_EQ(roundToInt(center[1]), 288);
	clear();
	drawScene(false);
	std::vector<unsigned char> px = readBackBuffer(W, H);
	/* No circle pixel within three pixels of a marker's centre (outside the
	 * markers' own squares). */
	auto inMarker = [&](int x, int y) {
		for (const auto &s : stacks)
			if (std::abs(x - static_cast<int>(s.at.x)) <= 1 &&
			    std::abs(y - static_cast<int>(s.at.y)) <= 1)
				return true;
		return false;
	};
	int checked = 0;
	for (const auto &s : stacks)
		for (int dx = -3; dx <= 3; dx++)
			for (int dy = -3; dy <= 3; dy++) {
				int x = static_cast<int>(s.at.x) + dx,
				    y = static_cast<int>(s.at.y) + dy;
				if (dx * dx + dy * dy > 9 || inMarker(x, y))
					continue;
				const unsigned char *p = &px[(static_cast<size_t>(y) * W + x) * 3];
				EXPECT_TRUE(near(p, backgroundColor)) << "pixel " << x << "," << y;
				checked++;
			}
	EXPECT_GT(checked, 40);
	/* The circle is there, at its radius from its centre. */
	const unsigned char *onCircle = &px[(static_cast<size_t>(288) * W + 421 + 19) * 3];
	EXPECT_TRUE(near(onCircle, pointColor));
}
