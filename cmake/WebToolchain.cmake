# Debian's emscripten with the fixes it needs on this Node: every emcc/em++ call gets NODE_PATH
# (its JavaScript tools look up their modules there), and programs run under a Node that still
# accepts emscripten 3.1.6's output.
set(FT_EMSCRIPTEN_NODE_PATH /usr/share/nodejs)
set(ENV{NODE_PATH} "${FT_EMSCRIPTEN_NODE_PATH}")
find_program(FT_NODE node REQUIRED)
set(CMAKE_CROSSCOMPILING_EMULATOR "${FT_NODE};--no-experimental-fetch"
    CACHE STRING "Runs the built programs")
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
foreach(lang C CXX)
  set(CMAKE_${lang}_COMPILER_LAUNCHER env NODE_PATH=${FT_EMSCRIPTEN_NODE_PATH})
  set(CMAKE_${lang}_LINKER_LAUNCHER env NODE_PATH=${FT_EMSCRIPTEN_NODE_PATH})
endforeach()
# The default 16 MiB heap holds neither the game's pictures nor the tests' large ones.
set(CMAKE_EXE_LINKER_FLAGS_INIT "-sALLOW_MEMORY_GROWTH=1")
