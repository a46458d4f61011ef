# The drag benchmark's self-check, run by CTest (bench/edit.cmake):
#
#   cmake -DNM=nm -DBENCH=bench_drag -DLIBS="edit.a platform.a raster.a fit.a" -P gl_switch_check.cmake
#
# First the list of gl_switch.h: the GL functions the product libraries
# import must be the ones bench_drag switches (its own local definitions),
# glGetIntegerv aside.  Then bench_drag --self-check: the switch forwards
# with GL on, drops with GL off, and a drag cycle draws what it should.
separate_arguments(libs UNIX_COMMAND "${LIBS}")
execute_process(COMMAND ${NM} -u ${libs} OUTPUT_VARIABLE undefined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} -u ${LIBS} failed")
endif()
execute_process(COMMAND ${NM} ${BENCH} OUTPUT_VARIABLE defined RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "${NM} ${BENCH} failed")
endif()

string(REGEX MATCHALL " U gl[A-Z][A-Za-z0-9_]*" imports "${undefined}")
string(REGEX REPLACE " U " "" imports "${imports}")
list(REMOVE_DUPLICATES imports)
list(REMOVE_ITEM imports glGetIntegerv) # the one query, left to libGL
# GLX's window look-ups (the platform's decorateWindow) draw nothing.
list(FILTER imports EXCLUDE REGEX "^glX")
list(SORT imports)
string(REGEX MATCHALL " t gl[A-Z][A-Za-z0-9_]*" switched "${defined}")
string(REGEX REPLACE " t " "" switched "${switched}")
list(REMOVE_DUPLICATES switched)
list(SORT switched)
if(NOT imports STREQUAL switched)
  message(FATAL_ERROR "the product libraries import the GL functions\n  ${imports}\n"
                      "but bench_drag switches\n  ${switched}\n"
                      "(bench/gl_switch.h: a new GL call goes into its list and gl_switch.cpp)")
endif()
message(STATUS "switched GL entry points, all the libraries import: ${switched}")

execute_process(COMMAND ${BENCH} --self-check RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "bench_drag --self-check: ${failed}")
endif()
