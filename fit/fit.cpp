#include "fit.h"

/* placeholder until the fit lands: always fails */
bool fitSphere(int, const double *, double *, double *, int) { return false; }
bool invert3(const double *, double *, int) { return false; }
