#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, or the packages named as arguments;
# does nothing when all are present.
set -euo pipefail
default_packages=(
  cmake ninja-build g++ ccache lld pkg-config git
  juce-modules-source
  libasound2-dev libjack-jackd2-dev jackd2 libfreetype-dev libfontconfig1-dev
  libx11-dev libxrandr-dev libxinerama-dev libxcursor-dev libxext-dev
  libcurl4-openssl-dev libwebkit2gtk-4.0-dev libgtk-3-dev
  libflac-dev libvorbis-dev libogg-dev libpng-dev libjpeg-dev zlib1g-dev
  libsqlite3-dev liblua5.4-dev nlohmann-json3-dev libharfbuzz-dev libexpat1-dev
  libgtest-dev libgmock-dev libbenchmark-dev libsecret-1-dev
  fst-dev libfftw3-dev libzita-convolver-dev dragonfly-reverb-vst zam-plugins lsp-plugins-vst
  xvfb xauth python3-mido fonts-inter
  xdg-utils
)
[ $# -gt 0 ] && packages=("$@") || packages=("${default_packages[@]}")
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  if [ "$(id -u)" -ne 0 ]; then
    echo "Missing packages (run as root to install): ${missing[*]}" >&2
    exit 1
  fi
  export DEBIAN_FRONTEND=noninteractive
  apt-get update -qq
  apt-get install -y -qq --no-install-recommends "${missing[@]}" </dev/null
fi
