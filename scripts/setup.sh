#!/usr/bin/env bash
# Installs what building, running and testing need and is not on the machine yet: Debian packages
# (as root, or through sudo) and the npm packages of package.json. Safe to run again.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
  g++ cmake ninja-build pkg-config
  libboost1.81-dev libboost-json1.81-dev libjpeg62-turbo-dev libicu-dev
  libpango1.0-dev libcairo2-dev fonts-dejavu-core
  libgtest-dev libbenchmark-dev libzbar-dev zlib1g-dev
  chromium xdg-utils
)
command -v node >/dev/null || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed' || missing+=("$p")
done
if ((${#missing[@]})); then
  echo "setup: installing ${missing[*]}"
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo="sudo"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
fi

# The browser tests need the node that package.json names (engines); an older one would fail every one
# of them later.
if ! node -e '
  const want = require("./package.json").engines.node.replace(/^>=/, "").split(".").map(Number);
  const have = process.versions.node.split(".").map(Number);
  for (let i = 0; i < want.length; ++i) if (have[i] !== want[i]) process.exit(have[i] > want[i] ? 0 : 1);
'; then
  echo "setup: node $(node --version) is too old: the browser tests need node $(node -p 'require("./package.json").engines.node')." >&2
  echo "setup: install a newer nodejs (or put it first on PATH) and run this again." >&2
  exit 1
fi

if [ ! -d node_modules/playwright-core ] || [ ! -d node_modules/humane-js ] || [ ! -d node_modules/axe-core ] || [ package-lock.json -nt node_modules/.package-lock.json ]; then
  npm ci --no-audit --no-fund --loglevel=error
fi
