# Rasterizer: the number helpers (no GL; also built for WebAssembly,
# wasm.cmake).
orbelanza_test(raster_numbers_test ${CMAKE_CURRENT_SOURCE_DIR}/raster_numbers_test.cpp
               LIBS raster)
# The walk's vertex sequences, counts and end points, the further entry
# points, and extreme arguments, all through real GL (feedback capture).
orbelanza_test(raster_walk_test ${CMAKE_CURRENT_SOURCE_DIR}/raster_walk_test.cpp
               LIBS raster gltest)
# The clipped walk: equal to the filtered full walk, vertex for vertex, over
# random circles (both the product's own drawCircle through GL and the
# independent reference walk of support/), its contract at the edges, and
# its output bound.
orbelanza_test(raster_clip_test ${CMAKE_CURRENT_SOURCE_DIR}/raster_clip_test.cpp
               LIBS raster gltest)
# The test support's own check, beside it in support/: the reference walk and
# the band row that the clipped walk's tests take for radii no walk could run
# agree.  It calls no product code, so it needs neither GL nor a display.
orbelanza_test(reference_walk_test ${CMAKE_CURRENT_SOURCE_DIR}/support/reference_walk_test.cpp
               LIBS testsupport)
# drawCircleThrough's radius past int, through the recording stand-in for
# GL instead of libGL (the walk is read only as far as its first vertex).
orbelanza_test(raster_through_test ${CMAKE_CURRENT_SOURCE_DIR}/raster_through_test.cpp
               ${CMAKE_CURRENT_SOURCE_DIR}/fuzz/gl_record.cpp LIBS raster)
target_include_directories(raster_through_test PRIVATE ${CMAKE_CURRENT_SOURCE_DIR}/fuzz)
target_link_options(raster_through_test PRIVATE -Wl,--as-needed)
