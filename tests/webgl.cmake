# The web build's GL batching layer (web/gl/), compiled for the desktop over
# a recording stand-in for the GL underneath: which runs it draws, in which
# order, where it draws them, and GL's error rules.  Its pixels in real
# browsers are the web tests' business (tests/web/) and the benchmark's
# (web/bench/).
orbelanza_test(webgl_batch_test ${CMAKE_CURRENT_SOURCE_DIR}/webgl_batch_test.cpp
               ${PROJECT_SOURCE_DIR}/web/gl/gl_batch.cpp)
target_include_directories(webgl_batch_test PRIVATE ${PROJECT_SOURCE_DIR}/web/gl)
target_link_libraries(webgl_batch_test PRIVATE OpenGL::GL) # its header only: every
                                                            # GL function used is
                                                            # the layer's or the test's
