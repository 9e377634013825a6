#!/usr/bin/env bash
# Renders every window of the programs offscreen into PNG files:
# tools/render_windows.sh [output folder, default docs/screenshots]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/tools/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DIGN_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" --target render_windows -j"$(nproc)" >/dev/null
"$root/build/release/tools/render/render_windows" "${1:-$root/docs/screenshots}"
