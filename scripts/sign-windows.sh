#!/usr/bin/env bash
# Signs a Windows executable in place with Authenticode (osslsigncode, SHA-256): the
# certificate file holds the signing certificate and, after it, any intermediate ones; the key
# is its private key (PEM or DER), encrypted or not. With a time-stamp address the signature is
# time-stamped by that RFC 3161 authority, so that it stays valid after the certificate expires.
# The certificate and key come from the caller, never from the repository.
#
# usage: scripts/sign-windows.sh --cert <file> --key <file> [--password-file <file>]
#                                [--timestamp <address>] [--description <text>] <exe>
set -euo pipefail

refuse() {
  echo "sign-windows: $*" >&2
  exit 2
}

cert="" key="" password_file="" timestamp="" description="" exe=""
while [ $# -gt 0 ]; do
  case $1 in
    --cert | --key | --password-file | --timestamp | --description)
      [ $# -ge 2 ] || refuse "$1 needs a value"
      case $1 in
        --cert) cert=$2 ;;
        --key) key=$2 ;;
        --password-file) password_file=$2 ;;
        --timestamp) timestamp=$2 ;;
        --description) description=$2 ;;
      esac
      shift 2
      ;;
    -*) refuse "unknown argument '$1'" ;;
    *)
      [ -z "$exe" ] || refuse "one executable at a time"
      exe=$1 && shift
      ;;
  esac
done
[ -n "$cert" ] && [ -n "$key" ] && [ -n "$exe" ] || refuse "--cert, --key and the executable are required"
for file in "$cert" "$key" "$exe" ${password_file:+"$password_file"}; do
  [ -f "$file" ] && [ -r "$file" ] || refuse "no readable file at '$file'"
done

args=(sign -h sha256 -certs "$cert" -key "$key")
[ -z "$password_file" ] || args+=(-readpass "$password_file")
[ -z "$description" ] || args+=(-n "$description")
[ -z "$timestamp" ] || args+=(-ts "$timestamp")
# Signed beside it and moved over it: an executable is never left half signed.
signed="$exe.signing"
trap 'rm -f -- "$signed"' EXIT
rm -f -- "$signed"
osslsigncode "${args[@]}" -in "$exe" -out "$signed" >/dev/null ||
  { echo "sign-windows: osslsigncode could not sign $exe" >&2; exit 1; }
chmod --reference="$exe" -- "$signed"
mv -- "$signed" "$exe"
