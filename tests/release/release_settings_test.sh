#!/usr/bin/env bash
# scripts/release.sh refuses malformed settings before it builds anything, and accepts good
# ones. Every case runs with --check, so a setting let through by mistake ends in a quick
# success that fails the case instead of a release build.
set -euo pipefail
cd "$(dirname "$0")/../.."

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
good=tests/app/fixtures/launcher.json
sha=0123456789abcdef0123456789abcdef01234567
printf '{"title": "t",}' >"$tmp/trailing-comma.json"
printf '{"title": "t"} // note' >"$tmp/comment.json"
printf '[]' >"$tmp/array.json"
: >"$tmp/empty.json"
printf '{"repo": "o/r", "sources": [{"repo": "o/t", "ref": "abc", "dir": "../outside"}]}' >"$tmp/climbs.json"
printf '{"repo": "o/.."}' >"$tmp/dots.json"
mkdir -p "$tmp/odd \"name\" 'here'"
cp "$good" "$tmp/odd \"name\" 'here'/launcher.json"

failed=0 passed=0
# expect <status> <text> [arguments...]: release.sh with the three good settings, then the
# given arguments (a repeated option replaces the good one), must end with <status> and print
# <text>.
expect() {
  local want=$1 text=$2 status=0 output
  shift 2
  output=$(scripts/release.sh --check --version v0.3.0 --commit "$sha" --manifest "$good" "$@" 2>&1) ||
    status=$?
  if [ "$status" -ne "$want" ] || [[ $output != *"$text"* ]]; then
    echo "FAILED: release.sh ${*@Q}: status $status (want $want), output: $output"
    failed=$((failed + 1))
  else
    passed=$((passed + 1))
  fi
}

expect 0 "settings are valid"
expect 0 "settings are valid" --commit "${sha^^}"
expect 0 "settings are valid" --archive-base http://127.0.0.1:47999 --api-base http://127.0.0.1:47999/api
expect 0 "settings are valid" --archive-base http://localhost:8080 --api-base "http://[::1]:47999/api"
expect 0 "settings are valid" --archive-base http://127.255.0.9
expect 0 "settings are valid" --archive-base https://code.example.org --api-base https://api.example.org:8443/v3
expect 0 "settings are valid" --version v1.2.0-rc.1+build_7
expect 0 "settings are valid" --manifest "$tmp/odd \"name\" 'here'/launcher.json"

expect 2 "required" --commit ""
expect 2 "40 hexadecimal digits" --commit "${sha:1}"
expect 2 "40 hexadecimal digits" --commit "${sha}0"
expect 2 "40 hexadecimal digits" --commit "${sha:1}g"
expect 2 "40 hexadecimal digits" --commit HEAD
expect 2 "40 hexadecimal digits" --commit "$sha;true"
expect 2 "40 hexadecimal digits" --commit "$sha"$'\n'
expect 2 "40 hexadecimal digits" --commit " $sha"

expect 2 "does not decode" --manifest tests/app/fixtures/bad-launcher.json
expect 2 "does not decode" --manifest "$tmp/trailing-comma.json"
expect 2 "does not decode" --manifest "$tmp/comment.json"
expect 2 "does not decode" --manifest "$tmp/array.json"
expect 2 "does not decode" --manifest "$tmp/empty.json"
expect 2 '"sources[0].dir" "../outside" has the element ".."' --manifest "$tmp/climbs.json"
expect 2 '"repo" "o/.." has the element ".."' --manifest "$tmp/dots.json"
expect 2 "no readable manifest" --manifest "$tmp/missing.json"
expect 2 "no readable manifest" --manifest "$tmp"

expect 2 "the version must be" --version 1.2.0
expect 2 "the version must be" --version v
expect 2 "the version must be" --version v1/2
expect 2 "the version must be" --version 'v1"2'
expect 2 "the version must be" --version 'v1 2'

expect 2 "https address" --archive-base http://code.example.org
# The build's own rule refuses these, so the script must too.
expect 2 "https address" --archive-base http://127.0.0.999
expect 2 "https address" --archive-base http://127.0.0.01
expect 2 "https address" --api-base http://127.1.2.300:8080/x
expect 2 "https address" --api-base http://127.1
expect 2 "https address" --api-base http://10.0.0.1
expect 2 "https address" --api-base "http://[::1]x"
expect 2 "https address" --archive-base "https://[::1]"
expect 2 "https address" --archive-base "https://code.example.org/a?b=c"
expect 2 "https address" --archive-base "https://code.example.org/#top"
expect 2 "https address" --api-base 'https://api.example.org/x"y'
expect 2 "https address" --api-base ftp://api.example.org
expect 2 "https address" --api-base https://
expect 2 "https address" --api-base "https://user@api.example.org"
expect 2 "must not end in /" --archive-base https://code.example.org/

# Signing: a certificate and its key together, readable, from options or the environment.
: >"$tmp/cert.pem"
: >"$tmp/key.pem"
expect 0 "will be unsigned"
expect 0 "will be signed with the certificate $tmp/cert.pem" --sign-cert "$tmp/cert.pem" --sign-key "$tmp/key.pem"
expect 0 "time-stamped by http://timestamp.example.org/tsa" --sign-cert "$tmp/cert.pem" \
  --sign-key "$tmp/key.pem" --timestamp http://timestamp.example.org/tsa
RECOMP_SIGN_CERT="$tmp/cert.pem" RECOMP_SIGN_KEY="$tmp/key.pem" \
  expect 0 "will be signed with the certificate $tmp/cert.pem"
expect 2 "both a certificate" --sign-cert "$tmp/cert.pem"
expect 2 "both a certificate" --sign-key "$tmp/key.pem"
expect 2 "no readable signing file" --sign-cert "$tmp/cert.pem" --sign-key "$tmp/missing.pem"
expect 2 "no readable signing file" --sign-cert "$tmp" --sign-key "$tmp/key.pem"
expect 2 "needs a certificate and key" --timestamp https://timestamp.example.org
expect 2 "needs a certificate and key" --sign-password-file "$tmp/key.pem"
expect 2 "--timestamp must be" --sign-cert "$tmp/cert.pem" --sign-key "$tmp/key.pem" \
  --timestamp "https://ts.example.org/a?b"
expect 2 "--timestamp must be" --sign-cert "$tmp/cert.pem" --sign-key "$tmp/key.pem" \
  --timestamp ftp://ts.example.org

expect 2 "unknown argument" --sign
expect 2 "needs a value" --manifest

[ -e dist ] && [ -n "$(find dist -newer "$tmp" -print -quit)" ] && {
  echo "FAILED: a checked release wrote into dist/"
  failed=$((failed + 1))
}
echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
