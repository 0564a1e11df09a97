#!/usr/bin/env bash
# Installs every Debian package that the build and the tests need. Idempotent: when all are
# present it only asks dpkg, which takes a fraction of a second.
# With --windows it also installs the cross toolchain and Wine of the Windows build, with
# --portable what the portable Linux build's libraries are built with, with --run what the
# installer itself uses on a desktop (README: "What it needs at run time").
set -euo pipefail

packages=(
  # toolchain (gcc on its own too: a whole-build test compiles a C project with the real tools)
  g++ gcc cmake ninja-build pkg-config git
  # libraries of the Linux build
  libsdl2-dev libfreetype-dev libharfbuzz-dev libcurl4-openssl-dev libzip-dev libpng-dev libx11-dev
  nlohmann-json3-dev libfmt-dev libfribidi-dev libdeflate-dev
  # fontconfig's and libdbus's headers: the libraries themselves are opened at run time
  libfontconfig-dev libdbus-1-dev
  # the three embedded faces; rsvg-convert, which draws the icon's sizes at build time
  fonts-croscore librsvg2-bin
  # the system faces that the text tests fall back on (CJK and Hangul; Arabic, Hebrew, Thai,
  # Devanagari)
  fonts-noto-cjk fonts-noto-core
  # tests and benchmarks
  googletest libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  # the private message buses on which stand-ins of the desktop's services answer
  dbus-daemon
  # the window benchmarks set the virtual display's scale (xrdb), read the window's size and
  # click its buttons
  x11-xserver-utils x11-utils xdotool
  # a window manager, whose frame the small-screen test fits the window into; the desktop
  # entries' check
  openbox desktop-file-utils
  # a loopback HTTP server in the tests; Info-ZIP and bsdtar as benchmark baselines
  libcpp-httplib-dev unzip libarchive-tools
  # OpenSSL, with which the https tests make their own certificate authority
  libssl-dev
  # the fuzz targets: clang 16 (14 cannot read libstdc++ 12's <expected>) and its libFuzzer
  clang-16 libclang-rt-16-dev
  # the format check (scripts/lint.sh) and the contributors' clang-tidy run (scripts/tidy.sh)
  clang-format-14 clang-tidy-16
)
for option in "$@"; do
  case $option in
    --windows)
      packages+=(
        # cross toolchain; dpkg-dev brings `apt-get source` for the libraries' source packages
        g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix libz-mingw-w64-dev dpkg-dev
        # fribidi's own build (autotools)
        make
        # icotool, which packs the icon's sizes into the executable's icon resource
        icoutils
        # the Windows tests run under Wine in a virtual display
        wine xvfb xauth
        # the release's Authenticode signing and its test's certificate authority
        osslsigncode openssl
      )
      ;;
    --run)
      packages+=(
        # the folder dialog; opening folders, logs and pages; the desktop folder's name
        zenity xdg-utils xdg-user-dirs
      )
      ;;
    --portable)
      packages+=(
        # the portable Linux build: Debian's static OpenSSL and zlib, the headers and sonames
        # that SDL's X11 and Wayland back-ends are built against, `apt-get source`
        dpkg-dev make libssl-dev zlib1g-dev libx11-dev libxext-dev libxcursor-dev libxi-dev
        libxfixes-dev libxrandr-dev libxrender-dev libxss-dev libwayland-dev libxkbcommon-dev
        libdecor-0-dev libegl-dev libgl-dev wayland-protocols
        # its hand-run proof in a minimal Debian root (scripts/portable-proof.sh)
        debootstrap
      )
      ;;
    *)
      echo "bootstrap: unknown option $option" >&2
      exit 2
      ;;
  esac
done

# dpkg-query fails for packages it has never seen; those simply count as missing.
installed=$({ dpkg-query -W -f='${Package} ${db:Status-Status}\n' "${packages[@]}" 2>/dev/null || true; } |
  awk '$2 == "installed" { print $1 }')
missing=()
for p in "${packages[@]}"; do
  grep -qx -- "$p" <<<"$installed" || missing+=("$p")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
echo "bootstrap: installing ${missing[*]}" >&2
"${sudo[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -q --no-install-recommends "${missing[@]}"
