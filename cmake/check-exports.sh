#!/bin/sh
# Checks that a shared library exports exactly the expected functions.
#   check-exports.sh <nm> <library> --names <symbol>...
#   check-exports.sh <nm> <library> --declared <header> <grep regex> [<symbol>...]
# With --declared the expected names are the last words of the header's matches, and the symbols
# named after the regex beside them; a header with no match fails, so a renamed macro cannot turn the
# check into an empty comparison.
set -u
nm=$1
library=$2
mode=$3
shift 3
case "$mode" in
--names) expected=$(printf '%s\n' "$@" | sort) ;;
--declared)
    declared=$(grep -o "$2" "$1" | sed 's/.* //')
    shift 2
    # No declared match leaves nothing expected, which fails below.
    expected=""
    [ -z "$declared" ] || expected=$(printf '%s\n' "$declared" "$@" | sort)
    ;;
*)
    echo "check-exports.sh: unknown mode $mode" >&2
    exit 2
    ;;
esac
# The linker's own markers of the data segment are not part of any interface, nor are the markers the
# address sanitizer adds beside each exported variable (__odr_asan.<name>).
exported=$("$nm" -D --defined-only "$library" | awk '{print $3}' |
    grep -vx -e __bss_start -e _edata -e _end -e '__odr_asan\..*' | sort)
if [ -z "$expected" ] || [ "$exported" != "$expected" ]; then
    echo "exported:" >&2
    echo "$exported" >&2
    echo "expected:" >&2
    echo "$expected" >&2
    exit 1
fi
