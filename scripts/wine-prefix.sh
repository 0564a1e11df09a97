#!/usr/bin/env bash
# Makes the private Wine prefix <folder> (for the Windows tests) unless it is there already.
# The first start of a prefix costs about 10 s, so a template is made once per Wine version in
# the user's cache folder (started, set to Windows 10, shut down) and copied.
set -euo pipefail
[ $# -eq 1 ] || { echo "usage: $0 <prefix folder>" >&2; exit 2; }
prefix=$1

# wineboot links the user's Desktop, Documents, Music, … to the home folder of whoever ran it
# (here /root itself): a test that writes shortcuts would write into that home, and a copied
# prefix keeps the links of the template's maker. They become real, empty folders of the prefix.
linked_user_folders() {
  find "$1/drive_c/users" -mindepth 2 -maxdepth 2 -type l 2>/dev/null
}
unlink_user_folders() {
  local link
  while IFS= read -r link; do
    rm -f -- "$link" && mkdir -p -- "$link"
  done < <(linked_user_folders "$1")
}

cache_root="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer/wine"
key="$(dpkg-query -W -f='${Version}' wine)-$(sha256sum "$0" | cut -c1-12)"
template="$cache_root/$key"

# A prefix names the template it was copied from, so a changed template (new faces, say)
# replaces the prefixes made before it.
ready() { [ "$(cat "$prefix/.ready" 2>/dev/null)" = "$key" ]; }
ready && [ -z "$(linked_user_folders "$prefix")" ] && exit 0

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
  unlink_user_folders "$template.tmp"
  # The faces the text tests fall back on (scripts/bootstrap.sh installs them), as a user's
  # system has such faces in its Fonts folder.
  cp /usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc \
    /usr/share/fonts/opentype/noto/NotoSansCJK-Bold.ttc \
    /usr/share/fonts/truetype/noto/NotoSans{Arabic,Thai,Devanagari}-{Regular,Bold}.ttf \
    "$template.tmp/drive_c/windows/Fonts/"
  touch "$template.tmp/.ready"
  mv -T "$template.tmp" "$template"
fi
if ! ready; then
  rm -rf "$prefix" "$prefix.tmp"
  cp -a "$template" "$prefix.tmp"
  echo "$key" >"$prefix.tmp/.ready"
  mv -T "$prefix.tmp" "$prefix"
fi
unlink_user_folders "$prefix"  # also a prefix made before its template had real folders
