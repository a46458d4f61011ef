/*
 * The midpoint circle walk written out plainly: the one reference that the
 * tests hold every form of the rasterizer against (GL feedback of
 * drawCircle, the clipped form, the pictures of the end-to-end tests, the
 * fuzz targets).  Same vertices in the same order as raster.h describes,
 * computed in 64 bits with no shortcut, so its cost is linear in |r|; exact
 * while |cx|, |cy| and |r| stay below 2^61.  Beside it, the walk's row at one
 * pass from its defining band, for radii too large to walk.  Header only.
 */
#ifndef ORBELANZA_REFERENCE_WALK_H
#define ORBELANZA_REFERENCE_WALK_H

#include <cmath>

/* Calls emit(x, y) for every vertex of the walk of centre (cx, cy) and
 * radius r, in order, repeats included. */
template <typename Emit> void referenceWalk(long long cx, long long cy, long long r, Emit emit)
{
	auto group = [&](long long a, long long b) {
		emit(cx + a, cy + b);
		emit(cx + a, cy - b);
		emit(cx - a, cy + b);
		emit(cx - a, cy - b);
	};
	if (r == 0) {
		emit(cx, cy);
		return;
	}
	long long x = 0, y = r, d = 1 - r, dE = 3, dSE = 5 - 2 * r;
	while (y > x) {
		group(x, y);
		group(y, x);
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
	group(x, y);
}

/* The walk's row at pass x (0 <= x <= r), from the band that defines it,
 * y(y - 1) < r^2 - x^2 <= y(y + 1), searched directly in 128 bits from a
 * floating-point estimate: nothing of the walk itself.  Costs a few steps for
 * any r up to 2^53. */
inline long long referenceBandRow(long long r, long long x)
{
	typedef __int128 i128;
	i128 v = static_cast<i128>(r) * r - static_cast<i128>(x) * x;
	long long y = static_cast<long long>(std::sqrt(static_cast<long double>(v)));
	while (static_cast<i128>(y) * (y + 1) < v)
		y++;
	while (y > 0 && static_cast<i128>(y) * (y - 1) >= v)
		y--;
	return y;
}

#endif
