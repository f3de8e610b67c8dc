#!/usr/bin/env bash
# Builds the .deb of the build folder given, checks what it declares and holds, unpacks it with
# dpkg -x into a temporary root and runs the print program from there.
set -euo pipefail
build=$(realpath "${1:?build folder}")
command -v dpkg-deb >/dev/null || { echo "dpkg-deb chybí, test balíčku se vynechává"; exit 77; }
work=$(mktemp -d /tmp/dorva-package.XXXXXX)
trap 'rm -rf "$work"' EXIT
fail() { echo "CHYBA: $*" >&2; exit 1; }

(cd "$build" && cpack -G DEB -B "$work/out" >"$work/cpack.log" 2>&1) || { cat "$work/cpack.log" >&2; fail "cpack selhal"; }
deb=$(ls "$work"/out/*.deb)
depends=$(dpkg-deb -f "$deb" Depends)
# Every library the programs link comes with a declared package (dpkg-shlibdeps), and the ones
# loaded at run time are named.
for p in libqt6widgets6 libqt6sql6 libqt6pdf6 libqrencode4 libqt6sql6-mysql libcurl4 libxlsxwriter4 libqt6charts6 mariadb-client; do
  [[ ", $depends," =~ ,\ $p[\ ,] ]] || fail "závislost $p chybí: $depends"
done
dpkg-deb -e "$deb" "$work/control"
[ -x "$work/control/postinst" ] || fail "postinst chybí"

root="$work/root"
dpkg -x "$deb" "$root"
for f in usr/lib/spedice/dorva usr/lib/spedice/dorva_prehled.so usr/lib/spedice/dorva_tisk.so usr/lib/spedice/fosk usr/lib/spedice/mi_ravo usr/lib/spedice/fr3/fa1.html \
  usr/share/applications/dorva.desktop usr/share/icons/hicolor/scalable/apps/dorva.svg \
  usr/share/spedice/database/schema.sql usr/share/spedice/database/routines.sql; do
  [ -e "$root/$f" ] || fail "$f chybí v balíčku"
done
[ "$(readlink "$root/usr/bin/dorva")" = ../lib/spedice/dorva ] || fail "odkaz usr/bin/dorva"
grep -q '^Exec=dorva$' "$root/usr/share/applications/dorva.desktop" || fail "Exec v dorva.desktop"
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$root/usr/share/applications/dorva.desktop"
fi
# Stripped programs: the package is not the size of a build with debug information.
size=$(stat -c %s "$root/usr/lib/spedice/dorva")
[ "$size" -lt $((30 * 1024 * 1024)) ] || fail "dorva v balíčku má $size bajtů (nezkrácený?)"

# dorva's modules load beside the program with what the package declares, and have their entries.
for module in dorva_prehled.so:dorvaMakeOverview dorva_tisk.so:dorvaMakeReportPresenter; do
  python3 -c 'import ctypes, sys; getattr(ctypes.CDLL(sys.argv[1]), sys.argv[2])' \
    "$root/usr/lib/spedice/${module%%:*}" "${module##*:}" || fail "modul ${module%%:*} nelze načíst"
done
out=$(QT_QPA_PLATFORM=offscreen "$root/usr/bin/fosk" '/?') || fail "fosk /? skončil chybou"
grep -q '/FAPDF' <<<"$out" || fail "fosk /? nevypsal přepínače: $out"
echo "Balíček $(basename "$deb") ($(stat -c %s "$deb") bajtů): závislosti, soubory a fosk /? v pořádku"
