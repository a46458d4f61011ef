# Circle fit: ns per point for 3, 10, 100 and 500 points, with the sums in
# paired lanes and in the plain scalar loop side by side.  fit.cpp is built
# twice more for that, once in each form, each under names of its own
# (fitSpherePaired, fitSphereScalar), whatever ORBELANZA_PORTABLE chose for
# the program's own fit.
foreach(form paired scalar)
  string(SUBSTRING ${form} 0 1 first)
  string(TOUPPER ${first} first)
  string(SUBSTRING ${form} 1 -1 rest)
  add_library(fit_bench_${form} STATIC ${PROJECT_SOURCE_DIR}/fit/fit.cpp)
  target_include_directories(fit_bench_${form} PRIVATE ${PROJECT_SOURCE_DIR}/fit)
  target_compile_options(fit_bench_${form} PRIVATE -ffp-contract=off -fno-fast-math)
  target_compile_definitions(fit_bench_${form} PRIVATE fitSphere=fitSphere${first}${rest}
                             invert3=invert3${first}${rest})
endforeach()
target_compile_definitions(fit_bench_scalar PRIVATE ORBELANZA_PORTABLE)

add_executable(bench_fit ${CMAKE_CURRENT_SOURCE_DIR}/fit_bench.cpp)
target_link_libraries(bench_fit PRIVATE fit fit_bench_paired fit_bench_scalar
                      benchmark::benchmark benchmark::benchmark_main)
