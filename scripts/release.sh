#!/usr/bin/env bash
# Builds one release of the installer for one port: the Windows executable and the portable
# Linux executable with the same build settings, stripped, into dist/ as
#   recomp-installer-<version>-windows-x86_64.exe
#   recomp-installer-<version>-linux-x86_64
# with their SHA256SUMS. Every setting is checked before anything is built: a release that
# would not start, or would build a commit nobody meant, is refused at once.
#
# usage: scripts/release.sh --version <v...> --commit <40 hexadecimal digits> --manifest <file>
#                           [--archive-base <address>] [--api-base <address>]
#                           [--sign-cert <file> --sign-key <file> [--sign-password-file <file>]
#                            [--timestamp <address>]] [--check]
# --check stops after the checks. The addresses default to the public code host's.
# With a certificate and its key the Windows executable is signed with Authenticode
# (scripts/sign-windows.sh), time-stamped when a time-stamp authority's address is given;
# without them the release is unsigned and says so. The four signing settings may also come
# from the environment: RECOMP_SIGN_CERT, RECOMP_SIGN_KEY, RECOMP_SIGN_PASSWORD_FILE,
# RECOMP_TIMESTAMP_URL. Keep the certificate and key outside the repository.
set -euo pipefail

usage() {
  echo "usage: scripts/release.sh --version <v...> --commit <40 hexadecimal digits> --manifest <file>" >&2
  echo "                          [--archive-base <address>] [--api-base <address>]" >&2
  echo "                          [--sign-cert <file> --sign-key <file> [--sign-password-file <file>]" >&2
  echo "                           [--timestamp <address>]] [--check]" >&2
  exit 2
}
refuse() {
  echo "release: $*" >&2
  exit 2
}

version="" commit="" manifest="" archive_base="" api_base="" check_only=0
sign_cert=${RECOMP_SIGN_CERT:-} sign_key=${RECOMP_SIGN_KEY:-}
sign_password_file=${RECOMP_SIGN_PASSWORD_FILE:-} timestamp=${RECOMP_TIMESTAMP_URL:-}
while [ $# -gt 0 ]; do
  case $1 in
    --version | --commit | --manifest | --archive-base | --api-base | --sign-cert | --sign-key | \
      --sign-password-file | --timestamp)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      case $1 in
        --version) version=$2 ;;
        --commit) commit=$2 ;;
        --manifest) manifest=$2 ;;
        --archive-base) archive_base=$2 ;;
        --api-base) api_base=$2 ;;
        --sign-cert) sign_cert=$2 ;;
        --sign-key) sign_key=$2 ;;
        --sign-password-file) sign_password_file=$2 ;;
        --timestamp) timestamp=$2 ;;
      esac
      shift 2
      ;;
    --check) check_only=1 && shift ;;
    -h | --help) usage ;;
    *) refuse "unknown argument '$1' (--help lists them)" ;;
  esac
done
[ -n "$version" ] && [ -n "$commit" ] && [ -n "$manifest" ] ||
  refuse "--version, --commit and --manifest are required (--help lists the arguments)"

# The version names the files and becomes a text in the program: letters, digits and . _ + -
# only. Without the leading v it would be a development build, which never looks for releases.
[[ $version =~ ^v[0-9A-Za-z][0-9A-Za-z._+-]{0,62}$ ]] ||
  refuse "the version must be v followed by letters, digits and . _ + - (at most 64 characters), got '$version'"
[[ $commit =~ ^[0-9a-fA-F]{40}$ ]] ||
  refuse "the commit must be 40 hexadecimal digits, got '$commit'"

