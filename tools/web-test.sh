#!/usr/bin/env bash
# The browser test: serves build/web (tools/build-web.sh makes it) on the loopback address and
# plays it in Debian's headless Chromium through playwright-core (from npm, into build/web-test),
# against the native release build of the same tree. Chromium is the first of $RACE_CHROMIUM,
# chromium on the PATH and /usr/bin/chromium.
# Usage: tools/web-test.sh [--seed N] [--measure SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."

# The page of this tree (the build is incremental, its libraries cached).
bash tools/build-web.sh
chromium="${RACE_CHROMIUM:-$(command -v chromium || echo /usr/bin/chromium)}"
if [ ! -x "$chromium" ]; then
  echo "web-test: no Chromium (install Debian's chromium, or set RACE_CHROMIUM)" >&2
  exit 1
fi

driver="build/web-test"
mkdir -p "$driver"
if [ ! -d "$driver/node_modules/playwright-core" ]; then
  echo "web-test: installing playwright-core"
  npm install --prefix "$driver" --no-audit --no-fund --silent playwright-core@1 >/dev/null
fi

cmake --preset release >/dev/null
cmake --build --preset release -j "$(nproc)" --target race >/dev/null

# What the run leaves (the recording, the screenshot, the native replay's store) stays in $work.
work="$PWD/$driver/run"
rm -rf "$work"
mkdir -p "$work"
port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
python3 -m http.server --bind 127.0.0.1 --directory build/web "$port" >"$work/server.log" 2>&1 &
server=$!
trap 'kill "$server" 2>/dev/null' EXIT
for _ in $(seq 50); do
  python3 -c "import urllib.request; urllib.request.urlopen('http://127.0.0.1:$port/index.html')" 2>/dev/null && break
  sleep 0.1
done

sandbox=()
# Chromium's sandbox refuses to run as root.
[ "$(id -u)" -eq 0 ] && sandbox=(--no-sandbox)
NODE_PATH="$PWD/$driver/node_modules" node tools/web-test.js --url "http://127.0.0.1:$port/" --chromium "$chromium" \
  --race "$PWD/build/release/race" --work "$work" --web "$PWD/build/web" --serverlog "$work/server.log" \
  "${sandbox[@]}" "$@"
