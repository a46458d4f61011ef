# One edit cycle (erase, change, refit, draw, present) with 3 and 500 points
# whose fit has a radius of about 10^2, 10^4, 10^6 and 10^7, and, for
# comparison, the same cycle drawing the full walk.  Needs an X display
# (real GL, e.g. Mesa under Xvfb).
add_executable(bench_edit_cycle ${CMAKE_CURRENT_SOURCE_DIR}/edit_cycle_bench.cpp)
target_link_libraries(bench_edit_cycle PRIVATE edit raster fit GLUT::GLUT OpenGL::GL
                      benchmark::benchmark)
