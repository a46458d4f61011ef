# End-to-end tests: the real orbelanza under a private Xvfb (one per test,
# on a display the server picks), driven by XTEST, read back by XGetImage.
find_package(X11 REQUIRED COMPONENTS Xtst)

add_library(xharness STATIC ${CMAKE_CURRENT_SOURCE_DIR}/x11/xharness.cpp)
target_include_directories(xharness PUBLIC ${CMAKE_CURRENT_SOURCE_DIR}/x11)
target_link_libraries(xharness PUBLIC X11::X11 X11::Xtst fit raster testsupport testchild)
target_compile_definitions(xharness PRIVATE ORBELANZA_BINARY="$<TARGET_FILE:orbelanza>")
add_dependencies(xharness orbelanza)

# The GoogleTest fixture and steps shared by the end-to-end tests.
add_library(x11session STATIC ${CMAKE_CURRENT_SOURCE_DIR}/x11/session.cpp)
target_link_libraries(x11session PUBLIC xharness GTest::gtest)

# Preloaded into the program, answers each integer query of the start-up
# report with the name's own value.  Built without sanitizers: it is
# preloaded ahead of everything, where a sanitizer runtime cannot start.
add_library(report_probe SHARED ${CMAKE_CURRENT_SOURCE_DIR}/x11/report_probe.c)
target_link_libraries(report_probe PRIVATE OpenGL::GL ${CMAKE_DL_LIBS})
target_compile_options(report_probe PRIVATE -fno-sanitize=all)
target_link_options(report_probe PRIVATE -fno-sanitize=all)

orbelanza_test(x11_window_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/window_test.cpp LIBS x11session)
target_compile_definitions(x11_window_test PRIVATE REPORT_PROBE="$<TARGET_FILE:report_probe>"
                           ORBELANZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
# The window's icon as the program carries it, to compare with what xprop shows.
target_include_directories(x11_window_test PRIVATE ${PROJECT_SOURCE_DIR}/platform)
add_dependencies(x11_window_test report_probe)
orbelanza_test(x11_mouse_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/mouse_test.cpp LIBS x11session)
orbelanza_test(x11_keyboard_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/keyboard_test.cpp LIBS x11session)
orbelanza_test(x11_window_manager_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/window_manager_test.cpp
               LIBS x11session)
orbelanza_test(x11_big_window_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/big_window_test.cpp
               LIBS x11session)

# The documentation's picture (scripts/screenshot): the real program on a
# private Xvfb, a few real clicks, the window written as a PNG.
# PNG::PNG: found at the top level, where a missing libpng stops the configure.
add_executable(orbelanza_screenshot ${CMAKE_CURRENT_SOURCE_DIR}/x11/screenshot.cpp)
target_link_libraries(orbelanza_screenshot PRIVATE xharness PNG::PNG)
orbelanza_test(screenshot_test ${CMAKE_CURRENT_SOURCE_DIR}/x11/screenshot_test.cpp
               LIBS PNG::PNG testchild)
target_compile_definitions(screenshot_test PRIVATE
                           ORBELANZA_SCREENSHOT_TOOL="$<TARGET_FILE:orbelanza_screenshot>"
                           ORBELANZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
add_dependencies(screenshot_test orbelanza_screenshot)
