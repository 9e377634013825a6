#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the wizard (or the
# program named first: Quorrel, IgnitionBench) in the
# current directory, where it creates its IGN_nnnn project folders; an
# MPASM.EXE stand-in that runs gpasm is put there unless one is already there.
# run.sh Flintara IGN_0003 starts the wizard with that earlier project loaded.
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
"$root/tools/deps.sh"
cmake -S "$root" -B "$root/build/release" -DCMAKE_BUILD_TYPE=Release -DIGN_BUILD_TESTS=OFF >/dev/null
cmake --build "$root/build/release" -j"$(nproc)" >/dev/null
program=${1:-Flintara}
# The bench's report needs no display; every window does.
if [[ "$program" == IgnitionBench && "${2:-}" == --report ]]; then
  exec "$root/build/release/bench/app/IgnitionBench" "${@:2}"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" ]]; then
  echo "No display: set DISPLAY (or WAYLAND_DISPLAY) to start $program; it was built in $root/build/release." >&2
  exit 1
fi
case "$program" in
  Flintara)
    # Flintara runs MPASM.EXE from the folder it starts in; without the Windows
    # assembler there, the gpasm stand-in takes its place.
    if [[ ! -e MPASM.EXE ]]; then
      cp "$root/tools/mpasm_adapter.sh" MPASM.EXE
      chmod +x MPASM.EXE
      echo "Put the gpasm stand-in for MPASM.EXE into $PWD." >&2
    fi
    exec "$root/build/release/wizard/app/Flintara" "${@:2}" ;;
  Quorrel) exec "$root/build/release/calculator/app/Quorrel" ;;
  *) echo "Unknown program $program (Flintara or Quorrel)." >&2; exit 2 ;;
esac
