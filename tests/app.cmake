# Application shell, in process against real GL: the program's own init
# creates its window; reshape, display, the GL error report (real errors and
# the drain loop through its code seam) and the start-up report.
# Run alone: GLUT calls a display callback only while its window is visible,
# and other tests' windows on the same display could cover this one.
find_package(X11 REQUIRED) # XSync: events the server has sent are in before counting
orbelanza_test(app_shell_test ${CMAKE_CURRENT_SOURCE_DIR}/app_shell_test.cpp
               LIBS app edit gltest X11::X11 PROPS RUN_SERIAL TRUE)
# The start-up report's order test sees the program's writes to standard
# output by wrapping write(2) (app_shell_test.cpp).
target_link_options(app_shell_test PRIVATE -Wl,--wrap=write)
