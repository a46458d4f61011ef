# The Windows build end to end under Wine: orbelanza.exe (scripts/windows)
# driven by the X11 harness.  Only when ORBELANZA_WINDOWS_PROGRAM names the
# .exe; the Windows stage of scripts/test configures a tree of its own so.
set(ORBELANZA_WINDOWS_PROGRAM "" CACHE FILEPATH
    "orbelanza.exe to test under Wine (empty: no Wine tests)")
if(ORBELANZA_WINDOWS_PROGRAM)
  orbelanza_test(wine_test ${CMAKE_CURRENT_SOURCE_DIR}/windows/wine_test.cpp LIBS x11session
                 PROPS RESOURCE_LOCK wine_prefix TIMEOUT 300)
  target_compile_definitions(wine_test PRIVATE
                             ORBELANZA_WINDOWS_PROGRAM="${ORBELANZA_WINDOWS_PROGRAM}"
                             ORBELANZA_WINE_DIR="${PROJECT_BINARY_DIR}/wine"
                             ORBELANZA_VERSION="${PROJECT_VERSION}"
                             ORBELANZA_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endif()
