#!/usr/bin/env bash
# Installs the Debian packages the game, its tests and its generators need,
# skipping the apt step when everything is already there. Uses sudo when not
# run as root.
set -euo pipefail

packages=(cmake g++ pkg-config libsfml-dev libcurl4-openssl-dev libssl-dev libgl1-mesa-dri
  xvfb xauth sox vorbis-tools libgtest-dev libgmock-dev libbenchmark-dev libcpp-httplib-dev
  nlohmann-json3-dev hershey-fonts-data xdotool x11-utils clang make libclang-rt-14-dev libx11-dev)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
if [ "$(id -u)" -ne 0 ]; then
  if ! command -v sudo >/dev/null 2>&1; then
    echo "Missing Debian packages: ${missing[*]}" >&2
    echo "Install them as root (apt-get install ${missing[*]}) or install sudo, then run this again." >&2
    exit 1
  fi
  sudo=(sudo)
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo[@]}" apt-get update -q
"${sudo[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
