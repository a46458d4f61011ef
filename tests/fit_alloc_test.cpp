// The fit runs on every mouse motion: it must not allocate on any path,
// succeeding or failing.  A program of its own, since it replaces the
// global allocation functions to count them.
#include "fit.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <vector>

namespace {
std::size_t allocations = 0;
}

// Out of line, so that the compiler does not pair an inlined free() with a
// new expression and warn.
__attribute__((noinline)) void *operator new(std::size_t size)
{
	++allocations;
	if (void *p = std::malloc(size ? size : 1))
		return p;
	std::abort();
}
__attribute__((noinline)) void operator delete(void *p) noexcept
{
	std::free(p);
}
__attribute__((noinline)) void operator delete(void *p, std::size_t) noexcept
{
	std::free(p);
}

namespace {

TEST(FitStorage, NoAllocationOnAnyPath)
{
	const double good[] = {100, 100, 200, 110, 250, 200, 180, 260, 90, 210};
	std::vector<double> line, fractionalLine;
	for (int k = 0; k < 500; ++k) {
		line.push_back(k);
		line.push_back(k);
		fractionalLine.push_back(k * 0.5);
		fractionalLine.push_back(k * 0.25 + 0.125);
	}
	std::vector<double> nearLine = line;
	nearLine[3] += 1;
	std::vector<double> spatial(30, 3.0);
	double center[3], radius, inverse[9];
	const double m[9] = {4, 2, 1, 2, 5, 3, 1, 3, 6};
	int succeeded = 0;
	std::size_t before = allocations;
	for (int call = 0; call < 1000; ++call) {
		succeeded += fitSphere(5, good, center, &radius, 2);
		succeeded += fitSphere(500, line.data(), center, &radius, 2);
		succeeded += fitSphere(500, nearLine.data(), center, &radius, 2);
		succeeded += fitSphere(500, fractionalLine.data(), center, &radius, 2);
		succeeded += fitSphere(10, spatial.data(), center, &radius, 3);
		succeeded += invert3(m, inverse, 3);
	}
	EXPECT_EQ(before, allocations);
	EXPECT_EQ(3000, succeeded); // the good set, the near line and invert3
}

} // namespace
