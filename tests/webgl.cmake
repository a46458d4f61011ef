# The web build's GL batching layer (web/gl/), compiled for the desktop over
# a recording stand-in for the GL underneath: which runs it draws, in which
# order, where it draws them, and GL's error rules.  Its pixels in real
# browsers are the web tests' business (tests/web/) and the benchmark's
# (bench/web/).
# The layer's entry points are plain C functions; Windows' and macOS' GL
# headers declare them otherwise (WINGDIAPI, APIENTRY; no GL/gl.h), and
# the layer never runs there.
if(WIN32 OR APPLE)
  return()
endif()
orbelanza_test(webgl_batch_test ${CMAKE_CURRENT_SOURCE_DIR}/webgl_batch_test.cpp
               ${PROJECT_SOURCE_DIR}/web/gl/gl_batch.cpp)
target_include_directories(webgl_batch_test PRIVATE ${PROJECT_SOURCE_DIR}/web/gl)
# GL's header only: every GL function called is the layer's or the test's.
target_link_libraries(webgl_batch_test PRIVATE OpenGL::GL)
