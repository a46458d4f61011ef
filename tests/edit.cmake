# Scene drawing and the edit cycle, against real GL: what drawScene sends
# (feedback capture), the pixels it leaves (back-buffer read-back), and that
# any run of edits leaves the picture a full redraw would give.  Run alone:
# it counts redisplays, which GLUT dispatches only while the window is
# visible, and other tests' windows on the same display could cover it.
find_package(X11 REQUIRED) # XSync before counting redisplays
orbelanza_test(edit_scene_test ${CMAKE_CURRENT_SOURCE_DIR}/edit_scene_test.cpp
               LIBS edit raster gltest X11::X11 PROPS RUN_SERIAL TRUE)
# The editing rules through the callbacks called in process: picking, adding,
# the y conversion, dragging, deleting, the point limit, the refit, and the
# keys that do nothing.  (The real binary under X events is tested in x11.)
orbelanza_test(edit_input_test ${CMAKE_CURRENT_SOURCE_DIR}/edit_input_test.cpp
               LIBS edit app gltest)
# The scene's circle: nearly collinear points give a radius in the millions,
# and the window shows exactly the clipped walk, at a small-circle cost.  It
# also carries the raster label: its radii reach the clipped walk's wide
# arithmetic, which the portable build checks with the raster tests.
orbelanza_test(edit_circle_test ${CMAKE_CURRENT_SOURCE_DIR}/edit_circle_test.cpp
               LIBS edit raster fit gltest PROPS LABELS raster)
