/*
 * roundToInt's rule, formed differently, for the fuzz targets: the sum with
 * one half in double precision (that rounding is part of the rule), then the
 * truncation and its low 32 bits through exact double operations (trunc and
 * fmod are exact), not through an integer conversion.  NaN and sums of
 * magnitude 2^63 or more give 0.  Header only.
 */
#ifndef ORBELANZA_REFERENCE_ROUND_H
#define ORBELANZA_REFERENCE_ROUND_H

#include <cmath>

static inline int referenceRound(double x)
{
	double s = x > 0 ? x + 0.5 : x - 0.5;
	if (std::isnan(s) || std::fabs(s) >= 9223372036854775808.0)
		return 0;
	double m = std::fmod(std::trunc(s), 4294967296.0); /* in (-2^32, 2^32), exact */
	if (m < 0)
		m += 4294967296.0;
	if (m >= 2147483648.0)
		m -= 4294967296.0;
	return static_cast<int>(m);
}

#endif
