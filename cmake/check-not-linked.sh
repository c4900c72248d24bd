#!/bin/sh
# Fails when a program loads, with its start, a library whose file name begins with one of the given
# names: libraries that only one command needs are loaded when that command first runs.
#   check-not-linked.sh <program> <library name>...
set -u
program=$1
shift
# The dynamic loader lists what the program loads before it runs, and ends there.
loaded=$(LD_TRACE_LOADED_OBJECTS=1 "$program" | awk '{print $1}')
if [ -z "$loaded" ]; then
    echo "check-not-linked.sh: cannot list the libraries of $program" >&2
    exit 2
fi
status=0
for name in "$@"; do
    if printf '%s\n' "$loaded" | grep -q "^$name"; then
        echo "$program loads $name with its start" >&2
        status=1
    fi
done
exit $status
