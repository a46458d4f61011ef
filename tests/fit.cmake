# Circle fit: documented results bit for bit, degenerate sets, properties
# over random sets against independent references; and, in a program of its
# own (it replaces the allocation functions), that the fit never allocates.
orbelanza_test(fit_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_test.cpp LIBS fit testsupport)
orbelanza_test(fit_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_alloc_test.cpp LIBS fit)
# The forms fit/ and raster/ were compiled in, against ORBELANZA_PORTABLE:
# the portable build's tests (the fit's and the raster's) run it.
orbelanza_test(build_form_test ${CMAKE_CURRENT_SOURCE_DIR}/build_form_test.cpp LIBS fit raster
               PROPS LABELS raster)
target_compile_definitions(build_form_test
                           PRIVATE ORBELANZA_PORTABLE_BUILD=$<BOOL:${ORBELANZA_PORTABLE}>)
