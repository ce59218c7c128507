# Builds for the browser (WebAssembly + WebGL 2) with Debian's emscripten, against the libraries
# that tools/build-web.sh built for wasm from Debian's sources into build/web-deps/prefix.
include(/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)

set(RACE_WEB_PREFIX "${CMAKE_CURRENT_LIST_DIR}/../build/web-deps/prefix" CACHE PATH "The wasm libraries")
get_filename_component(RACE_WEB_PREFIX "${RACE_WEB_PREFIX}" ABSOLUTE)
list(APPEND CMAKE_FIND_ROOT_PATH "${RACE_WEB_PREFIX}")
list(APPEND CMAKE_PREFIX_PATH "${RACE_WEB_PREFIX}")

# Emscripten 3.1.6 compiles without C++ exceptions unless asked; the engine's faults are exceptions.
# Its libc++ 13 lacks a few C++20 pieces that src/platform/web/compat supplies; coroutines are
# its <experimental/coroutine> ones, which clang 14 accepts with a notice that LLVM 15 will not.
set(CMAKE_CXX_FLAGS_INIT "-fexceptions -isystem ${CMAKE_CURRENT_LIST_DIR}/../src/platform/web/compat -Wno-deprecated-experimental-coroutine")
set(CMAKE_EXE_LINKER_FLAGS_INIT "-fexceptions")
