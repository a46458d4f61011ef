# Reliability: a swap that keeps nothing, a lost display, closed standard
# streams, valgrind, the event storm.  All of them run the real program (or a small probe) under a
# private Xvfb of their own.

# The scribbling swap: preloaded into a program, every glXSwapBuffers leaves
# garbage in the back buffer.  Built without sanitizers in every build: it is
# preloaded ahead of everything, where a sanitizer runtime cannot start.
add_library(scribble_swap SHARED ${CMAKE_CURRENT_SOURCE_DIR}/reliability/scribble_swap.c)
target_link_libraries(scribble_swap PRIVATE OpenGL::GL ${CMAKE_DL_LIBS})
target_compile_options(scribble_swap PRIVATE -fno-sanitize=all)
target_link_options(scribble_swap PRIVATE -fno-sanitize=all)

# Draws over its last picture and reports what back buffer and window hold.
add_executable(swap_probe ${CMAKE_CURRENT_SOURCE_DIR}/reliability/swap_probe.cpp)
target_link_libraries(swap_probe PRIVATE edit X11::X11 GLUT::GLUT OpenGL::GL)

orbelanza_test(scribble_test ${CMAKE_CURRENT_SOURCE_DIR}/reliability/scribble_test.cpp
               LIBS xharness)
target_compile_definitions(scribble_test PRIVATE
                           SCRIBBLE_LIBRARY="$<TARGET_FILE:scribble_swap>"
                           SWAP_PROBE="$<TARGET_FILE:swap_probe>")
add_dependencies(scribble_test scribble_swap swap_probe)

orbelanza_test(lost_display_test ${CMAKE_CURRENT_SOURCE_DIR}/reliability/lost_display_test.cpp
               LIBS xharness)

orbelanza_test(closed_streams_test
               ${CMAKE_CURRENT_SOURCE_DIR}/reliability/closed_streams_test.cpp LIBS xharness)

orbelanza_test(valgrind_test ${CMAKE_CURRENT_SOURCE_DIR}/reliability/valgrind_test.cpp
               LIBS xharness PROPS LABELS slow TIMEOUT 900)
target_compile_definitions(valgrind_test PRIVATE
                           VALGRIND_SUPPRESSIONS="${CMAKE_CURRENT_SOURCE_DIR}/reliability/valgrind.supp")
if(ORBELANZA_SANITIZE)
  target_compile_definitions(valgrind_test PRIVATE ORBELANZA_SANITIZED=1)
endif()

orbelanza_test(storm_test ${CMAKE_CURRENT_SOURCE_DIR}/reliability/storm_test.cpp
               LIBS xharness PROPS LABELS slow TIMEOUT 600)

# Console lines on a non-blocking pipe of one page, on a socket with a send
# timeout, and after failed lines.  The helpers that hand the program such
# a descriptor are plain C without sanitizers: they only set it up and exec.
foreach(helper nonblocking_stdout socket_stdout)
  add_executable(${helper} ${CMAKE_CURRENT_SOURCE_DIR}/reliability/${helper}.c)
  target_compile_options(${helper} PRIVATE -fno-sanitize=all)
  target_link_options(${helper} PRIVATE -fno-sanitize=all)
endforeach()
orbelanza_test(stdout_lines_test ${CMAKE_CURRENT_SOURCE_DIR}/reliability/stdout_lines_test.cpp
               LIBS x11session)
target_compile_definitions(stdout_lines_test PRIVATE
                           NONBLOCKING_STDOUT="$<TARGET_FILE:nonblocking_stdout>"
                           SOCKET_STDOUT="$<TARGET_FILE:socket_stdout>")
add_dependencies(stdout_lines_test nonblocking_stdout socket_stdout)

# The test support's runner of other programs, on whose verdict (an exit, a
# crash, a timeout) every test above relies; it lives beside child.h.
orbelanza_test(child_test ${CMAKE_CURRENT_SOURCE_DIR}/support/child_test.cpp LIBS testchild)

# The end-to-end tests' scene model and its program for the browser tests,
# built here for the desktop (the web build's is in tests/wasm.cmake).
add_executable(scene_model ${CMAKE_CURRENT_SOURCE_DIR}/web/scene_model.cpp)
target_link_libraries(scene_model PRIVATE fit testsupport)
orbelanza_test(scene_model_test ${CMAKE_CURRENT_SOURCE_DIR}/support/scene_model_test.cpp
               LIBS fit testsupport testchild)
target_compile_definitions(scene_model_test PRIVATE SCENE_MODEL_TOOL="$<TARGET_FILE:scene_model>")
add_dependencies(scene_model_test scene_model)
