#!/bin/sh
# Runs one test process in a private environment: its own HOME, XDG folders, TMPDIR and
# registry file, so no test touches the real home folder or sees another test's files.
# Extra leading arguments before "--" name an emulator (the 32-bit tests run under qemu).
set -u
emulator=""
while [ $# -gt 0 ] && [ "$1" != "--" ]; do
    emulator="$emulator $1"
    shift
done
[ $# -gt 0 ] && shift
root=$(mktemp -d "${VL_TEST_ROOT:-/tmp}/vltest.XXXXXX") || exit 1
# The folder goes however the test ends. The trap covers a normal end and the signals a shell can
# catch; ctest ends a test that runs out of time with SIGKILL on this script and everything it
# started, which no trap sees, so a watcher outside that process tree (its parent exits at once)
# waits on a pipe whose write end this script and the test hold, and removes the folder when the
# last of them is gone.
trap 'rm -rf "$root"' EXIT
trap 'exit 129' HUP
trap 'exit 130' INT
trap 'exit 143' TERM
mkfifo "$root/.alive" || exit 1
(
    (
        exec </dev/null >/dev/null 2>&1
        cat "$root/.alive"
        rm -rf "$root"
    ) &
)
exec 9>"$root/.alive"
mkdir -p "$root/home" "$root/data" "$root/config" "$root/cache" "$root/tmp" "$root/runtime"
chmod 700 "$root/runtime"
export HOME="$root/home"
export XDG_DATA_HOME="$root/data"
export XDG_CONFIG_HOME="$root/config"
export XDG_CACHE_HOME="$root/cache"
export XDG_RUNTIME_DIR="$root/runtime"
export TMPDIR="$root/tmp/"
export VORLA_REGISTRY="$root/registry.ini"
export QT_QPA_PLATFORM=offscreen
export LANG=C
export LC_ALL=C
# No test shows a window on a display it may find: the simulated scanner answers its settings
# interface by itself where no display is (tests that want its window name one themselves).
unset DISPLAY WAYLAND_DISPLAY
# The text-recognition engine's worker threads spin while they wait; on a machine shared by tests
# running in parallel that turns a second of recognition into minutes, so tests recognise on one thread.
export OMP_THREAD_LIMIT=1
# shellcheck disable=SC2086
$emulator "$@"
exit $?
