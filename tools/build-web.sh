#!/usr/bin/env bash
# Builds the game for a phone's browser (WebAssembly + WebGL 2) with Debian's emscripten, into a
# self-contained build/web/ that any static file server serves (python3 -m http.server -d build/web).
# SDL2, SDL2_mixer, Bullet, SQLite and simdjson are built for wasm from Debian's source packages, once per
# source version, under build/web-deps/. Idempotent: installs only what is missing (root or sudo).
# Usage: tools/build-web.sh [--test]   (--test also runs the browser test, tools/web-test.sh)
set -euo pipefail
cd "$(dirname "$0")/.."

run_test=0
while [ $# -gt 0 ]; do
  case "$1" in
    --test) run_test=1 ;;
    *) echo "build-web: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

bash tools/install-deps.sh

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  as_root=(false)
fi

# The compiler and the browser; the host's header-only libraries (GLM, nlohmann-json, CLI11, stb,
# xxHash) and the DejaVu fonts come with install-deps.sh. tcl makes SQLite's one-file source; the
# sources come through tools/debian-source.sh.
packages=(emscripten chromium tcl dpkg-dev)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "${as_root[0]:-}" = false ]; then
    echo "build-web: need root or sudo to install: ${missing[*]}" >&2
    exit 1
  fi
  echo "build-web: installing ${missing[*]}"
  export DEBIAN_FRONTEND=noninteractive
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# Debian's emscripten 3.1.6 runs its JavaScript tools with the system's node modules.
export NODE_PATH=/usr/share/nodejs
jobs=$(nproc)
deps="$PWD/build/web-deps"
prefix="$deps/prefix"
toolchain=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
mkdir -p "$prefix"

# Builds one library unless its stamp names the same source version and build recipe.
# $1 name, $2 Debian source package, $3 the -dev package whose version is taken, $4 the recipe.
build_dep() {
  local name="$1" source="$2" dev="$3" recipe="$4"
  local version stamp
  version=$(dpkg-query -W -f='${source:Version}' "$dev:$(dpkg --print-architecture)")
  stamp="$version $(sha1sum <<<"$(declare -f "$recipe")" | cut -c1-12)"
  if [ "$(cat "$deps/$name.stamp" 2>/dev/null)" = "$stamp" ]; then return; fi
  echo "build-web: building $name $version for wasm"
  rm -rf "${deps:?}/$name"
  bash tools/debian-source.sh "$source" "$version" "$deps/$name"
  "$recipe" "$deps/$name/src" "$deps/$name/obj" >"$deps/$name/build.log" 2>&1 ||
    { tail -30 "$deps/$name/build.log" >&2; echo "build-web: $name failed (see $deps/$name/build.log)" >&2; exit 1; }
  # Only the installed library and the log are kept: the sources and objects are large.
  rm -rf "${deps:?}/$name/src" "${deps:?}/$name/obj" "${deps:?}/$name/version"
  echo "$stamp" >"$deps/$name.stamp"
}

# No fused multiply-add in anything the simulation runs, as on the desktop build.
cflags="-O2 -ffp-contract=off"
cmake_dep() {
  local src="$1" obj="$2"
  shift 2
  cmake -S "$src" -B "$obj" -G Ninja -DCMAKE_TOOLCHAIN_FILE="$toolchain" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_C_FLAGS="$cflags" -DCMAKE_CXX_FLAGS="$cflags" -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_FIND_ROOT_PATH="$prefix" -DCMAKE_PREFIX_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@"
  cmake --build "$obj" -j "$jobs"
  cmake --install "$obj"
}

sdl2_recipe() {
  # SDL's own Emscripten back end: the canvas, WebGL contexts, touch, keys, Web Audio.
  cmake_dep "$1" "$2" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_THREADS=OFF -DSDL2_DISABLE_SDL2MAIN=ON
}
mixer_recipe() {
  # The game's clips are WAV files: every other decoder stays out.
  cmake_dep "$1" "$2" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_CMD=OFF \
    -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MP3=OFF -DSDL2MIXER_MIDI=OFF \
    -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF -DSDL2MIXER_WAVPACK=OFF -DSDL2MIXER_WAVE=ON
}
bullet_recipe() {
  # As Debian builds it (single precision), without the demos and extras.
  cmake_dep "$1" "$2" -DUSE_DOUBLE_PRECISION=OFF -DBUILD_EXTRAS=OFF -DBUILD_BULLET3=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_UNIT_TESTS=OFF \
    -DBUILD_PYBULLET=OFF -DINSTALL_LIBS=ON -DCMAKE_POSITION_INDEPENDENT_CODE=OFF
}
sqlite_recipe() {
  # The one-file source is made from the source tree by its own host tools (tclsh), then compiled
  # for wasm with the options Debian's build uses that apply to a single-threaded store.
  local src="$1" obj="$2"
  mkdir -p "$obj"
  (cd "$obj" && "$src/configure" --disable-tcl --disable-readline >/dev/null && make sqlite3.c sqlite3.h)
  emcc $cflags -DSQLITE_THREADSAFE=0 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_DEFAULT_FOREIGN_KEYS=1 \
    -DSQLITE_ENABLE_COLUMN_METADATA -c "$obj/sqlite3.c" -o "$obj/sqlite3.o"
  mkdir -p "$prefix/lib" "$prefix/include"
  rm -f "$prefix/lib/libsqlite3.a"
  emar rcs "$prefix/lib/libsqlite3.a" "$obj/sqlite3.o"
  cp "$obj/sqlite3.h" "$src/src/sqlite3ext.h" "$prefix/include/" 2>/dev/null || cp "$obj/sqlite3.h" "$prefix/include/"
}

simdjson_recipe() {
  # Its one-file source, compiled for wasm (simdjson takes its portable code there).
  local src="$1" obj="$2"
  mkdir -p "$obj" "$prefix/lib" "$prefix/include"
  em++ $cflags -std=c++17 -DSIMDJSON_THREADS_ENABLED=0 -I "$src/singleheader" \
    -c "$src/singleheader/simdjson.cpp" -o "$obj/simdjson.o"
  rm -f "$prefix/lib/libsimdjson.a"
  emar rcs "$prefix/lib/libsimdjson.a" "$obj/simdjson.o"
  cp "$src/singleheader/simdjson.h" "$prefix/include/"
}

build_dep sdl2 libsdl2 libsdl2-dev sdl2_recipe
build_dep sdl2-mixer libsdl2-mixer libsdl2-mixer-dev mixer_recipe
build_dep bullet bullet libbullet-dev bullet_recipe
build_dep sqlite sqlite3 libsqlite3-dev sqlite_recipe
build_dep simdjson simdjson libsimdjson-dev simdjson_recipe

# The host's header-only libraries, beside the wasm ones (the compiler must not see /usr/include).
mkdir -p "$prefix/include"
for h in glm nlohmann CLI stb xxhash.h; do
  rm -rf "${prefix:?}/include/$h"
  cp -r "/usr/include/$h" "$prefix/include/$h"
done

cmake --preset web >/dev/null
cmake --build --preset web -j "$jobs"
echo "build-web: the page is in build/web ($(du -sh build/web | cut -f1)); serve it with: python3 -m http.server -d build/web"

if [ "$run_test" -eq 1 ]; then
  bash tools/web-test.sh
fi