# An address reaches the program as a text and a download's start: a host name (for plain http
# also [::1]), an optional port and path, nothing to escape. Which schemes and hosts a build may
# use is the build's own rule (cmake/ServiceAddress.cmake), asked here so that a release is
# refused now and not at its configure step.
check_address() {
  local name=$1 value=$2 host='[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?' problem
  local rest='(:[0-9]{1,5})?(/[A-Za-z0-9._~%/-]*)?'
  [ -z "$value" ] && return 0
  [[ $value =~ ^https://$host$rest$ || $value =~ ^http://($host|\[::1\])$rest$ ]] ||
    refuse "$name must be an https address (plain http only on loopback) without spaces, quotes, query or fragment, got '$value'"
  [[ $value != */ ]] || refuse "$name must not end in /, got '$value'"
  command -v cmake >/dev/null || "$(dirname "$0")/bootstrap.sh"
  problem=$(cmake -DADDRESS="$value" -P "$(dirname "$0")/../cmake/ServiceAddressProblem.cmake") ||
    refuse "CMake could not check $name"
  [ -z "$problem" ] || refuse "$name is not an https address a build may use: $problem; got '$value'"
}
check_address --archive-base "$archive_base"
check_address --api-base "$api_base"

# Signing: a certificate and its key together, or neither; files that can be read; a
# time-stamp authority's address (RFC 3161 authorities usually answer plain http: their answer
# is signed) only with a certificate.
if [ -n "$sign_cert" ] || [ -n "$sign_key" ]; then
  [ -n "$sign_cert" ] && [ -n "$sign_key" ] ||
    refuse "signing needs both a certificate (--sign-cert) and its key (--sign-key)"
  for file in "$sign_cert" "$sign_key" ${sign_password_file:+"$sign_password_file"}; do
    [ -f "$file" ] && [ -r "$file" ] || refuse "no readable signing file at '$file'"
  done
  sign_cert=$(realpath -- "$sign_cert") sign_key=$(realpath -- "$sign_key")
  [ -z "$sign_password_file" ] || sign_password_file=$(realpath -- "$sign_password_file")
  signing="signed with the certificate $sign_cert"
else
  [ -z "$sign_password_file" ] || refuse "--sign-password-file needs a certificate and key to sign with"
  [ -z "$timestamp" ] || refuse "--timestamp needs a certificate and key to sign with"
  signing="unsigned (no certificate and key given): Windows will warn before it starts"
fi
if [ -n "$timestamp" ]; then
  [[ $timestamp =~ ^https?://[A-Za-z0-9]([A-Za-z0-9.-]{0,251}[A-Za-z0-9])?(:[0-9]{1,5})?(/[A-Za-z0-9._~%/-]*)?$ ]] ||
    refuse "--timestamp must be an http or https address without spaces, quotes, query or fragment, got '$timestamp'"
  signing+=", time-stamped by $timestamp"
fi

[ -f "$manifest" ] && [ -r "$manifest" ] || refuse "no readable manifest file at '$manifest'"
manifest=$(realpath -- "$manifest")
cd "$(dirname "$0")/.."
root=$PWD
work="$root/build/release"
mkdir -p "$work"

# The manifest decoded by the installer's own decoder, compiled alone (seconds): the same
# verdict the installer reaches when it starts.
scripts/bootstrap.sh
checker="$work/manifest-check"
if [ ! -x "$checker" ] || [ tools/manifest_check.cpp -nt "$checker" ] ||
  [ src/port/manifest_decode.cpp -nt "$checker" ] || [ src/port/manifest.h -nt "$checker" ]; then
  c++ -std=c++23 -O1 -DFMT_HEADER_ONLY -Isrc tools/manifest_check.cpp src/port/manifest_decode.cpp \
    -o "$checker.tmp"
  mv "$checker.tmp" "$checker"
fi
"$checker" "$manifest" || refuse "the manifest does not decode, so the installer would stop at every start"
# The copy that was checked is the one that is built in.
cp -- "$manifest" "$work/launcher.json"

if [ "$check_only" -eq 1 ]; then
  echo "release: $version of commit $commit: the settings are valid"
  echo "release: the Windows executable will be $signing"
  exit 0
fi

settings=(-DLAUNCHER_VERSION="$version" -DLAUNCHER_COMMIT="$commit"
  -DLAUNCHER_MANIFEST="$work/launcher.json" -DLAUNCHER_TESTS=OFF)
[ -z "$archive_base" ] || settings+=(-DLAUNCHER_ARCHIVE_BASE="$archive_base")
[ -z "$api_base" ] || settings+=(-DLAUNCHER_API_BASE="$api_base")

started=$SECONDS
windows_deps=$(scripts/windows-deps.sh | tail -n 1)
linux_deps=$(scripts/linux-deps.sh | tail -n 1)
# --fresh: no setting of an earlier release stays in the cache.
# Beside the presets' own folders, at their depth, so a compiler cache serves both.
cmake --preset windows -B build/release-windows --fresh -DRECOMP_WINDOWS_DEPS="$windows_deps" \
  "${settings[@]}" >"$work/windows-configure.log"
cmake --build build/release-windows --target recomp-installer -j 2
cmake --preset linux-portable -B build/release-linux --fresh -DRECOMP_LINUX_DEPS="$linux_deps" \
  "${settings[@]}" >"$work/linux-configure.log"
cmake --build build/release-linux --target recomp-installer -j 2

mkdir -p dist
exe="recomp-installer-$version-windows-x86_64.exe"
elf="recomp-installer-$version-linux-x86_64"
x86_64-w64-mingw32-strip -o "dist/$exe" build/release-windows/recomp-installer.exe
strip -o "dist/$elf" build/release-linux/recomp-installer
chmod 0755 "dist/$exe" "dist/$elf"
if [ -n "$sign_cert" ]; then
  scripts/sign-windows.sh --cert "$sign_cert" --key "$sign_key" \
    ${sign_password_file:+--password-file "$sign_password_file"} ${timestamp:+--timestamp "$timestamp"} \
    --description "recomp installer $version" "dist/$exe"
fi
scripts/portable-check.sh "dist/$elf"
(cd dist && sha256sum -- "$exe" "$elf" >SHA256SUMS)

echo "release: $version built in $((SECONDS - started)) s; the Windows executable is $signing:"
(cd dist && ls -l -- "$exe" "$elf" SHA256SUMS)
