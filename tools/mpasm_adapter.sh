#!/usr/bin/env bash
# Stands in for Microchip's Windows assembler MPASM.EXE, using gputils' gpasm.
# Copied as MPASM.EXE into the folder where Flintara runs, it takes exactly the
# command line the wizard starts the assembler with:
#
#   MPASM.EXE /e- /l- /q+ .\IGN_nnnn\ignition
#
# and assembles IGN_nnnn/IGNITION.ASM (the name is matched whatever the case of
# its ASCII letters) into IGNITION.HEX and IGNITION.COD in the same folder. The
# processor comes from the source's LIST line, as with the Windows assembler.
#
# gpasm differs in ways this script evens out: it writes lower-case extensions
# (.hex, .cod), so the outputs are renamed; it always writes a listing, which
# /l- asks not to keep, so it is removed (gpasm writes no error file, as /e-
# asks). Its quiet switch would also hide the error messages, so gpasm is not
# run quietly: errors and warnings go to whoever started it (Flintara keeps
# them in IGNITION.LOG in the project folder), while its informational
# messages (bank reminders) stay hidden as /q+ asks.
#
# It takes nothing else: the path must be one Windows-style path (names
# joined by backslashes, no control characters or other characters Windows
# forbids in names), and outputs are only ever written over regular files.
#
# Flintara also hands it the project folder itself, open, as the descriptor
# that IGN_FOLDER_FD names. The source is then looked for in that very folder,
# whatever its name has come to mean since (a link put in its place, say), and
# the path's folder part only names it in messages. Without IGN_FOLDER_FD (run
# by hand) the folder is found by the path.
#
# gpasm carries on when a write fails (a full disk) and still ends with 0: an
# image that is empty or does not end with the end-of-file record is removed,
# never passed on as IGNITION.HEX.
set -uo pipefail
# Names are matched and upper-cased in ASCII alone, the same in every locale:
# in Turkish i and I are no pair, and a Cyrillic name keeps its letters as they
# are. gpasm, too, then runs the same in every locale.
export LC_ALL=C

program=$(basename "$0")

fail() {
  echo "$program: $1" >&2
  exit "${2:-1}"
}

usage="usage: $program /e- /l- /q+ .\\FOLDER\\name"
[[ $# -eq 4 && $1 == /e- && $2 == /l- && $3 == /q+ ]] || fail "$usage" 2
name='[^\\/:*?"<>|[:cntrl:]]+'
[[ $4 =~ ^(\.?\\)?($name\\)*$name$ ]] || fail "not one Windows-style path: $usage" 2
command -v gpasm >/dev/null || fail "gpasm not found; install gputils (apt-get install gputils)" 127

# Sets `entry` to the entry of a folder whose name equals the given one,
# ignoring case; an exact match wins. File names are case-sensitive here,
# unlike on Windows, so of other spellings there must be only one: picking one
# would be a guess.
find_entry() {
  local folder=$1 name=$2 candidate listed
  local -a spellings=()
  entry=$folder/$name
  [[ -e $entry || -L $entry ]] && return 0
  shopt -s nocasematch
  for candidate in "$folder"/* "$folder"/.[!.]*; do
    [[ ${candidate##*/} == "$name" ]] && spellings+=("$candidate")
  done
  shopt -u nocasematch
  ((${#spellings[@]} == 0)) && fail "no source file $argument (looked for $given)"
  entry=${spellings[0]}
  ((${#spellings[@]} == 1)) && return 0
  listed=$(printf '%s, ' "${spellings[@]:0:${#spellings[@]}-1}")
  fail "${listed%, } and ${spellings[-1]} spell $name alike; rename all but one of them"
}

# .\IGN_0001\ignition -> ./IGN_0001/ignition, then each part found whatever its
# case. The extension may be left out, as the wizard does; it is .asm then.
argument=$4
given=${4//\\//}
shopt -s nocasematch
[[ $given == *.asm ]] || given+=.asm
shopt -u nocasematch
if [[ -n ${IGN_FOLDER_FD-} ]]; then
  held=/proc/self/fd/$IGN_FOLDER_FD
  [[ $IGN_FOLDER_FD =~ ^[0-9]+$ && -d $held ]] ||
    fail "IGN_FOLDER_FD=$IGN_FOLDER_FD names no open folder"
  folder=$(dirname "$given")
  cd "$held" || fail "cannot enter $folder"
  exec {IGN_FOLDER_FD}<&-
  find_entry . "${given##*/}"
  path=$entry
  [[ -f $path ]] || fail "no source file $4 (looked for $given)"
else
  [[ $given == /* ]] && path=/ || path=.
  IFS=/ read -r -a parts <<<"$given"
  for part in "${parts[@]}"; do
    [[ -z $part || $part == . ]] && continue
    find_entry "$path" "$part"
    path=$entry
  done
  [[ -f $path ]] || fail "no source file $4 (looked for $given)"
  folder=$(dirname "$path")
  cd "$folder" || fail "cannot enter $folder"
fi
source=$(basename "$path")
stem=${source%.*}
stem=${stem^^}

# A name it writes or removes (gpasm's own lower-case ones and its listing
# too) taken by a folder, a link or anything else but a regular file is left
# alone: the output would otherwise land inside or behind it, or gpasm fail
# over it with the blame on the source.
for output in "$stem.HEX" "$stem.COD" "$stem.hex" "$stem.cod" "$stem.lst"; do
  [[ -L $output || ( -e $output && ! -f $output ) ]] &&
    fail "$folder/$output exists and is not a regular file; remove it first"
done
rm -f -- "$stem.hex" "$stem.HEX" "$stem.cod" "$stem.COD" "$stem.lst"
gpasm -w 1 -o "$stem.hex" -- "$source"
status=$?
rm -f -- "$stem.lst"
# The last line of a file, without its CR.
last_line() {
  local line last=
  while IFS= read -r line || [[ -n $line ]]; do
    last=$line
  done <"$1"
  printf '%s' "${last%$'\r'}"
}
if [[ -f $stem.hex ]] && { [[ ! -s $stem.hex ]] || [[ $(last_line "$stem.hex") != :00000001FF ]]; }; then
  rm -f -- "$stem.hex" "$stem.cod"
  fail "gpasm left $folder/$stem.HEX unfinished (is the disk full?); it is removed"
fi
# The image comes last, so that whoever waits for IGNITION.HEX finds the
# debugger file already under its final name. -T: never into a folder.
[[ -f $stem.cod ]] && mv -fT -- "$stem.cod" "$stem.COD"
[[ -f $stem.hex ]] && mv -fT -- "$stem.hex" "$stem.HEX"
((status == 0)) || fail "assembling $folder/$source failed" "$status"
exit 0
