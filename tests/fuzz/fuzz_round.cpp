/*
 * Fuzz target for the number helpers (libFuzzer): roundToInt for doubles
 * and floats of any bit pattern, isqrtRound and sqr for any int, each
 * against a reference formed another way.  Needs no GL: linked with
 * gl_record.cpp only to satisfy raster.cpp's GL symbols.
 */
#include "raster.h"
#include "reference_round.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

static void check(bool ok, const char *what, double arg)
{
	if (!ok) {
		fprintf(stderr, "fuzz_round: %s (argument %.17g)\n", what, arg);
		abort();
	}
}

/* Within the int range, the rounding itself, without the double sum: the
 * nearest integer with halves away from zero, formed in long double (64-bit
 * mantissa, so x +- 1/2 is exact there for every double below 2^31).  The
 * double sum differs from it at one value only: the largest double below
 * one half (and its negative), whose sum with 0.5 rounds to 1.0. */
static long double nearestAway(long double x)
{
	return x > 0 ? std::floor(x + 0.5L) : std::ceil(x - 0.5L);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
	FuzzedDataProvider in(data, size);
	double x;
	uint64_t bits = in.ConsumeIntegral<uint64_t>();
	std::memcpy(&x, &bits, sizeof x);
	if (in.ConsumeBool()) /* modest values with fractions, more often useful */
		x = static_cast<double>(in.ConsumeIntegral<int32_t>()) /
		    (1 << in.ConsumeIntegralInRange<int>(0, 20));
	int got = roundToInt(x);
	check(got == referenceRound(x), "roundToInt(double) differs from the reference", x);
	if (std::fabs(x) < 2147483647.0) {
		long double want = nearestAway(x);
		if (std::fabs(x) == std::nextafter(0.5, 0.0))
			want = x > 0 ? 1 : -1;
		check(want == got, "roundToInt(double) is not the nearest, halves away", x);
	}

	float f;
	uint32_t fbits = in.ConsumeIntegral<uint32_t>();
	std::memcpy(&f, &fbits, sizeof f);
	int gotF = roundToInt(f);
	check(gotF == referenceRound(static_cast<double>(f)),
	      "roundToInt(float) differs from the reference", f);
	/* for floats the double sum is exact inside the int range: exactly
	 * the nearest integer, halves away */
	if (std::fabs(f) < 2147483647.0f)
		check(nearestAway(f) == gotF, "roundToInt(float) is not the nearest, halves away",
		      f);

	int n = in.ConsumeIntegral<int>();
	int k = isqrtRound(n);
	if (n <= 0) {
		check(k == 0, "isqrtRound of n <= 0 is not 0", n);
	} else {
		long long kk = k, nn = n;
		check((2 * kk - 1) * (2 * kk - 1) < 4 * nn && 4 * nn < (2 * kk + 1) * (2 * kk + 1),
		      "isqrtRound is not the nearest integer to the root", n);
	}

	int s = in.ConsumeIntegral<int>();
	long long p = static_cast<long long>(s) * s;
	int low = static_cast<int>(static_cast<int64_t>(static_cast<uint32_t>(p)) -
	                           (static_cast<uint32_t>(p) >= 0x80000000u ? 4294967296LL : 0));
	check(sqr(s) == low, "sqr(int) is not the low 32 bits of the square", s);
	return 0;
}
