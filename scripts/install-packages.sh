#!/usr/bin/env bash
# Installs the Debian packages the build, the programs and the tests need, only those missing.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config clang-format clang lld
  qt6-base-dev qt6-base-dev-tools qt6-qpa-plugins libqt6sql6-mysql libmariadb-dev libgl-dev qt6-translations-l10n qt6-pdf-dev qt6-charts-dev libqt6opengl6-dev
  libcurl4-openssl-dev libssl-dev ca-certificates openssl
  libkainjow-mustache-dev libxlsxwriter-dev
  mariadb-server mariadb-client galera-4 rsync lsof
  poppler-utils fonts-dejavu-core libxml2-utils
  libqrencode-dev zbar-tools
  python3 python3-aiosmtpd python3-stdnum python3-openpyxl
  wkhtmltopdf
  xvfb openbox x11-utils dbus-daemon dbus-bin dbus-x11 at-spi2-core python3-pyatspi gir1.2-atspi-2.0 imagemagick procps
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Instaluji balíčky: ${missing[*]}"
sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then
  sudo_cmd=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -q -o DPkg::Lock::Timeout=600
"${sudo_cmd[@]}" apt-get install -y -q -o DPkg::Lock::Timeout=600 --no-install-recommends "${missing[@]}"
