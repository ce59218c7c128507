#!/usr/bin/env bash
# Unpacks a Debian source package into a cache folder: DIR/src holds the unpacked tree and
# DIR/version the package's version. Does nothing when DIR already holds that version. The source
# comes through apt (a deb-src entry for the Debian archive is added when none is there, which needs
# root or sudo); nothing else is fetched. Safe to run from several builds at once: the tree is
# unpacked beside DIR and moved into place whole.
# Usage: tools/debian-source.sh PACKAGE VERSION DIR
set -euo pipefail

if [ $# -ne 3 ]; then
  echo "usage: $0 PACKAGE VERSION DIR" >&2
  exit 2
fi
package="$1"
version="$2"
dir="$3"

[ "$(cat "$dir/version" 2>/dev/null)" = "$version" ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  as_root=(false)
fi

if ! apt-get source --print-uris "$package=$version" >/dev/null 2>&1; then
  if [ "${as_root[0]:-}" = false ]; then
    echo "debian-source: need root or sudo to add the Debian archive's source packages to apt" >&2
    exit 1
  fi
  if ! grep -rqs "^Types:.*deb-src\|^deb-src " /etc/apt/sources.list /etc/apt/sources.list.d/; then
    echo "debian-source: adding the Debian archive's source packages to apt"
    printf '%s\n' "Types: deb-src" "URIs: http://deb.debian.org/debian" \
      "Suites: $(. /etc/os-release && echo "$VERSION_CODENAME")" "Components: main" \
      "Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg" |
      "${as_root[@]}" tee /etc/apt/sources.list.d/race-source-packages.sources >/dev/null
  fi
  "${as_root[@]}" apt-get -o DPkg::Lock::Timeout=900 update -qq
fi

mkdir -p "$(dirname "$dir")"
work="$(mktemp -d "$dir.XXXXXX")"
trap 'rm -rf "$work"' EXIT
if ! (cd "$work" && apt-get source -qq --download-only "$package=$version" >download.log 2>&1 &&
        dpkg-source -x ./*.dsc src >unpack.log 2>&1); then
  echo "debian-source: could not fetch or unpack $package $version:" >&2
  cat "$work"/*.log >&2
  exit 1
fi
echo "$version" >"$work/version"
rm -rf "$dir"
mkdir -p "$dir"
mv "$work/src" "$work/version" "$dir/"
