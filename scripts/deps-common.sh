# Sourced by scripts/windows-deps.sh and scripts/linux-deps.sh, which build the static libraries
# of the Windows build and of the portable Linux build from Debian's own source packages. What
# the two share: the deb-src entries, fetching sources, one CMake build, the cache key and the
# options that both builds give the same library.
#
# The sourcing script sets `deps_name` (log prefix) and `sources` (source package names, in
# build order) first, then calls ensure_deb_src, deps_key and deps_open (which sets `prefix`
# and `work`); `jobs` and `cmake_common` (its CMake arguments) before deps_build.

deps_sudo=()
[ "$(id -u)" -eq 0 ] || deps_sudo=(sudo)

log() { echo "$deps_name: $*" >&2; }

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
  # The first line stays as the Windows script wrote it: both scripts write the same file.
  derived="# Written by the recomp installer's scripts/windows-deps.sh from this machine's entries.
$derived"
  if [ ! -e "$list" ] || [ "$(cat "$list")" != "$derived" ]; then
    log "adding deb-src entries ($list)"
    printf '%s\n' "$derived" | "${deps_sudo[@]}" tee "$list" >/dev/null
    "${deps_sudo[@]}" apt-get update -q >&2
  elif ! apt-get source -q --print-uris "${sources[0]}" >/dev/null 2>&1; then
    "${deps_sudo[@]}" apt-get update -q >&2
  fi
}

