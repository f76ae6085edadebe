#!/usr/bin/env bash
# Checks the layers of the operator program where the linker joins them, which no include shows
# (a declaration of one's own reaches any function of the program): for each part, the symbols
# its object files define against those they use. The ground floor (the panel layer ui, the plot
# and the library facade) uses nothing of another part; the frame (app/) only the ground floor;
# a page (pages/<page>/) the frame and the ground floor, never another page; the composition
# root (the files at the top of hmi/) every page; main everything. Only strong definitions
# count: an inline function or a template is defined again by every object that uses it.
# The panel layer's table of callbacks by name is a way around the linker (a page could run
# another page's handler by its name): no page registers, looks up or binds a handler by name; the
# frame binds its panels by name, the composition root registers the pages' handlers.
#   scripts/check-program-links.sh [build dir]      (default build/test)
# Exit status: 0 clean, 1 a part uses a symbol of one above it or of another page, 2 no objects.
set -euo pipefail
export LC_ALL=C
cd "$(dirname "$0")/.."
BUILD=${1:-build/test}

# The target folders of the build, each with the part its objects belong to ("program": by the
# object's folder under it).
targets=(
    "hmi/ui/CMakeFiles/vq4_hmi_ui.dir ui"
    "plot/CMakeFiles/vq4_plot.dir plot"
    "hmi/CMakeFiles/vq4_hmi_lib.dir program"
    "hmi/CMakeFiles/vq4_hmi.dir main"
)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# Each object, its path in its target's folder and its part, one object a line.
for t in "${targets[@]}"; do
    dir=$BUILD/${t% *}
    kind=${t#* }
    [[ -d $dir ]] || continue
    # moc's generated code is checked where its class is written.
    while IFS= read -r o; do
        rel=${o#"$dir"/}
        part=$kind
        if [[ $kind == program ]]; then
            case $rel in
                library/*) part=library ;;
                app/*) part=app ;;
                pages/*/*)
                    part=${rel#pages/}
                    part="page:${part%%/*}"
                    ;;
                */*) part="" ;;
                *) part=root ;;
            esac
        fi
        if [[ -z $part ]]; then
            echo "$rel: no layer for this folder" >>"$work/stray"
        else
            echo "$o $rel $part" >>"$work/objects"
        fi
    done < <(find "$dir" -name '*.o' -not -path '*_autogen/*' | sort)
done
touch "$work/objects" "$work/stray"
nobjs=$(($(grep -c . "$work/objects" || true) + $(grep -c . "$work/stray" || true)))
if ((nobjs == 0)); then
    echo "check-program-links: no object files of the operator program under $BUILD" >&2
    exit 2
fi
# part, object, symbol type, symbol: the external symbols of every object (one nm for all of
# them: it is slow to start).
if [[ -s $work/objects ]]; then
    cut -d' ' -f1 "$work/objects" | xargs nm -P -g -A |
        awk -v objects="$work/objects" '
            BEGIN {
                while ((getline line < objects) > 0) {
                    split(line, w, " ")
                    rel[w[1]] = w[2]
                    part[w[1]] = w[3]
                }
            }
            { o = $1; sub(/:$/, "", o); print part[o] "\t" rel[o] "\t" $3 "\t" $2 }'
fi >"$work/symbols"

awk -F '\t' -v report="$work/uses" -v parts="$work/parts" '
    function rank(p) {
        if (p == "ui" || p == "plot" || p == "library") return 0
        if (p == "app") return 1
        if (p ~ /^page:/) return 2
        if (p == "root") return 3
        return 4
    }
    function name(p) {
        if (p ~ /^page:/) return "page " substr(p, 6)
        if (p == "root") return "the composition root"
        return p
    }
    # Strong definitions: an inline function, a template or a vtable is weak and defined in
    # every object that uses it.
    $3 ~ /^[TDBRGSC]$/ && !($4 in owner) { owner[$4] = $1; where[$4] = $2 }
    $3 == "U" { n++; user[n] = $1; obj[n] = $2; sym[n] = $4 }
    # A plain function name, mangled: "_Z", its length, the name.
    $3 == "U" && $1 ~ /^page:/ && match($4, /^_Z[0-9]+/) {
        f = substr($4, RLENGTH + 1, substr($4, 3, RLENGTH - 2) + 0)
        if (f ~ /^(uiFindCallback|uiRegisterCallbacks?|ui[A-Za-z]*ByName)$/)
            print name($1) " (" $2 ") uses " $4 ": a handler by its name, which only the frame" \
                " and the composition root bind" > report
    }
    { seen[$1] = 1 }
    END {
        for (p in seen) print p > parts
        for (i = 1; i <= n; i++) {
            s = sym[i]
            if (!(s in owner)) continue
            u = user[i]; o = owner[s]
            if (u == o || rank(u) > rank(o)) continue
            print name(u) " (" obj[i] ") uses " s " of " name(o) " (" where[s] ")" > report
        }
    }
' "$work/symbols"
touch "$work/uses" "$work/parts"

nparts=$(grep -c . "$work/parts" || true)
if [[ -s $work/uses || -s $work/stray ]]; then
    # c++filt reads the mangled names among the words.
    sort -u "$work/uses" | c++filt | sed 's/^/layer violation: /' >&2
    sed 's/^/layer violation: /' "$work/stray" >&2
    echo "check-program-links: $nobjs object files," \
        "$(($(sort -u "$work/uses" | grep -c . || true) + $(grep -c . "$work/stray" || true)))" \
        "uses against the layers: FAILED" >&2
    exit 1
fi
echo "check-program-links: $nobjs object files in $nparts parts, no part uses a symbol of one" \
    "above it or of another page"
