/*
 * fit: the algebraic least-squares circle (and, in form, sphere) fit.
 *
 * fitSphere fits the sphere |p - c|^2 = r^2 to count points of dimension
 * coordinates each, read from coords as a flat array (point i, coordinate j
 * at i * dimension + j), through the normal equations of the linear system
 * x^2 + y^2 = 2cx x + 2cy y + (r^2 - cx^2 - cy^2), solved with the explicit
 * cofactor inverse of invert3.  Only dimension 2 can succeed.
 *
 * On success it writes centerOut[0 .. dimension-1] and then *radiusOut and
 * returns true; on failure it writes nothing and returns false.
 */
#ifndef ORBELANZA_FIT_H
#define ORBELANZA_FIT_H

bool fitSphere(int count, const double *coords, double *centerOut,
               double *radiusOut, int dimension);

/* Inverse of the row-major 3 x 3 matrix by cofactors and the rule of Sarrus.
 * Only order 3 is accepted; fails (writing nothing) when det is 0 or NaN. */
bool invert3(const double *matrix, double *inverse, int order);

#endif
