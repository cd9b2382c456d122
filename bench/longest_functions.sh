#!/bin/sh
# The longest functions of the program's sources (src/), in lines from the first line of
# the definition to its closing brace, as ctags (universal-ctags) finds them; a lambda
# shows as __anon.
#   bench/longest_functions.sh [COUNT]     (default 15)
cd "$(dirname "$0")/.." || exit 1
ctags -R --languages=C++ --kinds-C++=f --fields=+ne -x --_xformat="%N	%F	%n	%e" src |
    awk -F'\t' '$4 != "" { print $4 - $3 + 1 "\t" $1 "\t" $2 ":" $3 }' | sort -rn | head -n "${1:-15}"
