#!/usr/bin/env bash
# Makes the private Wine prefix <folder> (for the Windows tests) unless it is there already.
# The first start of a prefix costs about 10 s, so a template is made once per Wine version in
# the user's cache folder (started, set to Windows 10, shut down) and copied.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <prefix folder>" >&2; exit 2; }
prefix=$1
[ -e "$prefix/.ready" ] && exit 0

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer/wine"
key="$(dpkg-query -W -f='${Version}' wine)-$(sha256sum "$0" | cut -c1-12)"
template="$cache_root/$key"

# No download offers for Mono and Gecko: nothing here uses .NET or HTML, and under Xvfb such a
# dialog would wait for ever.
export WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="

mkdir -p "$cache_root" "$(dirname "$prefix")"
exec 9>"$cache_root/.lock"
flock 9  # parallel tests of one build, or two builds, make each prefix once

if [ ! -e "$template/.ready" ]; then
  echo "wine-prefix: making the template $template" >&2
  rm -rf "$template" "$template.tmp"
  WINEPREFIX="$template.tmp" wineboot -i >/dev/null 2>&1
  WINEPREFIX="$template.tmp" wine winecfg /v win10 >/dev/null 2>&1
  WINEPREFIX="$template.tmp" wineserver -w
  touch "$template.tmp/.ready"
  mv -T "$template.tmp" "$template"
fi
if [ ! -e "$prefix/.ready" ]; then
  rm -rf "$prefix"
  cp -a "$template" "$prefix.tmp"
  mv -T "$prefix.tmp" "$prefix"
fi
