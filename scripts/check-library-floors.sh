#!/usr/bin/env bash
# The library's floors: no source includes a file of a floor above its own. Reads both include
# forms; an include names a floor by its first folder (`diagnosis/dgn_link.h`), anything else
# (the standard library, Qt, the exported headers `vq4/`, a file beside it) is no floor.
# The graph package and the tools stand on the core and the plot widget, under the forms.
# Every source file is read, whatever its name ends in (.inl, .inc, .hpp ...); an include names
# the floor of the file it reaches once links are followed; an include the check cannot read
# (through a macro) is refused.
# Given a build folder too, the same holds at link level: no object of the library or the graph
# package uses a symbol that only a floor above its own defines (a declaration written by hand
# needs no include); and for what the compiler read (ninja's dependency log, or the .d files of a
# build without it): no source read a file of a floor above its own, however it got there.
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

# The floor of the file an include names: by the folder it names, or, where that path is a link,
# by the file the link reaches; empty for none.
floor_of_target() {
    local target=$1 top=${1%%/*} real
    [[ $top != "$target" ]] || return 0
    for real in "$root/vq4_dll/$target" "$root/$target"; do
        for link in "${links[@]}"; do
            if [[ $real == "$link" || $real == "$link"/* ]]; then
                floor_of_file "$(realpath -m -- "$real")"
                return 0
            fi
        done
    done
    echo "${floor[$top]:-}"
}

violations=0
files=0
root=$(cd "$root" && pwd -P)
# The links among the sources, files or folders.
mapfile -d '' links < <(find "$root/vq4_dll" "$root/plot" "$root/vq4graph" "$root/tools" -type l -print0 2>/dev/null)
while IFS= read -r -d '' file; do
    own=$(floor_of_file "$file")
    [[ -n $own ]] || continue
    files=$((files + 1))
    while IFS=: read -r line target; do
        if [[ $target == "?"* ]]; then
            echo "${file#"$root"/}:$line includes ${target#?}, an include the check cannot follow"
            violations=$((violations + 1))
            continue
        fi
        to=$(floor_of_target "$target")
        [[ -n $to ]] || continue
        if ((to > own)); then
            echo "${file#"$root"/}:$line includes $target, a floor above its own"
            violations=$((violations + 1))
        fi
    done < <(awk '/^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)/ {
                      t = $0; sub(/^[ \t]*#[ \t]*(include_next|include|import)[ \t]*/, "", t)
                      if (t !~ /^[<"][^">]+[">]/) { print FNR ":?" t; next }
                      t = substr(t, 2); sub(/[">].*$/, "", t); print FNR ":" t }' "$file")
done < <(find -L "$root/vq4_dll" "$root/plot" "$root/vq4graph" "$root/tools" -type f \
    -regextype posix-extended -regex '.*\.(h|hh|hpp|hxx|cpp|cc|cxx|c|inc|inl|ipp|tcc)' \
    -print0 2>/dev/null)

# Link level: the objects of the sources that still exist, by floor; one line per symbol
# ("<floor> <object> D|U <symbol>", D for a strong definition: inline functions and templates
# are defined everywhere), judged in one pass.
objects=0
if [[ -n $build ]]; then
    table=$(mktemp)
    trap 'rm -f "$table"' EXIT
    while IFS= read -r -d '' obj; do
        case $obj in
            */vq4_core_obj.dir/* | */vq4_gui_obj.dir/* | */vq4_file_writer_obj.dir/*)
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
        -o -path '*/vq4_file_writer_obj.dir/*' -o -path '*/TVQ4Graph_package.dir/*' \) \
        -name '*.o' -print0 2>/dev/null)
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

    # What the compiler read: "S <source>" and then "D <file it read>" a line, each by its real
    # path under the root; a source with a floor that read a file of a higher one.
    floors=$(for k in "${!floor[@]}"; do printf '%s=%s ' "$k" "${floor[$k]}"; done)
    read=$("$(dirname "$0")/compiler-reads.sh" "$build" "$root" |
        awk -v floors="$floors" '
            BEGIN { n = split(floors, w, " "); for (i = 1; i <= n; i++) { split(w[i], kv, "="); f[kv[1]] = kv[2] } }
            function floor_of(p,    s) {
                split(p, s, "/")
                if (s[1] == "vq4_dll") return (s[2] in f) ? f[s[2]] : ""
                if (s[1] == "plot" || s[1] == "vq4graph" || s[1] == "tools") return f[s[1]]
                return ""
            }
            $1 == "S" { source = $2; own = floor_of($2); if (own != "") sources++; next }
            own != "" && (to = floor_of($2)) != "" && to + 0 > own + 0 {
                print source " reads " $2 ", a floor above its own"
            }
            END { print "#" sources + 0 }')
    reads=$(sed -n 's/^#//p' <<<"$read")
    read=$(grep -v '^#' <<<"$read" | sort -u || true)
    if [[ -n $read ]]; then
        echo "$read"
        violations=$((violations + $(wc -l <<<"$read")))
    fi
fi

if ((violations > 0)); then
    echo "check-library-floors: $violations includes or symbols reach a floor above their own"
    exit 1
fi
if [[ -n $build ]]; then
    echo "check-library-floors: $files files and $objects objects, nothing reaches a floor above its own;" \
        "$reads sources read as the compiler read them"
else
    echo "check-library-floors: $files files, no include reaches a floor above its own"
fi
