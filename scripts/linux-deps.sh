#!/usr/bin/env bash
# Builds the static libraries of the portable Linux executable (preset linux-portable) from
# Debian's own source packages into a cache folder outside the work tree:
#   ${XDG_CACHE_HOME:-~/.cache}/recomp-installer/linux-deps/<key>
# Debian's own static libraries are used where they need nothing more than glibc (OpenSSL's
# libssl.a and libcrypto.a, zlib's libz.a); the rest are built here with only what the
# installer uses: SDL with X11 and Wayland loaded at run time and no audio, curl for HTTP and
# HTTPS alone. The key covers the source versions, the packages the builds read and the
# scripts, as in scripts/windows-deps.sh, whose helpers this shares (scripts/deps-common.sh).
# `current` points at the last complete prefix. Prints the prefix as the last line.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/bootstrap.sh --portable

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer/linux-deps"
jobs=2
libdir=/usr/lib/x86_64-linux-gnu

# Source package names, in build order (HarfBuzz needs FreeType, curl OpenSSL and zlib from
# Debian). cpp-httplib is the tests' loopback server as one header, as for Windows: Debian's
# libcpp-httplib.so would bring the shared OpenSSL beside the static one.
sources=(libpng1.6 freetype harfbuzz fribidi libsdl2 libzip curl cpp-httplib)

deps_name=linux-deps
# shellcheck source=scripts/deps-common.sh
. scripts/deps-common.sh

ensure_deb_src
# SDL records the sonames of the X11 and Wayland libraries that it finds here.
deps_key gcc g++ libc6-dev cmake ninja-build libssl-dev zlib1g-dev libx11-dev libxext-dev \
  libxcursor-dev libxi-dev libxfixes-dev libxrandr-dev libxss-dev libwayland-dev \
  libxkbcommon-dev libdecor-0-dev libegl-dev libgl-dev wayland-protocols
deps_open

deps_fetch

# Only this prefix's .pc files and Debian's static OpenSSL and zlib: a library found by
# pkg-config elsewhere would come back as a shared one in the executable.
export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
zlib=(-DZLIB_LIBRARY="$libdir/libz.a" -DZLIB_INCLUDE_DIR=/usr/include)
cmake_common=(-DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_POSITION_INDEPENDENT_CODE=ON)

deps_build libpng1.6 "${zlib[@]}" "${png_options[@]}"
deps_build freetype "${zlib[@]}" "${freetype_options[@]}"
deps_build harfbuzz "${harfbuzz_options[@]}"
deps_build_fribidi
# The window and the game controllers: X11 and Wayland (and their GL or EGL for the window
# surface) are opened at run time by their sonames, so a system without one of them still
# starts; controllers are read from the kernel's event devices, found without udev; no audio,
# other input devices or desktop bus.
deps_build libsdl2 "${sdl_options[@]}" -DSDL_X11=ON -DSDL_X11_SHARED=ON -DSDL_WAYLAND=ON \
  -DSDL_WAYLAND_SHARED=ON -DSDL_WAYLAND_LIBDECOR=ON -DSDL_WAYLAND_LIBDECOR_SHARED=ON \
  -DSDL_OPENGL=ON -DSDL_OPENGLES=ON -DSDL_VULKAN=OFF -DSDL_KMSDRM=OFF -DSDL_RPI=OFF \
  -DSDL_VIVANTE=OFF -DSDL_DIRECTFB=OFF -DSDL_OFFSCREEN=ON -DSDL_DUMMYVIDEO=ON \
  -DSDL_AUDIO=OFF -DSDL_ALSA=OFF -DSDL_PULSEAUDIO=OFF -DSDL_PIPEWIRE=OFF -DSDL_JACK=OFF \
  -DSDL_SNDIO=OFF -DSDL_ESD=OFF -DSDL_ARTS=OFF -DSDL_NAS=OFF -DSDL_OSS=OFF \
  -DSDL_LIBSAMPLERATE=OFF -DSDL_JOYSTICK=ON -DSDL_HAPTIC=OFF -DSDL_HIDAPI=OFF -DSDL_SENSOR=OFF \
  -DSDL_DBUS=OFF -DSDL_IBUS=OFF -DSDL_LIBUDEV=OFF
# Its random names from /dev/urandom: arc4random would need glibc 2.36, one newer than the
# unwinder of libgcc needs (2.35, as Ubuntu 22.04 has).
deps_build libzip "${zlib[@]}" "${libzip_options[@]}" -DHAVE_ARC4RANDOM=OFF
deps_build curl "${zlib[@]}" "${curl_options[@]}" -DCURL_USE_OPENSSL=ON \
  -DOPENSSL_USE_STATIC_LIBS=ON -DCURL_USE_GSSAPI=OFF -DUSE_LIBRTMP=OFF -DCURL_DISABLE_LDAP=ON

deps_httplib_header

deps_finish
