#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds. Safe to run again: it skips what is already there. Works as root and through sudo.
#   scripts/setup.sh [PRESET]     PRESET: default (optimised) or debug-asan
set -euo pipefail
cd "$(dirname "$0")/.."

preset="${1:-default}"

packages=(
  build-essential cmake ninja-build ccache pkg-config
  zlib1g-dev libisal-dev libsqlite3-dev sqlite3 libssl-dev
  googletest libgtest-dev libgmock-dev libbenchmark-dev
  libasio-dev dnsmasq-base libgcrypt20-dev
  libcairo2-dev libpango1.0-dev fonts-dejavu-core fonts-dejavu-extra fonts-noto-core
  libhunspell-dev hunspell-en-us
  libpng-dev libjpeg62-turbo-dev librsvg2-dev tango-icon-theme breeze-icon-theme
  libsdl2-dev libx11-dev libxext-dev libxrandr-dev libxkbfile-dev libxtst-dev libxfixes-dev libxdamage-dev libxres-dev
  xvfb x11vnc xdotool xclip libxml2-utils x11-xkb-utils x11-apps x11-utils desktop-file-utils zenity xdg-utils file
  libglib2.0-bin gsettings-desktop-schemas
)

missing=()
for package in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done

if [ "${#missing[@]}" -gt 0 ]; then
  echo "Installing: ${missing[*]}"
  if [ "$(id -u)" -eq 0 ]; then sudo_cmd=(); else sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
