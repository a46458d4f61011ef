# Circle fit: documented results bit for bit, degenerate sets, properties
# over random sets against independent references; and, in a program of its
# own (it replaces the allocation functions), that the fit never allocates.
orbelanza_test(fit_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_test.cpp LIBS fit testsupport)
orbelanza_test(fit_alloc_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_alloc_test.cpp LIBS fit)
