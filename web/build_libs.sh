#!/usr/bin/env bash
# Builds the libraries the game links for the browser from Debian's source packages, with emcmake, into
# a cache folder outside the clone that later runs reuse (each library once; a stamp file marks it done).
# usage: web/build_libs.sh PREFIX_FOLDER
set -euo pipefail
prefix="$1"
src="$prefix/src"
mkdir -p "$src" "$prefix/stamps" "$prefix/include"
export NODE_PATH=/usr/share/nodejs
jobs="${WEB_JOBS:-$(nproc)}"

# The unpacked source of a Debian source package (fetched once).
source_of() {
  local package="$1"
  local found
  found="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)"
  if [ -z "$found" ]; then
    (cd "$src" && apt-get source -qq "$package" >"$src/$package.log" 2>&1) || { cat "$src/$package.log" >&2; return 1; }
    found="$(find "$src" -maxdepth 1 -mindepth 1 -type d -name "$package-*" | head -1)"
  fi
  [ -n "$found" ] || { echo "web libs: no source for $package" >&2; return 1; }
  echo "$found"
}

# cmake_lib NAME SOURCE_PACKAGE [SUBFOLDER] -- CMAKE_ARGS...
cmake_lib() {
  local name="$1" package="$2" sub="$3"
  shift 3
  [ -f "$prefix/stamps/$name" ] && return 0
  local dir
  dir="$(source_of "$package")"
  echo "web libs: building $name from $(basename "$dir")"
  local build="$prefix/build/$name"
  rm -rf "$build"
  emcmake cmake -S "$dir/$sub" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" \
    -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_FIND_ROOT_PATH="$prefix" -DBUILD_SHARED_LIBS=OFF "$@" \
    >"$prefix/build/$name.log" 2>&1 || { tail -30 "$prefix/build/$name.log"; return 1; }
  cmake --build "$build" -j "$jobs" >>"$prefix/build/$name.log" 2>&1 || { tail -30 "$prefix/build/$name.log"; return 1; }
  cmake --install "$build" >>"$prefix/build/$name.log" 2>&1 || { tail -30 "$prefix/build/$name.log"; return 1; }
  touch "$prefix/stamps/$name"
}

# Header-only libraries come from the Debian packages themselves.
for h in nlohmann glm; do
  [ -d "$prefix/include/$h" ] || cp -r "/usr/include/$h" "$prefix/include/$h"
done

# Debian's zlib source has no win32/ folder, which its CMake file wants: the library is its C files.
zlib_lib() {
  [ -f "$prefix/stamps/zlib" ] && return 0
  local dir build="$prefix/build/zlib"
  dir="$(source_of zlib)"
  echo "web libs: building zlib from $(basename "$dir")"
  rm -rf "$build" && mkdir -p "$build" "$prefix/lib"
  local c
  for c in adler32 compress crc32 deflate gzclose gzlib gzread gzwrite infback inffast inflate inftrees trees \
    uncompr zutil; do
    emcc -O2 -DHAVE_UNISTD_H -c "$dir/$c.c" -o "$build/$c.o"
  done
  emar rcs "$prefix/lib/libz.a" "$build"/*.o
  cp "$dir/zlib.h" "$dir/zconf.h" "$prefix/include/"
  touch "$prefix/stamps/zlib"
}
zlib_lib
cmake_lib pugixml pugixml "" -DPUGIXML_BUILD_TESTS=OFF
cmake_lib polyclipping libpolyclipping cpp
cmake_lib pcre2 pcre2 "" -DPCRE2_BUILD_PCRE2GREP=OFF -DPCRE2_BUILD_TESTS=OFF -DPCRE2_SUPPORT_JIT=OFF
cmake_lib freetype freetype "" -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_BROTLI=ON -DFT_REQUIRE_ZLIB=ON
cmake_lib sdl2 libsdl2 "" -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF
cmake_lib sdl2_image libsdl2-image "" -DSDL2IMAGE_VENDORED=OFF -DSDL2IMAGE_BACKEND_STB=ON -DSDL2IMAGE_SAMPLES=OFF \
  -DSDL2IMAGE_DEPS_SHARED=OFF -DSDL2IMAGE_AVIF=OFF -DSDL2IMAGE_TIF=OFF -DSDL2IMAGE_WEBP=OFF -DSDL2IMAGE_JXL=OFF \
  -DSDL2IMAGE_PNG=ON -DSDL2IMAGE_JPG=ON
cmake_lib sdl2_ttf libsdl2-ttf "" -DSDL2TTF_VENDORED=OFF -DSDL2TTF_HARFBUZZ=OFF -DSDL2TTF_SAMPLES=OFF
cmake_lib sdl2_mixer libsdl2-mixer "" -DSDL2MIXER_VENDORED=OFF -DSDL2MIXER_SAMPLES=OFF -DSDL2MIXER_DEPS_SHARED=OFF \
  -DSDL2MIXER_FLAC=OFF -DSDL2MIXER_MOD=OFF -DSDL2MIXER_MIDI=OFF -DSDL2MIXER_OPUS=OFF -DSDL2MIXER_VORBIS=OFF \
  -DSDL2MIXER_MP3=OFF -DSDL2MIXER_WAVE=ON
echo "web libs: ready in $prefix"
