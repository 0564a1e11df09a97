#!/usr/bin/env bash
# Cross-builds the libraries of the Windows build from Debian's own source packages, as static
# libraries, into a cache folder outside the work tree:
#   ${XDG_CACHE_HOME:-~/.cache}/recomp-installer/windows-deps/<key>
# The key covers the source package versions, the toolchain and zlib versions, the header-only
# packages and this script, so a second run with nothing changed only computes the key.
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
sources=(libpng1.6 freetype harfbuzz libsdl2 libzip curl googletest cpp-httplib)

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)

log() { echo "windows-deps: $*" >&2; }

# apt-get source needs deb-src entries. They are derived from the machine's own Debian entries
# (same addresses, suites, components and keys), so no address is written into the repo.
# Only entries of this release's suites are used: other repositories may have no sources.
ensure_deb_src() {
  local codename list=/etc/apt/sources.list.d/recomp-installer-deb-src.sources
  codename=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  [ -n "$codename" ] || { log "no VERSION_CODENAME in /etc/os-release"; return 1; }
  local derived
  derived=$(
    {
      # deb822 files: one paragraph per entry
      for f in /etc/apt/sources.list.d/*.sources; do
        if [ -e "$f" ] && [ "$f" != "$list" ]; then cat "$f" && echo; fi
      done
    } | awk -v codename="$codename" '
      BEGIN { RS = ""; FS = "\n" }
      {
        delete field; order = ""; key = ""
        for (i = 1; i <= NF; i++) {
          line = $i
          if (line ~ /^#/) continue
          if (line ~ /^[ \t]/ && key != "") { field[key] = field[key] "\n" line; continue }
          p = index(line, ":"); if (p == 0) continue
          key = substr(line, 1, p - 1); value = substr(line, p + 1); sub(/^[ \t]+/, "", value)
          field[key] = value; order = order " " key
        }
        if (tolower(field["Enabled"]) == "no") next
        n = split(field["Types"], types, /[ \t]+/); has_deb = 0
        for (i = 1; i <= n; i++) { if (types[i] == "deb-src") next; if (types[i] == "deb") has_deb = 1 }
        if (!has_deb) next
        n = split(field["Suites"], suites, /[ \t]+/)
        if (n == 0) next
        for (i = 1; i <= n; i++) if (index(suites[i], codename) != 1) next
        print "Types: deb-src"
        m = split(order, keys, " ")
        for (i = 1; i <= m; i++)
          if (keys[i] != "Types" && keys[i] != "Enabled" && keys[i] != "Architectures")
            print keys[i] ": " field[keys[i]]
        print ""
      }'
    # one-line files
    for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
      if [ -e "$f" ]; then cat "$f"; fi
    done |
      awk -v codename="$codename" '
        $1 == "deb" {
          i = 2; opts = ""
          if ($2 ~ /^\[/) { while (i <= NF && $i !~ /\]$/) { opts = opts " " $i; i++ } opts = opts " " $i; i++ }
          if (index($(i + 1), codename) != 1) next
          sub(/^ \[/, "", opts); sub(/\]$/, "", opts); gsub(/arch=[^ ]*/, "", opts)
          printf "Types: deb-src\nURIs: %s\nSuites: %s\nComponents:", $i, $(i + 1)
          for (j = i + 2; j <= NF; j++) printf " %s", $j
          printf "\n"
          n = split(opts, o, " ")
          for (j = 1; j <= n; j++) if (o[j] ~ /^signed-by=/) { sub(/^signed-by=/, "", o[j]); print "Signed-By: " o[j] }
          print ""
        }'
  )
  [ -n "$derived" ] || { log "found no Debian entry to derive a deb-src entry from"; return 1; }
  derived="# Written by the recomp installer's scripts/windows-deps.sh from this machine's entries.
$derived"
  if [ ! -e "$list" ] || [ "$(cat "$list")" != "$derived" ]; then
    log "adding deb-src entries ($list)"
    printf '%s\n' "$derived" | "${sudo[@]}" tee "$list" >/dev/null
    "${sudo[@]}" apt-get update -q >&2
  elif ! apt-get source -q --print-uris "${sources[0]}" >/dev/null 2>&1; then
    "${sudo[@]}" apt-get update -q >&2
  fi
}

ensure_deb_src

