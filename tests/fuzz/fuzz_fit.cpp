// Fuzz target of the circle fit.  Traps (__builtin_trap) when a property
// breaks:
//   - fitSphere or invert3 wrote an output and then reported failure;
//   - fitSphere succeeded with a NaN or infinite centre or radius, or for a
//     dimension other than 2;
//   - fitSphere succeeded for a point set that an independent exact test
//     (integer cross products on the grid the points were built on) calls
//     collinear;
//   - for a set that test calls not collinear, the result differs from a
//     literal step-by-step evaluation of the fit's arithmetic (bit for bit;
//     failure exactly when that evaluation gives det 0 or NaN, or a
//     non-finite result);
//   - invert3 differs from its literal evaluation.
//
// Input: byte 0 chooses the mode, the rest feeds it.
//   0  raw: any dimension (4 bytes), any count, coordinates as raw doubles
//      (every bit pattern: NaN, infinities, subnormals, huge values).
//   1  whole numbers: 16-bit coordinates in the plane.
//   2  lines: points a + t d on a whole-number grid scaled by 2^e
//      (e from -60 to 60: fractional and huge coordinates), optionally one
//      coordinate moved one grid step off the line.
//   3  invert3: nine raw doubles and an order.
#include "fit.h"
#include "reference_fit.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

const std::uint64_t SENTINEL_BITS = 0x7ff4dead0000beefULL;

std::uint64_t bitsOf(double value)
{
	std::uint64_t bits;
	std::memcpy(&bits, &value, sizeof bits);
	return bits;
}

double sentinel()
{
	double value;
	std::memcpy(&value, &SENTINEL_BITS, sizeof value);
	return value;
}

void check(bool property)
{
	if (!property)
		__builtin_trap();
}

// Reads bytes from the input, zeros once it runs out.
const std::uint8_t *cursor;
std::size_t remaining;

std::uint64_t take(int bytes)
{
	std::uint64_t value = 0;
	for (int i = 0; i < bytes; ++i) {
		std::uint64_t byte = 0;
		if (remaining > 0) {
			byte = *cursor++;
			--remaining;
		}
		value |= byte << (8 * i);
	}
	return value;
}

bool literalInvert3(const double *m, double *inverse)
{
	double det;
	return referenceInvert3(m, inverse, &det);
}

// The documented steps in the plane (reference_fit.h): centre and radius
// into out.  True also when the result is NaN or infinite.
bool literalFit(int count, const double *coords, double out[3])
{
	double det;
	return referenceFit(count, coords, out, &out[2], &det);
}

// Exact collinearity of whole-number grid points (|value| < 2^40).
bool gridCollinear(int count, const std::int64_t *grid)
{
	int second = 1;
	while (second < count && grid[2 * second] == grid[0] && grid[2 * second + 1] == grid[1])
		++second;
	if (second >= count)
		return true;
	__int128 dx = grid[2 * second] - grid[0], dy = grid[2 * second + 1] - grid[1];
	for (int i = second + 1; i < count; ++i) {
		__int128 ex = grid[2 * i] - grid[0], ey = grid[2 * i + 1] - grid[1];
		if (dx * ey - dy * ex != 0)
			return false;
	}
	return true;
}

// Calls fitSphere with sentinel outputs and checks the properties that
// hold for every input.  Returns the result; out receives the outputs.
bool callFit(int count, const double *coords, int dimension, double out[3])
{
	double center[8], radius = sentinel();
	for (double &c : center)
		c = sentinel();
	bool ok = fitSphere(count, coords, center, &radius, dimension);
	if (ok) {
		check(dimension == 2);
		check(std::isfinite(center[0]) && std::isfinite(center[1]) &&
		      std::isfinite(radius));
		for (int j = 2; j < 8; ++j)
			check(bitsOf(center[j]) == SENTINEL_BITS);
	} else {
		for (double c : center)
			check(bitsOf(c) == SENTINEL_BITS);
		check(bitsOf(radius) == SENTINEL_BITS);
	}
	out[0] = center[0];
	out[1] = center[1];
	out[2] = radius;
	return ok;
}

// For a set known to be collinear or not: the fit must fail on the first,
// and give exactly the literal evaluation (or fail where that is not
// finite) on the second.
void checkPlane(int count, const double *coords, bool collinear)
{
	double out[3];
	bool ok = callFit(count, coords, 2, out);
	if (collinear) {
		check(!ok);
		return;
	}
	double expected[3];
	bool literal = count > 0 && literalFit(count, coords, expected);
	bool finite = literal && std::isfinite(expected[0]) && std::isfinite(expected[1]) &&
	              std::isfinite(expected[2]);
	check(ok == finite);
	if (ok)
		for (int e = 0; e < 3; ++e)
			check(bitsOf(out[e]) == bitsOf(expected[e]));
}

