#!/usr/bin/env bash
# What the compiler read in a build, a line per file: "S <source>" and then "D <file it read>"
# for each file that source read, every path real and relative to the given folder. From ninja's
# dependency log, or from the compiler's .d files in a build without one. Shared by the structure
# checks that judge what a source really read rather than what its text seems to include.
# Usage: scripts/compiler-reads.sh <build dir> <folder the paths are relative to>
set -euo pipefail
build=$(cd "${1:?build dir}" && pwd -P)
relative_to=${2:?folder the paths are relative to}
raw=$(mktemp)
trap 'rm -f "$raw"' EXIT
if [[ -f $build/.ninja_deps ]]; then
    # "<object>: #deps ..." and then one read file a line, indented; the source comes first.
    ninja -C "$build" -t deps 2>/dev/null |
        awk '/^[^ \t].*: #deps/ { first = 1; next } NF == 1 { print (first ? "S " : "D ") $1; first = 0 }'
else
    # Make rules of the compiler's -MD: "<object>: <source> <read> ...", lines joined by "\".
    find "$build" -name '*.d' -type f -print0 | xargs -0r cat |
        awk '{ line = line $0; if (sub(/\\$/, " ", line)) next
               sub(/^[^:]*:/, "", line); n = split(line, w, " ")
               for (i = 1; i <= n; i++) print (i == 1 ? "S " : "D ") w[i]
               line = "" }'
fi >"$raw"
# Relative paths are the build folder's; each by its real path relative to the given folder.
cut -c3- "$raw" | (cd "$build" && tr '\n' '\0' | xargs -0r realpath -m --) |
    (cd "$relative_to" && tr '\n' '\0' | xargs -0r realpath -m --relative-to=. --) |
    paste -d' ' <(cut -c1 "$raw") -
