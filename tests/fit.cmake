# Circle fit: documented results bit for bit, degenerate sets, properties
# over random sets against an independent reference.
orbelanza_test(fit_test ${CMAKE_CURRENT_SOURCE_DIR}/fit_test.cpp LIBS fit)
