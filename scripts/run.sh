#!/usr/bin/env bash
# Sets the machine up, builds and runs the server. Arguments go to the server (e.g. /port=9090).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
scripts/build.sh build -DCMAKE_BUILD_TYPE=RelWithDebInfo
exec build/tessaly "$@"
