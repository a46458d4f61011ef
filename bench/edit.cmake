# The copying present against a true swap, per edit cycle: needs a display
# (xvfb-run -a build/bench/bench_present).
add_executable(bench_present ${CMAKE_CURRENT_SOURCE_DIR}/present_bench.cpp)
target_link_libraries(bench_present PRIVATE edit GLUT::GLUT OpenGL::GL benchmark::benchmark)
