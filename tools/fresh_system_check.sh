#!/usr/bin/env bash
# Checks the Debian package on a fresh Debian 12 system, as a user meets it:
#
#   1. makes a minimal Debian 12 system root with debootstrap, from the package
#      mirror this machine's apt is configured with;
#   2. installs the package there with apt, as `apt install ./file.deb` does;
#   3. as an ordinary user, under Xvfb, starts what the wizard's menu entry
#      starts, in the home folder as a menu does, with no terminal: checks that
#      the wizard's window appears and that the work folder holds the gpasm
#      stand-in as MPASM.EXE, then steps through the wizard with the keyboard
#      and checks that Finish made IGNITION.ASM and IGNITION.HEX there;
#   4. for a user whose home folder is not writable, checks that the launcher
#      shows its error in a window and makes nothing;
#   5. purges the package and checks that none of its files is left; then
#      removes what apt installed only for it and compares the system, outside
#      the users' homes, with a copy of the fresh system that went through the
#      same install and removal of the dependencies alone: what their own
#      scripts leave (systemd's machine-id, say) is not the package's doing,
#      anything more is.
#
# Needs root (debootstrap, chroot, mounts) and a few minutes, so it is not
# part of ./test.sh. Usage:
#
#   sudo tools/fresh_system_check.sh build/release/flintara_2.0-1_amd64.deb
#
# Everything happens in a new folder under /var/tmp, removed at the end
# (KEEP_ROOT=1 keeps it); the log and a screenshot of the wizard (XWD) stay in
# the folder the script prints. Mounts live in a private mount namespace and
# vanish with the script.
set -euo pipefail

