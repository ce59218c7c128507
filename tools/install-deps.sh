#!/usr/bin/env bash
# Installs the Debian packages the build, the tests and the headless game need.
# Idempotent: quiet when everything is present. Works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-mixer-dev libgles-dev libegl-dev libgl1-mesa-dri
  libbullet-dev libstb-dev fonts-dejavu-core nlohmann-json3-dev libsimdjson-dev
  libsqlite3-dev libglm-dev libcli11-dev libxxhash-dev
  openjdk-17-jdk-headless default-jdk-headless
  libgtest-dev libgmock-dev googletest libbenchmark-dev
  sox xvfb xauth python3 python3-matplotlib
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get update -qq
"${as_root[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
# The downloaded packages are installed: their copies only take disk space that the builds need.
"${as_root[@]}" apt-get clean
