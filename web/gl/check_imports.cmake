# cmake -DJS=path/to/program.js -P check_imports.cmake
#
# The layer works only if every GL call of the program reaches it: a GL
# function the program calls that the layer does not define would go
# straight to the emulation, past the layer's colour, size and pending run.
# Such a call shows as a gl* function among the imports of the linked
# program (Emscripten 3.1.6 lists them in the .js as asmLibraryArg, name by
# name); with the layer, GL is reached only through its real* functions.
# Fails the build when one is there, or when the list is not found.
file(READ "${JS}" js)
string(REGEX MATCH "asmLibraryArg *= *{[^}]*}" imports "${js}")
if(NOT imports)
  message(FATAL_ERROR "${JS}: no asmLibraryArg import list (not Emscripten 3.1.6's output?)")
endif()
string(REGEX MATCHALL ":_gl[A-Z][A-Za-z0-9]*" direct "${imports}")
if(direct)
  string(REPLACE ":_" " " direct "${direct}")
  message(FATAL_ERROR "${JS}: GL called past the layer (web/gl/gl_batch.cpp):${direct}")
endif()
