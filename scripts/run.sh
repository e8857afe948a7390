#!/usr/bin/env bash
# Installs what is missing, builds Lentevisor and starts it on the current display.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build
if [ -x build/src/app/lentevisor ]; then
  exec build/src/app/lentevisor "$@"
else
  exec build/src/cli/lentevisor-cli --help
fi
