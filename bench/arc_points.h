/*
 * The scene the edit-cycle benchmarks drag, on the desktop
 * (bench/edit_cycle_bench.cpp) and in the browser (bench/web/), so that
 * both time the same step.  Header only; needs edit.h's scene state.
 */
#ifndef ORBELANZA_ARC_POINTS_H
#define ORBELANZA_ARC_POINTS_H

#include "edit.h"

#include <cmath>

/* n points on the arc of radius r whose top is the centre of a window of
 * width x height, the first one picked, and the circle fitted to them.  The
 * arc spans the whole circle for small radii and about 4 * 10^5 pixels for
 * large ones: wide enough that rounding to whole pixels leaves the fit near
 * r. */
inline void placeArcPoints(double r, int n, int width, int height)
{
	const double pi = 3.14159265358979323846;
	double span = 200000.0 / r < pi ? 200000.0 / r : pi * (n - 1) / n;
	for (int i = 0; i < n; i++) {
		double a = -span + 2 * span * i / (n - 1);
		points[i].x = std::round(width / 2 + r * std::sin(a));
		points[i].y = std::round(height / 2 - r + r * std::cos(a));
	}
	pointCount = n;
	selectedPoint = 0;
	refit();
}

/* The change of a motion that leaves the picked point where it is. */
inline void keepPoint(double x, double y)
{
	points[0].x = x;
	points[0].y = y;
}

#endif
