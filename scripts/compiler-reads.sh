#!/usr/bin/env bash
# What the compiler read in a build, a line per file: "S <source>" and then "D <file it read>"
# for each file that source read, every path real and relative to the given folder. From ninja's
# dependency log, or from the compiler's .d files in a build without one. Shared by the structure
# checks that judge what a source really read rather than what its text seems to include.
# A build names the same headers hundreds of thousands of times: each path is made real once, in
# one realpath for all, and the lines are joined back in one awk (a process costs far more than
# the lookup on a loaded machine).
# Usage: scripts/compiler-reads.sh <build dir> <folder the paths are relative to>
set -euo pipefail
# Relative paths are the build folder's: the script works there.
from=$PWD
cd -P "${2:?folder the paths are relative to}"
relative_to=$PWD
cd "$from"
cd -P "${1:?build dir}"
build=$PWD
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each line to the raw list, each path once to the list of paths to make real.
emit='function emit(kind, p) { print kind " " p >raw; if (!(p in seen)) { seen[p] = 1; print p >paths } }'
if [[ -f $build/.ninja_deps ]]; then
    # "<object>: #deps ..." and then one read file a line, indented; the source comes first.
    ninja -C "$build" -t deps 2>/dev/null |
        awk -v raw="$work/raw" -v paths="$work/paths" "$emit"'
            /^[^ \t].*: #deps/ { first = 1; next } NF == 1 { emit(first ? "S" : "D", $1); first = 0 }'
else
    # Make rules of the compiler's -MD: "<object>: <source> <read> ...", lines joined by "\".
    find "$build" -name '*.d' -type f -exec cat {} + |
        awk -v raw="$work/raw" -v paths="$work/paths" "$emit"'
            { line = line $0; if (sub(/\\$/, " ", line)) next
              sub(/^[^:]*:/, "", line); n = split(line, w, " ")
              for (i = 1; i <= n; i++) emit(i == 1 ? "S" : "D", w[i])
              line = "" }'
fi
: >>"$work/raw"
: >>"$work/paths"
# Each by its real path relative to the given folder.
xargs -r -d '\n' realpath -m --relative-to="$relative_to" -- <"$work/paths" >"$work/real"
awk -v paths="$work/paths" -v real="$work/real" '
    BEGIN { while ((getline p < paths) > 0 && (getline r < real) > 0) to[p] = r }
    { print substr($0, 1, 1), to[substr($0, 3)] }' "$work/raw"
