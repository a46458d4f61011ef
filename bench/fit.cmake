# Circle fit: ns per point for 3, 10, 100 and 500 points.
add_executable(bench_fit ${CMAKE_CURRENT_SOURCE_DIR}/fit_bench.cpp)
target_link_libraries(bench_fit PRIVATE fit benchmark::benchmark benchmark::benchmark_main)
