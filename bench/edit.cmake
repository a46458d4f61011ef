# One edit cycle (erase, change, refit, draw, present) with 3 and 500 points
# whose fit has a radius of about 10^2, 10^4, 10^6 and 10^7, and, for
# comparison, the same cycle drawing the full walk.  Needs an X display
# (real GL, e.g. Mesa under Xvfb; the window is gltest's).
add_executable(bench_edit_cycle ${CMAKE_CURRENT_SOURCE_DIR}/edit_cycle_bench.cpp)
target_link_libraries(bench_edit_cycle PRIVATE edit raster fit gltest benchmark::benchmark)
# The copying present against a true swap, per edit cycle: needs a display
# (xvfb-run -a build/bench/bench_present).
add_executable(bench_present ${CMAKE_CURRENT_SOURCE_DIR}/present_bench.cpp)
target_link_libraries(bench_present PRIVATE edit gltest benchmark::benchmark)
# One drag step with 3, 100 and 500 points and the click that adds the 500th
# point, each against a clear-and-swap frame and split into the program's own
# work and its GL calls (the executable's own switched GL entry points).
# Needs an X display (real GL, e.g. Mesa under Xvfb; the window is gltest's).
add_executable(bench_drag ${CMAKE_CURRENT_SOURCE_DIR}/drag_bench.cpp
                          ${CMAKE_CURRENT_SOURCE_DIR}/gl_switch.cpp)
target_link_libraries(bench_drag PRIVATE edit raster fit gltest benchmark::benchmark
                      ${CMAKE_DL_LIBS})
# Its switch is a measuring device, so the test suite checks it (in the edit
# area: it times the edit cycle): the libraries' GL imports against the
# switched names, then bench_drag --self-check.  Run alone: it reads its
# window back, front buffer too, which other tests' windows could cover.
if(ORBELANZA_TESTS AND TARGET tests_edit)
  add_test(NAME BenchDrag.SwitchSelfCheck
           COMMAND ${CMAKE_COMMAND} -DNM=${CMAKE_NM} -DBENCH=$<TARGET_FILE:bench_drag>
                   "-DLIBS=$<TARGET_FILE:edit> $<TARGET_FILE:platform> $<TARGET_FILE:raster> $<TARGET_FILE:fit>"
                   -P ${CMAKE_CURRENT_SOURCE_DIR}/gl_switch_check.cmake)
  set_tests_properties(BenchDrag.SwitchSelfCheck PROPERTIES LABELS edit RUN_SERIAL TRUE
                       TIMEOUT 600)
  add_dependencies(tests_edit bench_drag)
endif()
