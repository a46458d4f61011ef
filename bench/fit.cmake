# Circle fit: ns per point for 3, 10, 100 and 500 points, with the sums in
# paired lanes and in the plain scalar loop side by side.  fit.cpp is built
# twice more for that, once in each form, under names of its own
# (fitSpherePaired, fitSphereScalar), whatever ORBELANZA_PORTABLE chose for
# the program's own fit.  (A compiler without the vector extension builds
# the scalar loop in both.)

# fit_bench_form(FORM SUFFIX [DEFINITIONS...]): fit.cpp as fit_bench_FORM,
# its entry points named fitSphereSUFFIX, invert3SUFFIX and fitSumsFormSUFFIX.
function(fit_bench_form form suffix)
  add_library(fit_bench_${form} STATIC ${PROJECT_SOURCE_DIR}/fit/fit.cpp)
  target_include_directories(fit_bench_${form} PRIVATE ${PROJECT_SOURCE_DIR}/fit)
  if(MSVC)
    target_compile_options(fit_bench_${form} PRIVATE /fp:precise)
  else()
    target_compile_options(fit_bench_${form} PRIVATE -ffp-contract=off -fno-fast-math)
  endif()
  target_compile_definitions(fit_bench_${form} PRIVATE fitSphere=fitSphere${suffix}
                             invert3=invert3${suffix} fitSumsForm=fitSumsForm${suffix} ${ARGN})
endfunction()
fit_bench_form(paired Paired)
fit_bench_form(scalar Scalar ORBELANZA_PORTABLE)

add_executable(bench_fit ${CMAKE_CURRENT_SOURCE_DIR}/fit_bench.cpp)
target_link_libraries(bench_fit PRIVATE fit fit_bench_paired fit_bench_scalar
                      benchmark::benchmark benchmark::benchmark_main)
