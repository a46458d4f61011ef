// Cost of the circle fit per call and per point, for the point counts a
// session sees (3 up to the 500-point limit), with whole-number points on a
// circle in the 480 x 360 window as the mouse delivers them.
//
// FitCircle/paired and FitCircle/scalar time the two forms of the fit's sums
// (bench/fit.cmake builds fit.cpp once in each), side by side for each
// count; they give the same bits.  The other benchmarks time the program's
// own fit, in whichever form the build chose.
//
// SerialChain measures the floor that the fit's order-fixed sums set: one
// chain of dependent additions, one per point, which no schedule can
// shorten.  The fit's eight chains run side by side, so it can approach, but
// not beat, this figure.
#include "fit.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

/* fit.cpp built in each form of its sums (bench/fit.cmake). */
bool fitSpherePaired(int count, const double *coords, double *centerOut, double *radiusOut,
                     int dimension);
bool fitSphereScalar(int count, const double *coords, double *centerOut, double *radiusOut,
                     int dimension);

namespace {

typedef bool (*FitFunction)(int count, const double *coords, double *centerOut, double *radiusOut,
                            int dimension);

std::vector<double> circlePoints(int count)
{
	std::vector<double> coords;
	for (int i = 0; i < count; ++i) {
		double angle = 6.283185307179586 * i / count + 0.1;
		coords.push_back(std::floor(240 + 150 * std::cos(angle) + 0.5));
		coords.push_back(std::floor(180 + 150 * std::sin(angle) + 0.5));
	}
	return coords;
}

void perPoint(benchmark::State &state, int count)
{
	state.counters["ns_per_point"] = benchmark::Counter(
	        count, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Times fit over coords, per point.
void timeFit(benchmark::State &state, const std::vector<double> &coords,
             FitFunction fit = fitSphere)
{
	const int count = static_cast<int>(coords.size() / 2);
	double center[2], radius;
	for (auto _ : state) {
		benchmark::DoNotOptimize(coords.data());
		bool ok = fit(count, coords.data(), center, &radius, 2);
		benchmark::DoNotOptimize(ok);
		benchmark::DoNotOptimize(center);
		benchmark::DoNotOptimize(radius);
	}
	perPoint(state, count);
}

// Each count in both forms, one after the other.
int registerFitCircle()
{
	for (int count : {3, 10, 100, 500}) {
		const struct {
			const char *name;
			FitFunction fit;
		} forms[] = {{"paired", fitSpherePaired}, {"scalar", fitSphereScalar}};
		for (const auto &form : forms) {
			std::string name = std::string("BM_FitCircle/") + form.name + "/" +
			                   std::to_string(count);
			FitFunction fit = form.fit;
			benchmark::RegisterBenchmark(name.c_str(), [=](benchmark::State &state) {
				timeFit(state, circlePoints(count), fit);
			});
		}
	}
	return 0;
}
const int fitCircleRegistered = registerFitCircle();

// The slow case of the collinearity scan: every point is on the line, so it
// must look at all of them before the fit is refused.
void BM_FitCollinear(benchmark::State &state)
{
	std::vector<double> coords;
	for (int i = 0; i < state.range(0); ++i) {
		coords.push_back(4 * (i % 120));
		coords.push_back(3 * (i % 120));
	}
	timeFit(state, coords);
}
BENCHMARK(BM_FitCollinear)->Arg(500);

// The same for a line through fractional points, which the exact expansion
// arithmetic decides (the program itself only passes whole numbers).
void BM_FitCollinearFractional(benchmark::State &state)
{
	std::vector<double> coords;
	for (int i = 0; i < state.range(0); ++i) {
		coords.push_back(i % 480);
		coords.push_back((i % 480) * 0.75 + 0.125);
	}
	timeFit(state, coords);
}
BENCHMARK(BM_FitCollinearFractional)->Arg(500);

// One chain of dependent additions over the same data: sum = x[i] + sum.
void BM_SerialChain(benchmark::State &state)
{
	const int count = static_cast<int>(state.range(0));
	std::vector<double> coords = circlePoints(count);
	for (auto _ : state) {
		benchmark::DoNotOptimize(coords.data());
		double sum = 0.0;
		for (int i = 0; i < count; ++i)
			sum = coords[2 * i] + sum;
		benchmark::DoNotOptimize(sum);
	}
	perPoint(state, count);
}
BENCHMARK(BM_SerialChain)->Arg(500);

} // namespace
