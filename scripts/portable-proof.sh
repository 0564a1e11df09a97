#!/usr/bin/env bash
# Shows that the portable executable runs outside the build machine's library set. It renders
# the six screenshots twice and reports the executable's size, its start time and every shared
# library the loader opened for it (also those opened at run time):
#  1. in a root that holds glibc's three libraries and nothing else, with SDL's offscreen
#     driver (no window system at all);
#  2. in a minimal Debian root (debootstrap's minbase variant plus Xvfb) on a virtual X display
#     there, where SDL has to find and open X11 at run time. Xvfb brings a few libraries of its
#     own (libX11, FreeType, libpng, libstdc++), which the loader report shows unused.
# Run by hand as root (debootstrap, chroot, bind mounts): not part of the test command, since
# it downloads a Debian root. The root is made once (about 3 minutes on an idle machine) and
# kept in ${XDG_CACHE_HOME:-~/.cache}/recomp-installer/proof-root-<release>.
# usage: scripts/portable-proof.sh [<executable>]   (default build/linux-portable/recomp-installer)
set -euo pipefail
cd "$(dirname "$0")/.."

exe=$(realpath -- "${1:-build/linux-portable/recomp-installer}")
[ "$(id -u)" -eq 0 ] || { echo "portable-proof: debootstrap and chroot need root" >&2; exit 2; }
[ -x "$exe" ] || { echo "portable-proof: no executable at $exe" >&2; exit 2; }
scripts/bootstrap.sh --portable
out="$PWD/build/portable-proof"
rm -rf "$out" && mkdir -p "$out"

codename=$(. /etc/os-release && echo "$VERSION_CODENAME")
cache="${XDG_CACHE_HOME:-$HOME/.cache}/recomp-installer"
debian="$cache/proof-root-$codename"
if [ ! -e "$debian/.complete" ]; then
  rm -rf "$debian"
  mkdir -p "$cache"
  echo "portable-proof: making a minimal $codename root in $debian" >&2
  # Debian's own mirror, as debootstrap knows it; xauth is what xvfb-run needs beside Xvfb.
  debootstrap --variant=minbase --include=xvfb,xauth "$codename" "$debian" >"$debian.log" 2>&1 || {
    tail -n 20 "$debian.log" >&2
    exit 1
  }
  touch "$debian/.complete"
fi

# The bare root: glibc's libraries from the Debian root, a folder to write in, nothing else.
bare=$(mktemp -d /tmp/portable-proof.XXXXXX)
mounted=()
cleanup() {
  # Xvfb may hold the root's /dev a moment after xvfb-run returns.
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || { sleep 1 && umount "${mounted[i]}"; } || umount -l "${mounted[i]}"
  done
  rm -rf "$bare" "$debian/opt/proof"
}
trap cleanup EXIT
mkdir -p "$bare/usr/lib/x86_64-linux-gnu" "$bare/lib64" "$bare/opt/proof/home" "$bare/tmp"
for lib in libc.so.6 libm.so.6 ld-linux-x86-64.so.2; do
  cp -L "$debian/usr/lib/x86_64-linux-gnu/$lib" "$bare/usr/lib/x86_64-linux-gnu/"
done
ln -s ../usr/lib/x86_64-linux-gnu/ld-linux-x86-64.so.2 "$bare/lib64/ld-linux-x86-64.so.2"
cp "$exe" "$bare/opt/proof/recomp-installer"

rm -rf "$debian/opt/proof" && mkdir -p "$debian/opt/proof/home"
cp "$exe" "$debian/opt/proof/recomp-installer"
for fs in proc dev; do
  mountpoint -q "$debian/$fs" || { mount --bind "/$fs" "$debian/$fs" && mounted+=("$debian/$fs"); }
done

# run <name> <root> [NAME=value...] <command...>: the command in the root with a bare
# environment and the variables given; its output goes to $out/<name>.log, what the loader
# reports (LD_DEBUG_OUTPUT=/opt/proof/ld) to $out/<name>.ld, the images to $out/<name>/.
run() {
  local name=$1 root=$2 status=0 t0 t1 vars=()
  shift 2
  while [[ $1 =~ ^[A-Z_]+= ]]; do vars+=("$1") && shift; done
  t0=$(date +%s%N)
  env -i PATH=/usr/bin:/bin HOME=/opt/proof/home XDG_CONFIG_HOME=/opt/proof/home/.config \
    TMPDIR=/tmp "${vars[@]}" /usr/sbin/chroot "$root" "$@" >"$out/$name.log" 2>&1 || status=$?
  t1=$(date +%s%N)
  elapsed=$(((t1 - t0) / 1000000))
  if [ -d "$root/opt/proof/shots" ]; then mv "$root/opt/proof/shots" "$out/$name"; fi
  cat "$root"/opt/proof/ld.* >"$out/$name.ld" 2>/dev/null || true
  rm -f "$root"/opt/proof/ld.*
  if [ "$status" -ne 0 ] || { [[ $name == shots-* ]] && [ ! -f "$out/$name/screen-5.png" ]; }; then
    echo "portable-proof: FAILED: $name ended with status $status; its output:" >&2
    sed 's/^/  /' "$out/$name.log" >&2
    exit 1
  fi
}
# libraries <name> opened|absent: the libraries the loader opened for the run, with who asked
# (the executable's own needs, or a dlopen at run time), or those it was asked for and did not
# find.
libraries() {
  awk -v want="$2" '
    match($0, /file=[^ ]+ \[0\]; +(needed|dynamically loaded) by [^ ]+/) {
      k = split(substr($0, RSTART, RLENGTH), f, /[ =]+/)
      name = f[2]; if (!(name in how)) { how[name] = (f[4] == "needed" ? "needed" : "loaded") " by " f[k]; order[++n] = name }
    }
    /generating link map/ { match($0, /file=[^ ]+/); opened[substr($0, RSTART + 5, RLENGTH - 5)] = 1 }
    END {
      for (i = 1; i <= n; i++)
        if ((want == "opened") == (order[i] in opened)) printf "%s%s (%s)", (c++ ? "; " : ""), order[i], how[order[i]]
      print c ? "" : "none"
    }' "$out/$1.ld"
}

loader=(LD_DEBUG=files LD_DEBUG_OUTPUT=/opt/proof/ld)
run start "$bare" "${loader[@]}" /opt/proof/recomp-installer -h
start_ms=$elapsed
run shots-bare "$bare" SDL_VIDEODRIVER=offscreen "${loader[@]}" \
  /opt/proof/recomp-installer -shots /opt/proof/shots
bare_ms=$elapsed
# Xvfb and xvfb-run's tools are not looked at: the loader reports for the installer alone.
run shots-x11 "$debian" xvfb-run -a -s "-screen 0 1280x1024x24" env "${loader[@]}" \
  /opt/proof/recomp-installer -shots /opt/proof/shots
x11_ms=$elapsed

echo "portable-proof: $exe: $(stat -c %s "$exe") bytes"
echo "portable-proof: start to a help request's end, glibc alone: $start_ms ms"
echo "portable-proof: six screenshots, glibc alone, offscreen: $bare_ms ms"
echo "portable-proof: six screenshots, minimal Debian root, Xvfb: $x11_ms ms"
echo "portable-proof: opened with glibc alone: $(libraries shots-bare opened)"
echo "portable-proof: asked for with glibc alone, absent: $(libraries shots-bare absent)"
echo "portable-proof: opened in the minimal root: $(libraries shots-x11 opened)"
echo "portable-proof: asked for in the minimal root, absent: $(libraries shots-x11 absent)"
echo "portable-proof: images in $out"
