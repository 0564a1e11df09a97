#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian's own source packages, as static
# libraries, into a cache folder outside the work tree:
#   ${XDG_CACHE_HOME:-~/.cache}/recomp-installer/windows-deps/<key>
# The key covers the source package versions, the toolchain and zlib versions, the header-only
# packages, this script and scripts/deps-common.sh (shared with scripts/linux-deps.sh), so a second run with nothing changed only computes the key.
# `current` beside the keyed folders points at the last complete one; the toolchain file reads
# it. Prints the prefix as the last line of its output.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh --windows

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer/windows-deps"
triplet=x86_64-w64-mingw32
mingw_root=/usr/$triplet
jobs=2

# Source package names as Debian calls them, in build order (HarfBuzz needs FreeType).
# cpp-httplib (the tests' loopback server) is used as its one header: Debian's binary package
# ships only the declarations of it.
sources=(libpng1.6 freetype harfbuzz fribidi libsdl2 libzip curl libdeflate googletest cpp-httplib)

deps_name=windows-deps
# shellcheck source=scripts/deps-common.sh
. scripts/deps-common.sh

ensure_deb_src
deps_key g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev \
  libz-mingw-w64-dev cmake ninja-build nlohmann-json3-dev libfmt-dev
deps_open

# Toolchain of the libraries' own builds (the project's has more: emulator, flags).
cat >"$work/toolchain.cmake" <<EOF
set(CMAKE_SYSTEM_NAME Windows)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
set(CMAKE_C_COMPILER $triplet-gcc-posix)
set(CMAKE_CXX_COMPILER $triplet-g++-posix)
set(CMAKE_RC_COMPILER $triplet-windres)
set(CMAKE_FIND_ROOT_PATH "$prefix" "$mingw_root")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
set(CMAKE_EXE_LINKER_FLAGS_INIT "-static -static-libgcc -static-libstdc++")
EOF
# Host .pc files must never reach a cross build.
export PKG_CONFIG_LIBDIR="$prefix/lib/pkgconfig"
unset PKG_CONFIG_PATH

deps_fetch

# The import library libz.dll.a would make the executable need zlib1.dll.
zlib=(-DZLIB_LIBRARY="$mingw_root/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_root/include")

cmake_common=(-DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake")
deps_build libpng1.6 "${zlib[@]}" "${png_options[@]}"
deps_build freetype "${zlib[@]}" "${freetype_options[@]}"
# Threads off: HarfBuzz then uses Win32 critical sections and its exported target does not
# name a Threads::Threads that consumers would have to find.
deps_build harfbuzz "${harfbuzz_options[@]}" -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON
deps_build_fribidi --host=$triplet CC=$triplet-gcc-posix
deps_build libsdl2 "${sdl_options[@]}"
deps_build libzip "${zlib[@]}" "${libzip_options[@]}"
# TLS through Schannel and the Windows certificate store.
deps_build curl "${zlib[@]}" "${curl_options[@]}" -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF
deps_build googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# The inflater of whole entries, by its own Makefile: the static library alone, installed under
# the name the project looks for.
build_libdeflate() {
  local dir t0=$SECONDS logf="$work/libdeflate.log"
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "libdeflate-*" | head -n1)
  [ -n "$dir" ] || { log "libdeflate: source folder missing"; exit 1; }
  if ! (
    make -C "$dir" -j "$jobs" CC=$triplet-gcc-posix AR=$triplet-ar libdeflatestatic.lib &&
      install -m644 "$dir/libdeflate.h" "$prefix/include/" &&
      install -m644 "$dir/libdeflatestatic.lib" "$prefix/lib/libdeflate.a"
  ) >"$logf" 2>&1; then
    tail -n 40 "$logf" >&2
    log "libdeflate: build failed (log above)"
    exit 1
  fi
  log "libdeflate: $((SECONDS - t0)) s"
}
build_libdeflate

# Header-only libraries: their include folders from the installed Debian packages, and the
# whole single header of cpp-httplib from its source.
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/fmt "$prefix/include/"
deps_httplib_header

deps_finish
