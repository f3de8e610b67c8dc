#!/usr/bin/env bash
# Signs a release for the update site ("Servis" -> "Kontrola nové verze").
#   scripts/sign-release.sh KEY.pem SETUP.exe PROGRAM.exe FOLDER
# KEY.pem: the Ed25519 private key (openssl genpkey -algorithm ed25519 -out KEY.pem); its
# public key, written on one line, goes into dorva.ini [Aktualizace] PublicKey.
# SETUP.exe: the installer (setupdorva.exe); PROGRAM.exe: the program file it installs
# (dorva.exe), whose modification time is the release's version.
# Writes into FOLDER, the site's /aktualizace/ folder, for the installer's base name B (setupdorva):
#   B.exe            the installer, copied
#   B.ver            "[Setup]", then the program file name, its time and ".000"
#   B.manifest       version=<the time>, file=B.exe, size=<bytes>, sha256=<hex>, one per line
#   B.manifest.sig   the manifest's Ed25519 signature, the raw 64 bytes
# and prints the PublicKey line for dorva.ini.
set -euo pipefail
if [ $# -ne 4 ]; then
  echo "usage: $0 KEY.pem SETUP.exe PROGRAM.exe FOLDER" >&2
  exit 2
fi
key=$1 installer=$2 program=$3 folder=$4
for f in "$key" "$installer" "$program"; do
  [ -f "$f" ] || { echo "$0: $f: no such file" >&2; exit 1; }
done
mkdir -p "$folder"

name=$(basename "$installer")
base=${name%.*}
case "$name" in
*[!A-Za-z0-9._-]*) echo "$0: $name: the installer's name must be letters, digits, '.', '_' or '-'" >&2; exit 1 ;;
esac
version=$(date -r "$program" '+%Y-%m-%d %H:%M:%S')
size=$(stat -c %s "$installer")
sha256=$(sha256sum "$installer" | cut -d' ' -f1)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
printf 'version=%s\nfile=%s\nsize=%s\nsha256=%s\n' "$version" "$name" "$size" "$sha256" >"$work/manifest"
openssl pkeyutl -sign -rawin -inkey "$key" -in "$work/manifest" -out "$work/manifest.sig"
# The signature must verify under the key's public half before anything is published.
openssl pkey -in "$key" -pubout -out "$work/public.pem"
openssl pkeyutl -verify -rawin -pubin -inkey "$work/public.pem" -in "$work/manifest" \
  -sigfile "$work/manifest.sig" >/dev/null

# The installer the manifest describes must be the one published.
if [ "$(realpath "$installer")" != "$(realpath -m "$folder/$name")" ]; then
  cp "$installer" "$work/installer"
  [ "$(sha256sum "$work/installer" | cut -d' ' -f1)" = "$sha256" ] || { echo "$0: $installer changed while signing" >&2; exit 1; }
  mv "$work/installer" "$folder/$name"
fi
printf '[Setup]\r\n%s%s.000\r\n' "$(basename "$program")" "$version" >"$folder/$base.ver"
mv "$work/manifest" "$folder/$base.manifest"
mv "$work/manifest.sig" "$folder/$base.manifest.sig"
echo "PublicKey=$(tr -d '\n' <"$work/public.pem")"
