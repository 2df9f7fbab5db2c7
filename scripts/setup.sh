#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need (only those missing), then configures
# and builds. Safe to run again: it skips what is already there. Works as root and through sudo.
#   scripts/setup.sh [PRESET]     PRESET: default (optimised), debug-asan, windows, windows32, or
#                                 windows-bench (the Windows benchmarks, built from Debian's sources
#                                 of Google Benchmark and SQLite, which it fetches once)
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
  imagemagick
  libglib2.0-bin gsettings-desktop-schemas
  # The Windows build: mingw-w64's posix-thread cross compilers, Windows builds of zlib and libgcrypt,
  # and 64-bit Wine to run its tests.
  mingw-w64 g++-mingw-w64-x86-64-posix g++-mingw-w64-i686-posix gcc-mingw-w64-x86-64-posix
  gcc-mingw-w64-i686-posix libz-mingw-w64-dev libgcrypt-mingw-w64-dev wine wine64
)
if [ "$preset" = windows-bench ]; then
  # SQLite's single-file source is generated from its source tree by Tcl scripts.
  packages+=(tcl xz-utils)
fi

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

# Google Benchmark and SQLite for Windows, from Debian's source packages: fetched through a source list
# of this build folder's own (the machine's apt configuration is left as it is) and unpacked into
# build-windows-bench/third_party/, where cmake/Windows_Bench.cmake finds them.
fetch_windows_bench_sources() {
  local third_party="$PWD/build-windows-bench/third_party"
  if [ -f "$third_party/benchmark/CMakeLists.txt" ] && [ -f "$third_party/sqlite/sqlite3.c" ]; then
    return
  fi
  local apt_dir="$third_party/apt"
  rm -rf "$apt_dir" "$third_party/benchmark" "$third_party/sqlite"
  mkdir -p "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial" "$apt_dir/parts" "$apt_dir/sources"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg] http://deb.debian.org/debian bookworm main" \
    >"$apt_dir/sources.list"
  local apt_options=(-qq -o "Dir::Etc::SourceList=$apt_dir/sources.list" -o "Dir::Etc::SourceParts=$apt_dir/parts"
    -o "Dir::State::Lists=$apt_dir/lists" -o "Dir::Cache=$apt_dir/cache" -o APT::Sandbox::User=root)
  apt-get "${apt_options[@]}" update
  (cd "$apt_dir/sources" && apt-get "${apt_options[@]}" source --download-only benchmark sqlite3)
  mkdir -p "$third_party/benchmark" "$third_party/sqlite" "$apt_dir/sqlite-tree"
  tar -xzf "$apt_dir"/sources/benchmark_*.orig.tar.gz -C "$third_party/benchmark" --strip-components=1
  tar -xJf "$apt_dir"/sources/sqlite3_*.orig.tar.xz -C "$apt_dir/sqlite-tree" --strip-components=1
  (cd "$apt_dir/sqlite-tree" && ./configure --disable-tcl >/dev/null && make sqlite3.c >/dev/null)
  cp "$apt_dir/sqlite-tree/sqlite3.c" "$apt_dir/sqlite-tree/sqlite3.h" "$third_party/sqlite/"
  rm -rf "$apt_dir"
}
if [ "$preset" = windows-bench ]; then
  fetch_windows_bench_sources
fi

cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
