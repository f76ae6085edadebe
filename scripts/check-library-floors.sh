#!/usr/bin/env bash
# The library's floors: no source includes a file of a floor above its own. Reads both include
# forms; an include names a floor by its first folder (`diagnosis/dgn_link.h`), anything else
# (the standard library, Qt, the exported headers `vq4/`, a file beside it) is no floor.
# The graph package and the tools stand on the core and the plot widget, under the forms.
# Given a build folder too, the same holds at link level: no object of the library or the graph
# package uses a symbol that only a floor above its own defines (a declaration written by hand
# needs no include).
# Usage: check-library-floors.sh <source root> (the folder holding vq4_dll/) [<build folder>]
# Prints each include or symbol that reaches up and exits 1 when there is one.
set -uo pipefail
root=${1:?source root}
build=${2:-}

# Floor of each folder, lowest first; folders on one floor may include each other.
declare -A floor=(
    [foundation]=0 [platform]=0
    [status]=1
    [authority]=2
    [contour]=3
    [link]=4
    [config]=5 [diagnosis]=5
    [cfgmanager]=6 [measure]=6 [game]=6
    [plot]=7 [vq4graph]=7 [tools]=7
    [dialogs]=8
    [exports]=9
)

# The floor of a source file by its path under the root; empty for none.
floor_of_file() {
    local rel=${1#"$root"/}
    case $rel in
        vq4_dll/*)
            rel=${rel#vq4_dll/}
            echo "${floor[${rel%%/*}]:-}"
            ;;
        plot/* | vq4graph/* | tools/*) echo "${floor[${rel%%/*}]}" ;;
    esac
}

violations=0
files=0
while IFS= read -r -d '' file; do
    own=$(floor_of_file "$file")
    [[ -n $own ]] || continue
    files=$((files + 1))
    while IFS=: read -r line target; do
        top=${target%%/*}
        [[ $top != "$target" ]] || continue
        to=${floor[$top]:-}
        [[ -n $to ]] || continue
        if ((to > own)); then
            echo "${file#"$root"/}:$line includes $target, a floor above its own"
            violations=$((violations + 1))
        fi
    done < <(awk 'match($0, /^[ \t]*#[ \t]*include[ \t]*[<"][^">]+[">]/) {
                      t = substr($0, RSTART, RLENGTH); sub(/^[^<"]*[<"]/, "", t);
                      sub(/[">]$/, "", t); print FNR ":" t }' "$file")
done < <(find "$root/vq4_dll" "$root/plot" "$root/vq4graph" "$root/tools" \
    \( -name '*.cpp' -o -name '*.h' \) -print0 2>/dev/null)

# Link level: the objects of the sources that still exist, by floor; one line per symbol
# ("<floor> <object> D|U <symbol>", D for a strong definition: inline functions and templates
# are defined everywhere), judged in one pass.
objects=0
if [[ -n $build ]]; then
    table=$(mktemp)
    trap 'rm -f "$table"' EXIT
    while IFS= read -r -d '' obj; do
        case $obj in
            */vq4_core_obj.dir/* | */vq4_gui_obj.dir/*)
                rel=${obj#*_obj.dir/}
                src=$root/vq4_dll/${rel%.o}
                ;;
            */TVQ4Graph_package.dir/*)
                rel=vq4graph/${obj#*TVQ4Graph_package.dir/}
                src=$root/${rel%.o}
                ;;
            *) continue ;;
        esac
        [[ -f $src ]] || continue  # left behind by a source that is gone
        to=${floor[${rel%%/*}]:-}
        [[ -n $to ]] || continue
        objects=$((objects + 1))
        nm -P -g "$obj" 2>/dev/null |
            awk -v f="$to" -v o="${obj#"$build"/}" -v n="${rel%%/*}" '
                $2 == "U" {print f, o, "U", $1, n; next}
                $2 ~ /^[TDBR]$/ {print f, o, "D", $1, n}' >>"$table"
    done < <(find "$build" \( -path '*/vq4_core_obj.dir/*' -o -path '*/vq4_gui_obj.dir/*' \
        -o -path '*/TVQ4Graph_package.dir/*' \) -name '*.o' -print0 2>/dev/null)
    found=$(awk '
        $3 == "D" { if (!($4 in low) || $1 < low[$4]) { low[$4] = $1; name[$4] = $5 } next }
        { use[++n] = $0 }
        END {
            for (i = 1; i <= n; ++i) {
                split(use[i], u, " ")
                if ((u[4] in low) && low[u[4]] > u[1])
                    print u[2] ": uses " u[4] ", defined on the floor of " name[u[4]] "/, a floor above its own"
            }
        }' "$table" | c++filt)
    if [[ -n $found ]]; then
        echo "$found"
        violations=$((violations + $(wc -l <<<"$found")))
    fi
fi

if ((violations > 0)); then
    echo "check-library-floors: $violations includes or symbols reach a floor above their own"
    exit 1
fi
if [[ -n $build ]]; then
    echo "check-library-floors: $files files and $objects objects, nothing reaches a floor above its own"
else
    echo "check-library-floors: $files files, no include reaches a floor above its own"
fi
