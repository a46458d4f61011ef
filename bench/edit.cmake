# The copying present against a true swap, per edit cycle: needs a display
# (xvfb-run -a build/bench/bench_present).
add_executable(bench_present ${CMAKE_CURRENT_SOURCE_DIR}/present_bench.cpp)
target_link_libraries(bench_present PRIVATE edit GLUT::GLUT OpenGL::GL benchmark::benchmark)
# One drag step with 3, 100 and 500 points and the click that adds the 500th
# point, each against a clear-and-swap frame and split into the program's own
# work and its GL calls (the executable's own switched GL entry points).
# Needs an X display (real GL, e.g. Mesa under Xvfb).
add_executable(bench_drag ${CMAKE_CURRENT_SOURCE_DIR}/drag_bench.cpp)
target_link_libraries(bench_drag PRIVATE edit raster fit GLUT::GLUT OpenGL::GL
                      benchmark::benchmark ${CMAKE_DL_LIBS})
