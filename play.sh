#!/usr/bin/env bash
# Sets up what is missing, builds the game and starts it. Extra arguments go
# to the game (for example --windowed).
set -euo pipefail
cd "$(dirname "$0")"
bash tools/install-deps.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build -j"$(nproc)" --target kwazzors-tumbly music
cd build
exec ./kwazzors-tumbly "$@"
