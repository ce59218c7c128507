# The browser build's libraries: SDL2, SDL2_mixer, Bullet, SQLite and simdjson built for wasm from Debian's
# sources by tools/build-web.sh, the host's header-only libraries (copied beside them) and
# emscripten's own WebGL 2 (GLES 3 headers). The targets have the desktop build's names.
# emscripten's sysroot has an SDL2 config of its own, which downloads SDL: ours are named here.
find_package(SDL2 CONFIG REQUIRED PATHS ${RACE_WEB_PREFIX}/lib/cmake/SDL2 NO_DEFAULT_PATH)
find_package(SDL2_mixer CONFIG REQUIRED PATHS ${RACE_WEB_PREFIX}/lib/cmake/SDL2_mixer NO_DEFAULT_PATH)
if(NOT TARGET SDL2_mixer::SDL2_mixer)
  add_library(SDL2_mixer::SDL2_mixer INTERFACE IMPORTED)
  target_link_libraries(SDL2_mixer::SDL2_mixer INTERFACE SDL2_mixer::SDL2_mixer-static)
endif()

set(web_include "${RACE_WEB_PREFIX}/include")
set(web_lib "${RACE_WEB_PREFIX}/lib")

function(web_headers name)
  add_library(${name} INTERFACE IMPORTED)
  target_include_directories(${name} SYSTEM INTERFACE ${web_include} ${ARGN})
endfunction()

web_headers(nlohmann_json::nlohmann_json)
web_headers(glm::glm)
web_headers(CLI11::CLI11)
add_library(stb_headers INTERFACE)
target_include_directories(stb_headers SYSTEM INTERFACE ${web_include}/stb)
# xxHash as a header: the digest code is compiled into the one source that uses it.
web_headers(PkgConfig::XXHASH)
target_compile_definitions(PkgConfig::XXHASH INTERFACE XXH_INLINE_ALL)
web_headers(PkgConfig::BULLET ${web_include}/bullet)
target_link_libraries(PkgConfig::BULLET INTERFACE
  ${web_lib}/libBulletDynamics.a ${web_lib}/libBulletCollision.a ${web_lib}/libLinearMath.a)
web_headers(SQLite::SQLite3)
target_link_libraries(SQLite::SQLite3 INTERFACE ${web_lib}/libsqlite3.a)
web_headers(simdjson::simdjson)
target_link_libraries(simdjson::simdjson INTERFACE ${web_lib}/libsimdjson.a)
# WebGL 2 through emscripten's GLES 3 headers and library; there is no EGL in a page.
add_library(PkgConfig::GLES INTERFACE IMPORTED)
target_link_options(PkgConfig::GLES INTERFACE -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2)
add_library(PkgConfig::EGL INTERFACE IMPORTED)
