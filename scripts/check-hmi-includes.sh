#!/usr/bin/env bash
# Checks the include graph of the operator program: no include cycle between modules (a .h and
# the .cpp of the same path stem are one module), pages never include another page, the program
# frame (app/) never includes a page, and the panel layer (ui/) includes nothing outside itself.
# Includes that name no file under the root (Qt, vq4/, plot/) are left out of the graph. In a tree
# with the library facade (library/), only the facade includes library/dll_exports.h or a vq4/
# export header: the program reaches the library through hmiLibrary().
# Usage: scripts/check-hmi-includes.sh [root]   (root defaults to the repository's hmi/)
# Exit status: 0 clean, 1 a cycle or a layer violation, 2 a bad root.
set -euo pipefail
export LC_ALL=C

root=${1:-"$(dirname "$0")/../hmi"}
if [[ ! -d $root ]]; then
    echo "check-hmi-includes: no folder $root" >&2
    exit 2
fi
root=$(cd "$root" && pwd)

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$root" && find . -type f \( -name '*.h' -o -name '*.cpp' \) | sed 's|^\./||' | sort) \
    >"$work/files"

# One awk pass reads every file, resolves its quoted includes against the file list and writes
# the module arrows (edges) and the layer violations (layers).
awk -v root="$root" -v edges="$work/edges" -v layers="$work/layers" '
    function dirname(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "" }
    function module(p) { sub(/\.(h|cpp)$/, "", p); return p }
    # Folds "." and ".." out of a path; "" when it climbs above the root.
    function normal(p,    n, parts, out, depth, i) {
        n = split(p, parts, "/")
        depth = 0
        for (i = 1; i <= n; i++) {
            if (parts[i] == "" || parts[i] == ".") continue
            if (parts[i] == "..") {
                if (depth == 0) return ""
                depth--
                continue
            }
            out[++depth] = parts[i]
        }
        p = ""
        for (i = 1; i <= depth; i++) p = p (i > 1 ? "/" : "") out[i]
        return p
    }
    function resolve(from, inc,    d, p) {
        d = dirname(from)
        p = normal(d == "" ? inc : d "/" inc)
        if (p != "" && (p in known)) return p
        p = normal(inc)
        if (p != "" && (p in known)) return p
        return ""
    }
    function page(p,    s) {
        if (p !~ /^pages\/[^\/]+\//) return ""
        split(p, s, "/")
        return s[2]
    }
    function layer(from, to) {
        if (page(from) != "" && page(to) != "" && page(from) != page(to))
            return "a page includes another page"
        if (from ~ /^app\// && to ~ /^pages\//) return "the program frame includes a page"
        if (from ~ /^ui\// && to !~ /^ui\//) return "the panel layer includes a file outside ui/"
        return ""
    }
    # Once the tree has the library facade, only it includes the export headers: the list of
    # exports and any vq4/ header but the one of the export macro.
    function exported(from, inc, to) {
        if (!facade || from ~ /^library\//) return ""
        if (to == "library/dll_exports.h" || inc ~ /(^|\/)vq4\// && inc !~ /(^|\/)vq4\/vq4_api\.h$/)
            return "an export header outside the library facade"
        return ""
    }
    { known[$0] = 1; files[++nfiles] = $0; if ($0 ~ /^library\//) facade = 1 }
    END {
        for (f = 1; f <= nfiles; f++) {
            from = files[f]
            path = root "/" from
            while ((getline line < path) > 0) {
                if (line !~ /^[ \t]*#[ \t]*include[ \t]*"/) continue
                inc = line
                sub(/^[ \t]*#[ \t]*include[ \t]*"/, "", inc)
                sub(/".*$/, "", inc)
                to = resolve(from, inc)
                why = exported(from, inc, to)
                if (why != "") print from " includes " inc ": " why > layers
                if (to == "") continue
                why = layer(from, to)
                if (why != "") print from " includes " to ": " why > layers
                a = module(from); b = module(to)
                if (a != b) print a, b > edges
            }
            close(path)
        }
        close(layers); close(edges)
    }
' "$work/files"
touch "$work/edges" "$work/layers"
sort -u -o "$work/edges" "$work/edges"

modules=$(sed -E 's/\.(h|cpp)$//' "$work/files" | sort -u | grep -c . || true)
arrows=$(grep -c . "$work/edges" || true)
status=0
ncycles=0
nlayers=0

# tsort names the members of each loop it breaks, one per line after "input contains a loop".
if ! tsort "$work/edges" >/dev/null 2>"$work/loops"; then
    cycles=$(awk -v edges="$work/edges" '
        BEGIN { while ((getline e < edges) > 0) arrow[e] = 1 }
        function flush(    i, k, first, forward, line) {
            if (n == 0) return
            # Written along the arrows whichever way tsort listed the members, from the first
            # name in sort order, so the same loop always reads the same.
            forward = 1
            for (i = 1; i <= n; i++) if (!((m[i] " " m[i % n + 1]) in arrow)) forward = 0
            for (i = 1; i <= n; i++) c[i] = forward ? m[i] : m[n + 1 - i]
            first = 1
            for (i = 2; i <= n; i++) if (c[i] < c[first]) first = i
            line = ""
            for (k = 0; k < n; k++) line = line c[(first - 1 + k) % n + 1] " -> "
            print "include cycle: " line c[first]
            n = 0
        }
        /input contains a loop/ { flush(); next }
        /^tsort: / { sub(/^tsort: /, ""); m[++n] = $0; next }
        END { flush() }
    ' "$work/loops")
    # Anything else tsort complained about is shown as it stands.
    if [[ -n $cycles ]]; then
        sort -u <<<"$cycles" >&2
        ncycles=$(sort -u <<<"$cycles" | grep -c .)
    else
        cat "$work/loops" >&2
    fi
    status=1
fi

if [[ -s $work/layers ]]; then
    sort -u "$work/layers" | sed 's/^/layer violation: /' >&2
    nlayers=$(sort -u "$work/layers" | grep -c .)
    status=1
fi

if ((status == 0)); then
    echo "check-hmi-includes: $modules modules, $arrows arrows, no cycle, no layer violation"
else
    echo "check-hmi-includes: $modules modules, $arrows arrows, $ncycles include cycles," \
        "$nlayers layer violations: FAILED" >&2
fi
exit $status
