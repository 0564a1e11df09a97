#!/usr/bin/env bash
# scripts/sign-windows.sh signs the Windows executable given as the argument with a certificate
# authority that this test makes: osslsigncode's verification passes against that authority,
# and fails once a byte of the signed program is changed.
set -euo pipefail
cd "$(dirname "$0")/../.."
exe=$1

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failed=0
check() {  # check <what> <command...>: the command must succeed
  local what=$1
  shift
  if ! "$@" >"$tmp/out" 2>&1; then
    echo "FAILED: $what"
    cat "$tmp/out"
    failed=$((failed + 1))
  fi
}
refused() {  # refused <what> <command...>: the command must fail
  local what=$1
  shift
  if "$@" >"$tmp/out" 2>&1; then
    echo "FAILED: $what (it passed)"
    failed=$((failed + 1))
  fi
}

# A root authority and a code-signing certificate that it issued, its key encrypted.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/ca.key" -out "$tmp/ca.pem" -days 2 \
  -subj "/CN=recomp test root" -addext "basicConstraints=critical,CA:true" \
  -addext "keyUsage=critical,keyCertSign,cRLSign" 2>/dev/null
printf 'test password\n' >"$tmp/password"
openssl req -newkey rsa:2048 -keyout "$tmp/signer.key" -passout "file:$tmp/password" \
  -out "$tmp/signer.csr" -subj "/CN=recomp test signer" 2>/dev/null
printf 'basicConstraints=CA:false\nkeyUsage=critical,digitalSignature\nextendedKeyUsage=codeSigning\n' \
  >"$tmp/signer.ext"
openssl x509 -req -in "$tmp/signer.csr" -CA "$tmp/ca.pem" -CAkey "$tmp/ca.key" -CAcreateserial \
  -days 1 -extfile "$tmp/signer.ext" -out "$tmp/signer.pem" 2>/dev/null

cp -- "$exe" "$tmp/installer.exe"
refused "an unsigned executable verifies" osslsigncode verify -in "$tmp/installer.exe" -CAfile "$tmp/ca.pem"
check "signing" scripts/sign-windows.sh --cert "$tmp/signer.pem" --key "$tmp/signer.key" \
  --password-file "$tmp/password" --description "recomp installer test" "$tmp/installer.exe"
check "the signature verifies against the test's authority" \
  osslsigncode verify -in "$tmp/installer.exe" -CAfile "$tmp/ca.pem"
[ -z "$(find "$tmp" -name '*.signing')" ] || { echo "FAILED: a half-signed file was left"; failed=$((failed + 1)); }

# A changed byte in the program's code (past its headers) breaks the signature.
cp -- "$tmp/installer.exe" "$tmp/changed.exe"
byte=$(od -An -tu1 -j 4096 -N 1 "$tmp/changed.exe" | tr -d ' ')
printf "$(printf '\\%03o' $(((byte + 1) % 256)))" |
  dd of="$tmp/changed.exe" bs=1 seek=4096 conv=notrunc status=none
refused "a changed byte verifies" osslsigncode verify -in "$tmp/changed.exe" -CAfile "$tmp/ca.pem"
# Another authority does not vouch for it.
openssl req -x509 -newkey rsa:2048 -nodes -keyout "$tmp/other.key" -out "$tmp/other.pem" -days 2 \
  -subj "/CN=someone else" 2>/dev/null
refused "another authority vouches for it" \
  osslsigncode verify -in "$tmp/installer.exe" -CAfile "$tmp/other.pem"

refused "signing without a key" scripts/sign-windows.sh --cert "$tmp/signer.pem" "$tmp/installer.exe"
refused "signing with a wrong password" scripts/sign-windows.sh --cert "$tmp/signer.pem" \
  --key "$tmp/signer.key" --password-file "$tmp/ca.pem" "$tmp/installer.exe"

[ "$failed" -eq 0 ] && echo "signing: all cases passed"
[ "$failed" -eq 0 ]
