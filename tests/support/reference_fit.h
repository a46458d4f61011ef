/*
 * The circle fit's arithmetic written out literally: the reference that the
 * fit's tests and its fuzz target hold fitSphere and invert3 against, bit for
 * bit.  The design matrix and right-hand side are stored, every element of M
 * and v is accumulated in the written order, the inverse comes from the
 * triple products and cofactors as grouped below, every operation rounded on
 * its own (the build forbids contraction).  It knows nothing of degenerate
 * sets: it returns true also for NaN or infinite results, as the plain
 * arithmetic does; deciding degeneracy is the fit's own business.  Plane
 * only (dimension 2).  Header only.
 */
#ifndef ORBELANZA_REFERENCE_FIT_H
#define ORBELANZA_REFERENCE_FIT_H

#include <cmath>
#include <cstddef>
#include <vector>

/* The inverse of the row-major 3 x 3 matrix m into inverse; *det gets the
 * determinant.  False, inverse untouched, when det is zero or NaN. */
inline bool referenceInvert3(const double *m, double *inverse, double *det)
{
	double t1 = (m[0] * m[4]) * m[8];
	double t2 = (m[1] * m[5]) * m[6];
	double t3 = (m[2] * m[3]) * m[7];
	double t4 = (m[6] * m[4]) * m[2];
	double t5 = (m[7] * m[5]) * m[0];
	double t6 = (m[8] * m[3]) * m[1];
	*det = ((t1 + t2) + t3) - ((t4 + t5) + t6);
	if (*det == 0.0 || std::isnan(*det))
		return false;
	double c[9];
	c[0] = m[4] * m[8] - m[7] * m[5];
	c[1] = -(m[3] * m[8] - m[6] * m[5]);
	c[2] = m[3] * m[7] - m[6] * m[4];
	c[3] = -(m[1] * m[8] - m[7] * m[2]);
	c[4] = m[0] * m[8] - m[6] * m[2];
	c[5] = -(m[0] * m[7] - m[6] * m[1]);
	c[6] = m[1] * m[5] - m[4] * m[2];
	c[7] = -(m[0] * m[5] - m[3] * m[2]);
	c[8] = m[0] * m[4] - m[3] * m[1];
	for (int e = 0; e < 9; ++e)
		inverse[e] = c[e] / *det;
	return true;
}

/* The fit of count points (x, y pairs in coords): centre and radius, and
 * *det the determinant of M.  False, outputs untouched, when M has no
 * inverse. */
inline bool referenceFit(int count, const double *coords, double center[2], double *radius,
                         double *det)
{
	const int D = 2, n = 3;
	std::vector<double> A(static_cast<std::size_t>(count) * n, 0.0), b(count, 0.0);
	double M[9] = {0}, v[3] = {0}, Mi[9] = {0}, s[3] = {0};
	for (int i = 0; i < count; ++i) {
		for (int j = 0; j < D; ++j) {
			A[i * n + j] = coords[i * D + j];
			b[i] = coords[i * D + j] * coords[i * D + j] + b[i];
		}
		A[i * n + D] = 1.0;
	}
	for (int i = 0; i < count; ++i)
		for (int j = 0; j < n; ++j) {
			for (int k = 0; k < n; ++k)
				M[j * n + k] = A[i * n + j] * A[i * n + k] + M[j * n + k];
			v[j] = b[i] * A[i * n + j] + v[j];
		}
	if (!referenceInvert3(M, Mi, det))
		return false;
	double sum = 0.0, c[2];
	for (int i = 0; i < n; ++i) {
		for (int k = 0; k < n; ++k)
			s[i] = Mi[i * n + k] * v[k] + s[i];
		if (i < D) {
			c[i] = s[i] / 2;
			sum = c[i] * c[i] + sum;
		}
	}
	center[0] = c[0];
	center[1] = c[1];
	*radius = std::sqrt(sum + s[D]);
	return true;
}

#endif
