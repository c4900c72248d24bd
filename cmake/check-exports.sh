#!/bin/sh
# Checks that a shared library exports exactly the expected functions.
#   check-exports.sh <nm> <library> --names <symbol>...
#   check-exports.sh <nm> <library> --declared <header> <grep regex>
# With --declared the expected names are the last words of the header's matches; a header with no
# match fails, so a renamed macro cannot turn the check into an empty comparison.
set -u
nm=$1
library=$2
mode=$3
shift 3
case "$mode" in
--names) expected=$(printf '%s\n' "$@" | sort) ;;
--declared) expected=$(grep -o "$2" "$1" | sed 's/.* //' | sort) ;;
*)
    echo "check-exports.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
# The linker's own markers of the data segment are not part of any interface.
exported=$("$nm" -D --defined-only "$library" | awk '{print $3}' | grep -vx -e __bss_start -e _edata -e _end | sort)
if [ -z "$expected" ] || [ "$exported" != "$expected" ]; then
    echo "exported:" >&2
    echo "$exported" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    exit 1
fi
