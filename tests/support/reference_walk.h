/*
 * The midpoint circle walk written out plainly: the one reference that the
 * tests hold every form of the rasterizer against (GL feedback of
 * drawCircle, the clipped form, the pictures of the end-to-end tests, the
 * fuzz targets).  Same vertices in the same order as raster.h describes,
 * computed in 64 bits with no shortcut, so its cost is linear in |r|; exact
 * while |cx|, |cy| and |r| stay below 2^61.  Header only.
 */
#ifndef ORBELANZA_REFERENCE_WALK_H
#define ORBELANZA_REFERENCE_WALK_H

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

#endif
