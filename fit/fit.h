/*
 * fit: the algebraic least-squares circle (and, in form, sphere) fit.
 *
 * fitSphere fits the sphere |p - c|^2 = r^2 to count points of dimension
 * coordinates each, read from coords as a flat array (point i, coordinate j
 * at i * dimension + j; for dimension 2 the sequence x0, y0, x1, y1, ...).
 * The sphere is written x^2 + y^2 = 2cx x + 2cy y + (r^2 - cx^2 - cy^2),
 * linear in s = (2cx, 2cy, r^2 - cx^2 - cy^2); s solves the normal equations
 * M s = v of the over-determined system A s = b (row i of A: the coordinates
 * of point i, then 1; b[i]: the sum of their squares), with M^-1 from
 * invert3.  Then cx = s[0] / 2, cy = s[1] / 2, r = sqrt(cx^2 + cy^2 + s[2]).
 *
 * Arithmetic, fixed to the last bit on every build.  Every operation is an
 * IEEE 754 double operation rounded by itself (no fused multiply-add, no
 * wider intermediate, no reordering).  b[i] = y*y + (x*x); each element of M
 * and v collects one product per point, in point order, as
 * M[j][k] = A[i][j]*A[i][k] + M[j][k] and v[j] = b[i]*A[i][j] + v[j],
 * starting from +0; s[i] = sum over k of M^-1[i][k]*v[k] + s[i], k
 * ascending, from +0; r = sqrt((cx*cx + cy*cy) + s[2]) with cx*cx added
 * first.  With whole-number coordinates of window size every element of M
 * and v is an exact integer.
 *
 * Success.  fitSphere returns true, and writes centerOut[0], ...,
 * centerOut[dimension - 1] and then *radiusOut, only when all of these hold:
 *   - dimension is 2;
 *   - the point set is not degenerate (see below);
 *   - invert3 succeeds on M (its determinant is neither zero nor NaN);
 *   - the centre and the radius that the arithmetic above gives are all
 *     finite (not NaN, not infinite).
 * Otherwise it returns false and writes nothing at all, so the caller's
 * previous circle stays in force.  The outputs are computed in full before
 * the first one is written.
 *
 * Degenerate sets.  A set counts as a circle's only when three of its
 * points are shown, by exact arithmetic, not to lie on one straight line.
 * So every set whose points all lie on one line fails, whatever rounding
 * does to the determinant of M: fewer than three points, repeated points,
 * hundreds of points along a diagonal.  The orientation of three points is
 * decided exactly for whole numbers of any magnitude up to 2^500, and for
 * any finite doubles of magnitude in [2^-400, 2^500] (or zero); a point with
 * a coordinate outside that range (NaN, infinite, huge or tiny) can never
 * be one of the three, wherever it stands in the set, because the answer
 * could not be certified: a set that has no three certified non-collinear
 * points is treated as degenerate.  Such coordinates would overflow or
 * underflow the sums of M anyway.  For a set that is not degenerate, the
 * result is exactly what the arithmetic above gives, bit for bit (a nearly
 * collinear set may still fail when its determinant rounds to zero, and may
 * give a circle far from the points when rounding dominates: the fit is
 * algebraic, not robust).
 *
 * Dimensions.  Only dimension 2 can succeed, since invert3 inverts order 3
 * only.  Every other dimension, and a negative count, fails at once, reading
 * nothing.  coords must hold count * dimension doubles; centerOut must hold
 * dimension doubles.
 *
 * Storage and cost.  No heap storage, so nothing to release and no failure
 * to obtain it.  The cost is linear in count, plus one 3 x 3 inversion.  No
 * state is kept between calls; both functions touch only their arguments and
 * are safe to call from any thread.
 */
#ifndef ORBELANZA_FIT_H
#define ORBELANZA_FIT_H

bool fitSphere(int count, const double *coords, double *centerOut, double *radiusOut,
               int dimension);

/*
 * Inverse of the row-major 3 x 3 matrix (element (i, j) at 3i + j, written
 * m[3i + j]) by cofactors and the rule of Sarrus.  Only order 3 is accepted:
 * any other order fails without reading or writing either array.
 *
 * det = ((t1 + t2) + t3) - ((t4 + t5) + t6) with the triple products
 *   t1 = (m0*m4)*m8   t2 = (m1*m5)*m6   t3 = (m2*m3)*m7
 *   t4 = (m6*m4)*m2   t5 = (m7*m5)*m0   t6 = (m8*m3)*m1
 * If det is zero (of either sign) or NaN it fails and writes nothing.  There
 * is no tolerance: any other det, however small, is the divisor (a diagonal
 * of 1e-100 inverts to 1e100).  Otherwise inverse[0..8] are written in index
 * order, element (i, j) being the cofactor of element (i, j) over det:
 *   0: m4*m8 - m7*m5      1: -(m3*m8 - m6*m5)   2: m3*m7 - m6*m4
 *   3: -(m1*m8 - m7*m2)   4: m0*m8 - m6*m2      5: -(m0*m7 - m6*m1)
 *   6: m1*m5 - m4*m2      7: -(m0*m5 - m3*m2)   8: m0*m4 - m3*m1
 * For a symmetric matrix (all that fitSphere passes) this is the inverse;
 * for others it is the transpose of the inverse.  An infinite det is
 * accepted, as the arithmetic gives it; fitSphere then rejects a non-finite
 * result.  inverse may be the same array as matrix: all nine values are
 * formed before any is stored.
 */
bool invert3(const double *matrix, double *inverse, int order);

/* The form the sums were compiled in: "paired lanes" (the GCC/Clang vector
 * extension) or "scalar loop" (any other compiler, or ORBELANZA_PORTABLE).
 * Both give the same bits; the tests of a portable build read this to show
 * which form they held to those bits. */
const char *fitSumsForm();

#endif
