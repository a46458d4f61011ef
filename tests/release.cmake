# What a user and a packager meet before the window: the command line's
# --help and --version (the real program, with and without a display, the
# latter a private Xvfb), and the desktop entry with its icons.
orbelanza_test(command_line_test ${CMAKE_CURRENT_SOURCE_DIR}/release/command_line_test.cpp
               LIBS xharness)
target_compile_definitions(command_line_test PRIVATE ORBELANZA_VERSION="${PROJECT_VERSION}")

# PNG::PNG: found at the top level, where a missing libpng stops the configure.
orbelanza_test(desktop_test ${CMAKE_CURRENT_SOURCE_DIR}/release/desktop_test.cpp
               LIBS PNG::PNG testchild)
target_compile_definitions(desktop_test PRIVATE ORBELANZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
target_include_directories(desktop_test PRIVATE ${PROJECT_SOURCE_DIR}/platform) # window_icon.h
