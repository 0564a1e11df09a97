#!/usr/bin/env bash
# Shows that the portable executable runs outside the build machine's library set: it renders
# its screenshots in a minimal Debian root (debootstrap's minbase variant plus Xvfb, none of
# the libraries the installer is built with) and reports its size, its start time and every
# shared library the loader opened for it. Run by hand (as root: debootstrap and chroot); the
# root is made once, in about 3 minutes, and kept in
#   ${XDG_CACHE_HOME:-~/.cache}/recomp-installer/proof-root-<release>
# usage: scripts/portable-proof.sh [<executable>]   (default build/linux-portable/recomp-installer)
set -euo pipefail
cd "$(dirname "$0")/.."

exe=$(realpath -- "${1:-build/linux-portable/recomp-installer}")
[ "$(id -u)" -eq 0 ] || { echo "portable-proof: debootstrap and chroot need root" >&2; exit 2; }
[ -x "$exe" ] || { echo "portable-proof: no executable at $exe" >&2; exit 2; }
scripts/bootstrap.sh --portable

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
root="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer/proof-root-$codename"
if [ ! -e "$root/.complete" ]; then
  rm -rf "$root"
  echo "portable-proof: making a minimal $codename root in $root" >&2
  # Debian's own mirror, as debootstrap knows it; xauth is what xvfb-run needs beside Xvfb.
  debootstrap --variant=minbase --include=xvfb,xauth "$codename" "$root" >"$root.log" 2>&1 || {
    tail -n 20 "$root.log" >&2
    exit 1
  }
  touch "$root/.complete"
fi

# What the root has of the installer's libraries: none of them should be there.
echo "portable-proof: libraries of the build in the root:" \
  "$(cd "$root" && ls usr/lib/x86_64-linux-gnu | grep -E '^lib(SDL2|freetype|harfbuzz|png|zip|curl|ssl|crypto|fmt|stdc\+\+)[.-]' | paste -sd ' ' || echo none)"

mounted=()
cleanup() {
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do umount "${mounted[i]}" || true; done
  rm -rf "$root/opt/proof"
}
trap cleanup EXIT
for fs in proc dev; do
  mountpoint -q "$root/$fs" || { mount --bind "/$fs" "$root/$fs" && mounted+=("$root/$fs"); }
done
rm -rf "$root/opt/proof" && mkdir -p "$root/opt/proof/home"
cp "$exe" "$root/opt/proof/recomp-installer"

# inside <command...>: runs in the root with a bare environment.
inside() {
  chroot "$root" /usr/bin/env -i PATH=/usr/bin:/bin HOME=/opt/proof/home LANG=C.UTF-8 "$@"
}

# The start alone: a help request, which ends before any window.
t0=$(date +%s%N)
inside /opt/proof/recomp-installer -h >/dev/null 2>&1 || true
t1=$(date +%s%N)
# The six screenshots in a virtual display; the loader names every library it opens (also
# those opened at run time) on standard error.
status=0
inside xvfb-run -a -s "-screen 0 1280x1024x24" env LD_DEBUG=files LD_DEBUG_OUTPUT=/opt/proof/ld \
  /opt/proof/recomp-installer -shots /opt/proof/shots >"$root/opt/proof/run.log" 2>&1 || status=$?
t2=$(date +%s%N)
if [ "$status" -ne 0 ] || [ ! -f "$root/opt/proof/shots/screen-5.png" ]; then
  echo "portable-proof: FAILED: -shots ended with status $status; its output:" >&2
  sed 's/^/  /' "$root/opt/proof/run.log" >&2
  exit 1
fi
mkdir -p build/portable-proof
rm -rf build/portable-proof/shots && cp -r "$root/opt/proof/shots" build/portable-proof/shots

echo "portable-proof: $exe ($(stat -c %s "$exe") bytes)"
echo "portable-proof: start and help: $(((t1 - t0) / 1000000)) ms; six screenshots: $(((t2 - t1) / 1000000)) ms"
echo "portable-proof: libraries opened:"
cat "$root"/opt/proof/ld.* | sed -n 's/.*file=\([^ ]*\) *\[0\]; *\(needed\|dynamically loaded\) by \([^ ]*\).*/  \1 (\2 by \3)/p' |
  sort -u
echo "portable-proof: images in build/portable-proof/shots"