# The exact source files apt would fetch name every version (Debian revision included).
uris=$(cd /tmp && apt-get source -q --print-uris "${sources[@]}" 2>/dev/null)
dscs=$(awk '$2 ~ /\.dsc$/ { print $2 }' <<<"$uris" | sort)
[ "$(wc -l <<<"$dscs")" -eq ${#sources[@]} ] || { log "apt-get source --print-uris failed"; exit 1; }
pkg_versions=$(dpkg-query -W -f='${Package} ${Version}\n' \
  g++-mingw-w64-x86-64-posix gcc-mingw-w64-x86-64-posix mingw-w64-x86-64-dev libz-mingw-w64-dev \
  cmake ninja-build nlohmann-json3-dev libfmt-dev | sort)
script_hash=$(sha256sum "$0" | cut -c1-64)
manifest=$(printf '%s\n' "$dscs" "$pkg_versions" "script $script_hash")
key=$(sha256sum <<<"$manifest" | cut -c1-16)
prefix="$cache_root/$key"

mkdir -p "$cache_root"
exec 9>"$cache_root/.lock"
flock 9  # another run (CI, another work tree) may be building the same key

if [ -e "$prefix/.complete" ]; then
  ln -sfn "$key" "$cache_root/current.tmp" && mv -T "$cache_root/current.tmp" "$cache_root/current"
  log "cached: $prefix"
  echo "$prefix"
  exit 0
fi

log "building into $prefix"
rm -rf "$prefix"
work=$(mktemp -d "$cache_root/build.XXXXXX")
trap 'rm -rf "$work"' EXIT
mkdir -p "$prefix"
started=$SECONDS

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

# The newest source version first; a mirror may list a version whose files it does not serve
# yet (seen with the security archive), so older versions are the fallback.
fetch_source() {
  local name=$1 version
  (cd "$work" && apt-get source -q "$name" >>"$work/apt-source.log" 2>&1) && return 0
  for version in $(apt-cache showsrc --only-source "$name" | awk '/^Version:/ { print $2 }' |
    sort -u | sort -r -V); do
    rm -rf "${work:?}/$name"[-_]*
    if (cd "$work" && apt-get source -q "$name=$version" >>"$work/apt-source.log" 2>&1); then
      log "$name: fetched $version (the newest listed version could not be fetched)"
      return 0
    fi
  done
  tail -n 30 "$work/apt-source.log" >&2
  log "$name: no source version could be fetched"
  exit 1
}
log "fetching sources"
for name in "${sources[@]}"; do fetch_source "$name"; done

# The import library libz.dll.a would make the executable need zlib1.dll.
zlib=(-DZLIB_LIBRARY="$mingw_root/lib/libz.a" -DZLIB_INCLUDE_DIR="$mingw_root/include")

build() {
  local name=$1
  shift
  local dir t0=$SECONDS
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n1)
  [ -n "$dir" ] || { log "$name: source folder missing"; exit 1; }
  local logf="$work/$name.log"
  if ! {
    cmake -G Ninja -S "$dir" -B "$work/build-$name" \
      -DCMAKE_TOOLCHAIN_FILE="$work/toolchain.cmake" -DCMAKE_BUILD_TYPE=Release \
      -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF -DBUILD_TESTING=OFF "$@" &&
      cmake --build "$work/build-$name" -j "$jobs" &&
      cmake --install "$work/build-$name"
  } >"$logf" 2>&1; then
    tail -n 40 "$logf" >&2
    log "$name: build failed (log above)"
    exit 1
  fi
  log "$name: $((SECONDS - t0)) s"
  rm -rf "$work/build-$name"
}

build libpng1.6 "${zlib[@]}" -DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF
build freetype "${zlib[@]}" -DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON \
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
# Threads off: HarfBuzz then uses Win32 critical sections and its exported target does not
# name a Threads::Threads that consumers would have to find.
build harfbuzz -DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF \
  -DHB_HAVE_INTROSPECTION=OFF -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF \
  -DHB_HAVE_DIRECTWRITE=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF \
  -DCMAKE_INSTALL_INCLUDEDIR=include -DCMAKE_DISABLE_FIND_PACKAGE_Threads=ON
build libsdl2 -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_CCACHE=OFF
build libzip "${zlib[@]}" -DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF \
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF \
  -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF
# TLS through Schannel and the Windows certificate store: no CA bundle path of the build host.
build curl "${zlib[@]}" -DHTTP_ONLY=ON -DCURL_USE_SCHANNEL=ON -DCURL_USE_OPENSSL=OFF \
  -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF -DCURL_BROTLI=OFF \
  -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF \
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none
build googletest -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON

# Header-only libraries: their include folders from the installed Debian packages, and the
# whole single header of cpp-httplib from its source.
cp -r /usr/include/nlohmann "$prefix/include/"
cp -r /usr/include/fmt "$prefix/include/"
httplib_dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "cpp-httplib-*" | head -n1)
cp "$httplib_dir/httplib.h" "$prefix/include/"

{
  printf '%s\n' "$manifest"
  echo "fetched:"
  (cd "$work" && ls ./*.dsc | xargs -n1 basename)
} >"$prefix/versions.txt"
touch "$prefix/.complete"
ln -sfn "$key" "$cache_root/current.tmp" && mv -T "$cache_root/current.tmp" "$cache_root/current"
# Older keys are left for work trees that still use them; remove them by hand.
log "done in $((SECONDS - started)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
echo "$prefix"