if [[ $# -ne 1 || ! -f $1 ]]; then
  echo "usage: $0 PACKAGE.deb" >&2
  exit 2
fi
if [[ $(id -u) -ne 0 ]]; then
  echo "$0 needs root (debootstrap, chroot and mounts)." >&2
  exit 2
fi
# The mounts below must never outlive the script.
if [[ -z ${FRESH_CHECK_IN_NAMESPACE:-} ]]; then
  FRESH_CHECK_IN_NAMESPACE=1 exec unshare --mount --propagation private -- "$0" "$@"
fi

deb=$(realpath -e -- "$1")
package=$(dpkg-deb -f "$deb" Package)
if ! command -v debootstrap >/dev/null; then
  echo "Installing debootstrap for this check."
  DEBIAN_FRONTEND=noninteractive apt-get install -y -qq debootstrap </dev/null >/dev/null
fi

state=$(mktemp -d /var/tmp/fresh-system-check.XXXXXX)
root=$state/root
twin=$state/dependencies-only
log=$state/log
display=:77
failures=0
# The process groups started in the background, each by its leader's pid.
pids=()
# Empty, or what replaces the subshell that runs a function in the background
# with the function's command (see in_background).
run=()

ok() { echo "ok: $*"; }
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}
in_system() {
  local system=$1
  shift
  "${run[@]}" chroot "$system" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin LANG=C.UTF-8 \
    DEBIAN_FRONTEND=noninteractive DISPLAY="$display" "$@"
}
in_root() { in_system "$root" "$@"; }
mount_into() {
  mount -t proc proc "$1/proc"
  mount --rbind /dev "$1/dev"
  mount -t tmpfs tmpfs "$1/tmp"
  chmod 1777 "$1/tmp"
}
unmount_from() { umount --recursive --lazy "$1/tmp" "$1/dev" "$1/proc" 2>/dev/null || true; }
# Copying or removing a system with /proc or /dev mounted in it would reach
# into the host's; both happen only when this holds.
nothing_mounted_in() { ! grep -qF " $1/" /proc/self/mounts; }
# A user's session: home folder, display and nothing else, as a menu gives.
as_user() {
  local user=$1
  shift
  "${run[@]}" chroot --userspec="$user:$user" "$root" env -i HOME="/home/$user" USER="$user" LANG=C.UTF-8 \
    PATH=/usr/local/bin:/usr/bin:/bin DISPLAY="$display" "$@"
}
# Runs one of the functions above in the background, in a session and process
# group of its own, and notes its pid in `pids`. bash runs a function in the
# background in a subshell, whose pid is not the program's: killing it would
# leave the program running. Here the function's command replaces the
# subshell, and setsid (the subshell leads no group, so it need not fork)
# makes that pid the group's, so that stop_group ends all the program started.
in_background() {
  (
    run=(exec setsid)
    "$@"
  ) &
  pids+=("$!")
}
# Whether a process is there and not yet a zombie.
running() {
  local stat
  stat=$(cat "/proc/$1/stat" 2>/dev/null) || return 1
  stat=${stat##*) }
  [[ ${stat%% *} != Z ]]
}
# Ends a group that in_background started: asked first, then killed with all
# that is left in it; its leader is collected.
stop_group() {
  local pid=$1 _
  kill -TERM -- "-$pid" 2>/dev/null || true
  for _ in $(seq 50); do
    running "$pid" || break
    sleep 0.1
  done
  kill -KILL -- "-$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
}
finish() {
  local pid
  for pid in "${pids[@]}"; do
    stop_group "$pid"
  done
  pids=()
  local system
  for system in "$root" "$twin"; do
    unmount_from "$system"
    if [[ ${KEEP_ROOT:-} == 1 ]]; then
      echo "The system root stays in $system."
    elif nothing_mounted_in "$system"; then
      rm -rf --one-file-system -- "$system"
    else
      echo "Something is still mounted below $system; it is not removed." >&2
    fi
  done
  echo "Log and screenshot: $state"
}
trap finish EXIT

# Debian 12 from the mirror (and with the suites) that this machine uses.
mirror=$(apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 == "bookworm" { print $1; exit }')
mirror=${mirror:-http://deb.debian.org/debian/}
echo "Making a minimal Debian 12 system from $mirror (a few minutes)."
debootstrap --variant=minbase bookworm "$root" "$mirror" >>"$log" 2>&1
apt-get indextargets --format '$(REPO_URI) $(RELEASE)' | awk '$2 ~ /^bookworm/' | sort -u |
  while read -r uri suite; do echo "deb $uri $suite main"; done >"$root/etc/apt/sources.list"
printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d" # start no services in the root
chmod +x "$root/usr/sbin/policy-rc.d"
mount_into "$root"

# What the check itself needs: a display, and tools to find windows, press
# keys and take a screenshot. Installed before anything is compared.
in_root apt-get update -qq >>"$log" 2>&1
in_root apt-get install -y -qq --no-install-recommends xvfb xdotool x11-apps </dev/null >>"$log" 2>&1
in_root useradd --create-home --shell /bin/sh tester
in_root useradd --create-home --shell /bin/sh locked
chown root:root "$root/home/locked"
chmod 755 "$root/home/locked"

# Everything outside the users' homes and the places that change anyway.
snapshot() {
  (cd "$1" && find . -xdev \( -path ./proc -o -path ./dev -o -path ./tmp -o -path ./run -o -path ./home \
    -o -path ./root -o -path ./var/log -o -path ./var/cache -o -path ./var/lib/apt -o -path ./var/lib/dpkg \
    -o -path ./var/tmp \) -prune -o -print | sort)
}
snapshot "$root" >"$state/before"
unmount_from "$root"
nothing_mounted_in "$root" || { echo "Cannot unmount what is mounted in $root." >&2; exit 1; }
cp -a -- "$root" "$twin"
mount_into "$root"
mount_into "$twin"

echo "Installing $(basename "$deb") with apt."
cp -- "$deb" "$root/tmp/package.deb"
if in_root apt-get install -y /tmp/package.deb </dev/null >"$state/install.log" 2>&1; then
  ok "apt installed $package: $(grep 'newly installed' "$state/install.log")"
else
  fail "apt could not install the package:"
  tail -20 "$state/install.log"
  exit 1
fi

# The wizard's menu entry is the one whose Russian name the user clicks.
entry=$(grep -l '^Name\[ru\]=Мастер программы зажигания$' "$root"/usr/share/applications/*.desktop || true)
command=$(sed -n 's/^Exec=//p' "$entry" 2>/dev/null || true)
[[ -n $command ]] && ok "menu entry ${entry#"$root"} starts: $command" || fail "no menu entry for the wizard"

in_background in_root Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp -ac >>"$log" 2>&1
sleep 2

# Started the way a menu starts it: in the home folder, without a terminal.
# Its process becomes Flintara, so windows are looked for by its pid.
in_background as_user tester sh -c 'cd && exec "$0"' "$command" </dev/null >"$state/wizard.out" 2>&1
if window=$(in_root timeout 30 xdotool search --sync --onlyvisible --pid "${pids[-1]}" \
  --name 'Мастер программы зажигания' 2>>"$log" | head -1) &&
  [[ -n $window ]]; then
  ok "the wizard's window appeared: $(in_root xdotool getwindowname "$window")"
  in_root sh -c "xwd -display $display -root" >"$state/wizard.xwd" 2>>"$log" || true
else
  fail "no wizard window within 30 s; its output:"
  cat "$state/wizard.out"
fi
work=$root/home/tester/Ignition
if [[ -x $work/MPASM.EXE ]] && cmp "$work/MPASM.EXE" "$root/usr/lib/$package/mpasm_adapter.sh"; then
  ok "the work folder /home/tester/Ignition holds the stand-in as MPASM.EXE ($(in_root stat -c '%U %A' /home/tester/Ignition/MPASM.EXE))"
else
  fail "no stand-in in /home/tester/Ignition: $(ls -la "$work" 2>&1)"
fi

# Next on each page (the focused button; Space presses it), Finish on the last.
if [[ -n ${window:-} ]]; then
  in_root xdotool windowfocus --sync "$window" 2>>"$log" || true
  for _ in 1 2 3 4 5 6 7 8; do
    in_root xdotool key space
    sleep 0.5
  done
  for _ in $(seq 30); do
    [[ -f $work/IGN_0001/IGNITION.HEX ]] && break
    sleep 1
  done
  if [[ -s $work/IGN_0001/IGNITION.ASM && -s $work/IGN_0001/IGNITION.HEX ]]; then
    ok "Finish made $(cd "$work/IGN_0001" && echo *) in /home/tester/Ignition/IGN_0001 (HEX: $(wc -l <"$work/IGN_0001/IGNITION.HEX") lines)"
  else
    fail "no IGNITION.HEX after Finish: $(ls -la "$work" "$work/IGN_0001" 2>&1); output: $(cat "$state/wizard.out")"
  fi
fi

# A home folder the user cannot write: a message window, nothing made.
in_background as_user locked sh -c 'cd && exec "$0"' "$command" </dev/null >"$state/locked.out" 2>&1
if box=$(in_root timeout 30 xdotool search --sync --onlyvisible --pid "${pids[-1]}" --name 'Ошибка' 2>>"$log" |
  head -1) && [[ -n $box ]]; then
  ok "unwritable home: the launcher showed the window \"$(in_root xdotool getwindowname "$box")\" and printed: $(tr '\n' ' ' <"$state/locked.out")"
else
  fail "unwritable home: no message window; output: $(cat "$state/locked.out")"
fi
[[ ! -e $root/home/locked/Ignition ]] && ok "unwritable home: nothing made" || fail "unwritable home: Ignition made"
# The wizard and the message window go before the package does; the display
# stays till the end.
for pid in "${pids[@]:1}"; do
  stop_group "$pid"
done
pids=("${pids[0]}")

echo "Purging $package."
in_root apt-get purge -y "$package" </dev/null >>"$log" 2>&1
left=0
while read -r path; do
  if [[ -e $root/$path || -L $root/$path ]]; then
    fail "left after purge: /$path"
    left=1
  fi
done < <(dpkg-deb --contents "$deb" | awk '$1 !~ /^d/ { sub(/^\.\//, "", $6); print $6 }')
for path in "$root/usr/lib/$package" "$root/usr/share/doc/$package" "$root/var/lib/dpkg/info/$package".*; do
  [[ -e $path ]] && { fail "left after purge: ${path#"$root"}"; left=1; }
done
in_root dpkg-query -W "$package" >/dev/null 2>&1 && { fail "dpkg still knows $package"; left=1; }
((left == 0)) && ok "none of the package's files is left, and dpkg no longer knows it"

echo "Removing what apt installed only for the package; the same for its dependencies alone in a twin system."
in_root apt-get autoremove --purge -y </dev/null >>"$log" 2>&1
snapshot "$root" >"$state/after-package"
cp -- "$deb" "$twin/tmp/package.deb"
in_system "$twin" apt-mark showmanual | sort >"$state/manual"
in_system "$twin" apt-get satisfy -y "$(dpkg-deb -f "$deb" Depends)" </dev/null >>"$log" 2>&1
# satisfy marks what it installed by hand; as dependencies of the package
# they count as automatic, and autoremove takes them away again.
mapfile -t added < <(in_system "$twin" apt-mark showmanual | sort | comm -13 "$state/manual" -)
((${#added[@]} == 0)) || in_system "$twin" apt-mark auto "${added[@]}" >>"$log"
in_system "$twin" apt-get autoremove --purge -y </dev/null >>"$log" 2>&1
snapshot "$twin" >"$state/after-dependencies"
installed() { in_system "$1" dpkg-query -W -f '${Package}\n' | sort; }
if ! diff <(installed "$twin") <(installed "$root") >"$state/difference"; then
  fail "the installed packages differ from the twin's:"
  sed 's/^/    /' "$state/difference"
elif diff "$state/after-dependencies" "$state/after-package" >"$state/difference"; then
  ok "outside the homes the system is as after installing and removing the dependencies alone ($(wc -l <"$state/after-package") paths compared)"
else
  fail "the package left more than its dependencies do:"
  sed 's/^/    /' "$state/difference" | head -40
fi
diff "$state/before" "$state/after-dependencies" | sed -n 's/^> /    /p' >"$state/left-by-dependencies" || true
echo "What the dependencies' own scripts leave on a fresh system (not the package's doing):"
cat "$state/left-by-dependencies"
echo "The work folder stays, as the user's own: $(cd "$work" && echo *)"

if ((failures == 0)); then
  echo "All checks passed."
else
  echo "$failures check(s) failed."
  exit 1
fi