void fuzzRaw()
{
	int dimension = static_cast<std::int32_t>(static_cast<std::uint32_t>(take(4)));
	int count = static_cast<int>(take(2) % 501);
	if (take(1) & 1)
		count = -count;
	// Exactly the doubles the contract asks for, in their own block, so that
	// an over-read shows; none when the dimension reads nothing.
	std::size_t available = remaining / 8;
	std::size_t per = dimension > 0 && dimension <= 3 ? static_cast<std::size_t>(dimension) : 0;
	if (per && count > 0 && static_cast<std::size_t>(count) * per > available)
		count = static_cast<int>(available / per);
	std::size_t n = count > 0 ? static_cast<std::size_t>(count) * per : 0;
	std::vector<double> coords(n);
	bool whole = true;
	for (std::size_t i = 0; i < n; ++i) {
		std::uint64_t bits = take(8);
		std::memcpy(&coords[i], &bits, sizeof bits);
		whole = whole && std::fabs(coords[i]) < 0x1p39 &&
		        std::trunc(coords[i]) == coords[i];
	}
	double out[3];
	bool ok = callFit(count, n ? coords.data() : nullptr, dimension, out);
	if (dimension == 2 && count >= 0 && whole) {
		std::vector<std::int64_t> grid(n);
		for (std::size_t i = 0; i < n; ++i)
			grid[i] = static_cast<std::int64_t>(coords[i]);
		if (count < 3 || gridCollinear(count, grid.data()))
			check(!ok);
		else
			checkPlane(count, coords.data(), false);
	}
}

void fuzzWhole()
{
	int count = static_cast<int>(take(2) % 501);
	std::vector<double> coords(2 * static_cast<std::size_t>(count));
	std::vector<std::int64_t> grid(coords.size());
	for (std::size_t i = 0; i < coords.size(); ++i) {
		grid[i] = static_cast<std::int16_t>(static_cast<std::uint16_t>(take(2)));
		coords[i] = static_cast<double>(grid[i]);
	}
	checkPlane(count, coords.data(), count < 3 || gridCollinear(count, grid.data()));
}

void fuzzLine()
{
	int count = static_cast<int>(take(2) % 501);
	int exponent = static_cast<int>(take(1) % 121) - 60;
	std::int64_t ax = static_cast<std::int32_t>(static_cast<std::uint32_t>(take(4)));
	std::int64_t ay = static_cast<std::int32_t>(static_cast<std::uint32_t>(take(4)));
	std::int64_t dx = static_cast<std::int16_t>(static_cast<std::uint16_t>(take(2)));
	std::int64_t dy = static_cast<std::int16_t>(static_cast<std::uint16_t>(take(2)));
	std::uint64_t move = take(2);
	std::vector<std::int64_t> grid(2 * static_cast<std::size_t>(count));
	for (int i = 0; i < count; ++i) {
		std::int64_t t = static_cast<std::int16_t>(static_cast<std::uint16_t>(take(2)));
		grid[2 * i] = ax + t * dx;
		grid[2 * i + 1] = ay + t * dy;
	}
	if (count > 0 && (move & 1))
		grid[(move >> 1) % grid.size()] += (move & 2) ? 1 : -1;
	std::vector<double> coords(grid.size());
	for (std::size_t i = 0; i < grid.size(); ++i)
		coords[i] = std::ldexp(static_cast<double>(grid[i]), exponent); // exact: below 2^33
	checkPlane(count, coords.data(), count < 3 || gridCollinear(count, grid.data()));
}

void fuzzInvert()
{
	double m[9];
	for (double &e : m) {
		std::uint64_t bits = take(8);
		std::memcpy(&e, &bits, sizeof bits);
	}
	int order = static_cast<std::int8_t>(static_cast<std::uint8_t>(take(1)));
	double inverse[9], expected[9];
	for (double &e : inverse)
		e = sentinel();
	bool ok = invert3(m, inverse, order);
	bool literal = order == 3 && literalInvert3(m, expected);
	check(ok == literal);
	for (int e = 0; e < 9; ++e)
		check(bitsOf(inverse[e]) == (ok ? bitsOf(expected[e]) : SENTINEL_BITS));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
	if (size == 0)
		return 0;
	cursor = data + 1;
	remaining = size - 1;
	switch (data[0] % 4) {
	case 0: fuzzRaw(); break;
	case 1: fuzzWhole(); break;
	case 2: fuzzLine(); break;
	default: fuzzInvert(); break;
	}
	return 0;
}
