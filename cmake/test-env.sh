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
# The text-recognition engine's worker threads spin while they wait; on a machine shared by tests
# running in parallel that turns a second of recognition into minutes, so tests recognise on one thread.
export OMP_THREAD_LIMIT=1
# shellcheck disable=SC2086
$emulator "$@"
status=$?
rm -rf "$root"
exit $status
