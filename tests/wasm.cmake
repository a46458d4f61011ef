# The fit's and the raster's own tests compiled to WebAssembly by em++ and
# run under node, so that the web build is shown to compute the same bits as
# the desktop: the same test sources, the same exact expectations.  Read by
# tests/CMakeLists.txt in an Emscripten build instead of the desktop areas.
#
# Only the tests that need no GL are here.  The raster's walk and clip tests
# (raster_walk_test, raster_clip_test) read the vertices GL received through
# feedback mode in a GLUT window (support/gl_window.h), and node has neither
# a window nor WebGL, let alone GL 1.1's feedback mode; the pixels they lead
# to are checked in real browsers instead (tests/web).  The rest are pure:
#   fit_test             the fit's documented results bit for bit, the
#                        degenerate sets, the properties against the
#                        references of support/
#   fit_alloc_test       that the fit never allocates
#   raster_numbers_test  the rasterizer's integer square root, roundings
#                        and square
#
# GoogleTest is built from Debian's sources (package googletest), as the
# desktop's GTest package is host code.  ctest runs each binary through node
# (CROSSCOMPILING_EMULATOR): node 20 runs Emscripten 3.1.6's output only with
# its fetch() turned off: the runtime, seeing fetch(), loads the .wasm as a
# URL instead of reading the file.
set(ORBELANZA_GTEST_SOURCE /usr/src/googletest/googletest
    CACHE PATH "GoogleTest's sources, built with em++ for the WebAssembly tests")
if(NOT EXISTS ${ORBELANZA_GTEST_SOURCE}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${ORBELANZA_GTEST_SOURCE}: "
                 "WebAssembly tests left out (package googletest)")
  return()
endif()
find_program(ORBELANZA_NODE NAMES node nodejs REQUIRED)

# GoogleTest without threads (a plain wasm build has none), its own tests
# and its install rules.
set(gtest_disable_pthreads ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${ORBELANZA_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)

# Every test target made below runs under node.  EXIT_RUNTIME so that main's
# return value becomes node's exit status (a failing test fails ctest), and
# memory that grows for the larger random sets.
set(CMAKE_CROSSCOMPILING_EMULATOR ${ORBELANZA_NODE} --no-experimental-fetch)
add_link_options(-sEXIT_RUNTIME=1 -sALLOW_MEMORY_GROWTH=1)

foreach(area fit raster)
  add_custom_target(tests_${area})
endforeach()
set(ORBELANZA_AREA fit)
orbelanza_test(fit_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_test.cpp LIBS fit testsupport)
orbelanza_test(fit_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_alloc_test.cpp LIBS fit)
set(ORBELANZA_AREA raster)
orbelanza_test(raster_numbers_test ${CMAKE_CURRENT_SOURCE_DIR}/raster_numbers_test.cpp
               LIBS raster)
unset(ORBELANZA_AREA)

# The scene model of the end-to-end tests as a program for node: the
# browser tests ask it for the picture the page should show (tests/web).
add_executable(scene_model ${CMAKE_CURRENT_SOURCE_DIR}/web/scene_model.cpp)
target_link_libraries(scene_model PRIVATE fit testsupport)
# node's own file system, for its -o FILE.
target_link_options(scene_model PRIVATE -sNODERAWFS=1)
