#!/usr/bin/env bash
# Installs what is missing, builds the programs and starts the wizard (or the
# program named first, one of programs.list) in the current directory, where
# it creates its IGN_nnnn project folders; an MPASM.EXE stand-in that runs
# gpasm is put there unless one is already there.
# run.sh Flintara IGN_0003 starts the wizard with that earlier project loaded.
# With IGN_BUILT_TREE set to a build tree, nothing is installed or built and
# the programs of that tree are started (the tests do that).
set -euo pipefail
root=$(cd "$(dirname "$0")" && pwd)
program=${1:-Flintara}

names=()
folder=
while read -r name dir; do
  [[ -z "$name" || "$name" == \#* ]] && continue
  names+=("$name")
  [[ "$name" == "$program" ]] && folder=$dir
done <"$root/programs.list"
if [[ -z "$folder" ]]; then
  echo "Unknown program $program (one of: ${names[*]})." >&2
  exit 2
fi

tree=${IGN_BUILT_TREE:-$root/build/release}
if [[ -z "${IGN_BUILT_TREE:-}" ]]; then
  "$root/tools/deps.sh"
  cmake -S "$root" -B "$tree" -DCMAKE_BUILD_TYPE=Release -DIGN_BUILD_TESTS=OFF >/dev/null
  cmake --build "$tree" -j"$(nproc)" >/dev/null
fi
executable="$tree/$folder/$program"

# The bench's report and its usage need no display; every window does (Qt's
# offscreen platform counts as one).
if [[ "$program" == IgnitionBench && ( "${2:-}" == --report || "${2:-}" == --help ) ]]; then
  exec "$executable" "${@:2}"
fi
if [[ -z "${DISPLAY:-}" && -z "${WAYLAND_DISPLAY:-}" && -z "${QT_QPA_PLATFORM:-}" ]]; then
  echo "No display: set DISPLAY (or WAYLAND_DISPLAY) to start $program; it was built in $tree." >&2
  exit 1
fi
# Flintara runs MPASM.EXE from the folder it starts in; without the Windows
# assembler there, the gpasm stand-in takes its place.
if [[ "$program" == Flintara && ! -e MPASM.EXE ]]; then
  cp "$root/tools/mpasm_adapter.sh" MPASM.EXE
  chmod +x MPASM.EXE
  echo "Put the gpasm stand-in for MPASM.EXE into $PWD." >&2
fi
exec "$executable" "${@:2}"