# deps_key <package...>: the cache key, from the exact source files apt would fetch (they name
# every version, Debian revision included), the versions of the named installed packages, this
# file and the calling script (by its place in scripts/: the callers run from the repository's
# root, wherever they were started from). Sets `manifest` (what the key covers) and `key`.
deps_key() {
  local uris dscs pkg_versions
  uris=$(cd /tmp && apt-get source -q --print-uris "${sources[@]}" 2>/dev/null)
  dscs=$(awk '$2 ~ /\.dsc$/ { print $2 }' <<<"$uris" | sort)
  [ "$(wc -l <<<"$dscs")" -eq ${#sources[@]} ] || { log "apt-get source --print-uris failed"; exit 1; }
  pkg_versions=$(dpkg-query -W -f='${Package} ${Version}\n' "$@" | sort)
  manifest=$(printf '%s\n' "$dscs" "$pkg_versions" \
    "script $(sha256sum "scripts/$(basename "$0")" | cut -c1-64)" "common $(sha256sum "${BASH_SOURCE[0]}" | cut -c1-64)")
  key=$(sha256sum <<<"$manifest" | cut -c1-16)
}

deps_link_current() {
  ln -sfn "$key" "$cache_root/current.tmp" && mv -T "$cache_root/current.tmp" "$cache_root/current"
}

# deps_open: after deps_key, with `cache_root` set. Holds the cache's lock for the rest of the
# script (another run, CI or another work tree, may be building the same key); a complete
# prefix is made current, printed, and ends the script. Otherwise sets `prefix`, an empty one,
# and `work`, a build folder removed on exit.
deps_open() {
  prefix="$cache_root/$key"
  mkdir -p "$cache_root"
  exec 9>"$cache_root/.lock"
  flock 9
  if [ -e "$prefix/.complete" ]; then
    deps_link_current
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
}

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

deps_fetch() {
  log "fetching sources"
  local name
  for name in "${sources[@]}"; do fetch_source "$name"; done
}

# deps_build <source package> [CMake options...]: configure, build and install one library.
deps_build() {
  local name=$1
  shift
  local dir t0=$SECONDS
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "$name-*" | head -n1)
  [ -n "$dir" ] || { log "$name: source folder missing"; exit 1; }
  local logf="$work/$name.log"
  if ! {
    cmake -G Ninja -S "$dir" -B "$work/build-$name" "${cmake_common[@]}" \
      -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
      -DBUILD_TESTING=OFF "$@" &&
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

# deps_build_fribidi [configure options...]: the bidirectional algorithm's library, the one
# library here with autotools rather than CMake. Only the library itself, its headers and its
# .pc file; its Unicode tables come generated in the source, so nothing runs on the build host.
deps_build_fribidi() {
  local dir t0=$SECONDS
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "fribidi-*" | head -n1)
  [ -n "$dir" ] || { log "fribidi: source folder missing"; exit 1; }
  local logf="$work/fribidi.log"
  if ! (
    cd "$dir" &&
      ./configure --prefix="$prefix" --enable-static --disable-shared --disable-docs --with-pic "$@" &&
      make -C lib -j "$jobs" && make -C lib install && make install-pkgconfigDATA
  ) >"$logf" 2>&1; then
    tail -n 40 "$logf" >&2
    log "fribidi: build failed (log above)"
    exit 1
  fi
  log "fribidi: $((SECONDS - t0)) s"
}

# deps_httplib_header: the tests' loopback server, as the one header of its source package.
deps_httplib_header() {
  local dir
  dir=$(find "$work" -mindepth 1 -maxdepth 1 -type d -name "cpp-httplib-*" | head -n1)
  cp "$dir/httplib.h" "$prefix/include/"
}

# deps_finish: records what the prefix was built from, makes it the current one and prints it.
deps_finish() {
  {
    printf '%s\n' "$manifest"
    echo "fetched:"
    (cd "$work" && ls ./*.dsc | xargs -n1 basename)
  } >"$prefix/versions.txt"
  touch "$prefix/.complete"
  deps_link_current
  # Older keys are left for work trees that still use them; remove them by hand.
  log "done in $((SECONDS - started)) s: $prefix ($(du -sh "$prefix" | cut -f1))"
  echo "$prefix"
}

# Options both builds give a library (zlib is the caller's: its static library lives elsewhere
# on each system).
png_options=(-DPNG_SHARED=OFF -DPNG_STATIC=ON -DPNG_EXECUTABLES=OFF -DPNG_TESTS=OFF)
freetype_options=(-DFT_REQUIRE_ZLIB=ON -DFT_DISABLE_BZIP2=ON -DFT_DISABLE_PNG=ON
  -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON)
harfbuzz_options=(-DHB_HAVE_FREETYPE=ON -DHB_HAVE_GLIB=OFF -DHB_HAVE_ICU=OFF -DHB_HAVE_GOBJECT=OFF
  -DHB_HAVE_INTROSPECTION=OFF -DHB_HAVE_GRAPHITE2=OFF -DHB_HAVE_UNISCRIBE=OFF -DHB_HAVE_GDI=OFF
  -DHB_HAVE_DIRECTWRITE=OFF -DHB_BUILD_UTILS=OFF -DHB_BUILD_SUBSET=OFF
  -DCMAKE_INSTALL_INCLUDEDIR=include)
sdl_options=(-DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF -DSDL_TESTS=OFF -DSDL_CCACHE=OFF)
libzip_options=(-DENABLE_COMMONCRYPTO=OFF -DENABLE_GNUTLS=OFF -DENABLE_MBEDTLS=OFF
  -DENABLE_OPENSSL=OFF -DENABLE_WINDOWS_CRYPTO=OFF -DENABLE_BZIP2=OFF -DENABLE_LZMA=OFF
  -DENABLE_ZSTD=OFF -DBUILD_TOOLS=OFF -DBUILD_REGRESS=OFF -DBUILD_EXAMPLES=OFF -DBUILD_DOC=OFF)
# HTTP and HTTPS only. No CA bundle path of the build host: the system's own store (Windows) or
# the program's choice at run time (Linux) decides.
curl_options=(-DHTTP_ONLY=ON -DCURL_USE_LIBSSH2=OFF -DCURL_USE_LIBPSL=OFF -DUSE_LIBIDN2=OFF
  -DCURL_BROTLI=OFF -DCURL_ZSTD=OFF -DUSE_NGHTTP2=OFF -DBUILD_CURL_EXE=OFF -DENABLE_MANUAL=OFF
  -DCURL_CA_BUNDLE=none -DCURL_CA_PATH=none)
