# Cross-compiling for 64-bit Windows from Linux with mingw-w64 (Debian's
# g++-mingw-w64-x86-64):
#
#   cmake -S . -B build-windows/program \
#         -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64.cmake \
#         -DCMAKE_PREFIX_PATH=/where/freeglut/is/installed ...
#
# scripts/windows does all of it, freeglut included.  Libraries and headers
# are looked for only under the prefixes given and the mingw-w64 sysroot,
# never among the build machine's own.
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(MINGW_TRIPLE x86_64-w64-mingw32)

set(CMAKE_C_COMPILER ${MINGW_TRIPLE}-gcc)
set(CMAKE_CXX_COMPILER ${MINGW_TRIPLE}-g++)
set(CMAKE_RC_COMPILER ${MINGW_TRIPLE}-windres)

# Prefixes given with -DCMAKE_FIND_ROOT_PATH (freeglut's) come first.
list(APPEND CMAKE_FIND_ROOT_PATH /usr/${MINGW_TRIPLE})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
# The build machine's pkg-config knows its own freeglut, not ours.
set(PKG_CONFIG_EXECUTABLE "" CACHE FILEPATH "no pkg-config when cross-compiling")

# The C and C++ runtimes linked in, so that the program needs no DLL of the
# compiler's: only the system's own.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static")
