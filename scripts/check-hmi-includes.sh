#!/usr/bin/env bash
# Checks the include graph of the operator program: no include cycle between modules (a .h and
# the .cpp of the same path stem are one module), pages never include another page, the program
# frame (app/) never includes a page, the panel layer (ui/) includes nothing outside itself, the
# library facade (library/) nothing of the program above it, and only main (app/hmi_entry.cpp)
# includes the composition root (the files at the top of hmi/, which know every page).
# Both include forms are read and found as the compiler finds them: a quoted one first beside the
# including file, then along the include folders of its target. Those come from the build's
# compile_commands.json when it is given, else from the table below. Only files of the program
# and of the library (vq4_dll/, beside the root) are looked for; anything else (Qt, the system,
# plot/) is outside the graph. The library's internals (vq4_dll/ but its exported interface
# include/vq4/) are for the facade alone; in a tree with the facade, only it includes
# library/dll_exports.h or a vq4/ export header: the program reaches the library through
# hmiLibrary().
# Every file the includes reach is read, whatever its name ends in (.inl, .inc, .hpp ...), and a
# link counts as the file it points to. A file of the program in a folder no layer names, and an
# include the check cannot read (through a macro), are violations of their own.
# Given the build folder too, the check reads what the compiler read (ninja's dependency log, or
# the .d files of a build without it): each file of the project a source of the program read must
# be reached by the includes the check followed from that source, else something walked around
# it and it is named.
# Usage: scripts/check-hmi-includes.sh [root [compile_commands.json [build dir]]]
#   (root defaults to the repository's hmi/; the library is looked for beside it)
# Exit status: 0 clean, 1 a cycle or a layer violation, 2 a bad root or file.
set -euo pipefail
export LC_ALL=C

root=${1:-"$(dirname "$0")/../hmi"}
commands=${2:-}
build=${3:-}
if [[ ! -d $root ]]; then
    echo "check-hmi-includes: no folder $root" >&2
    exit 2
fi
if [[ -n $commands && ! -f $commands ]]; then
    echo "check-hmi-includes: no file $commands" >&2
    exit 2
fi
if [[ -n $build && ! -d $build ]]; then
    echo "check-hmi-includes: no folder $build" >&2
    exit 2
fi
root=$(cd "$root" && pwd -P)
project=$(dirname "$root")
top=$(basename "$root")

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every file of the program, of the library and of the parts beside it, relative to the project,
# with the file it is once links are followed ("<path> <real path>"; outside the project the real
# path is empty).
(cd "$project" && for d in "$top" vq4_dll plot vq4graph; do [[ ! -d $d ]] || find -L "$d" -type f; done |
    sort) >"$work/paths"
(cd "$project" && tr '\n' '\0' <"$work/paths" | xargs -0r realpath -m --relative-to=. --) |
    sed 's|^\.\./.*$||' | paste -d' ' "$work/paths" - >"$work/known"
# The sources of the program, each once by its real path.
awk -v top="$top" '$2 ~ ("^" top "/") && $2 ~ /\.(h|hh|hpp|hxx|cpp|cc|cxx|c|inc|inl|ipp|tcc)$/ {
    print substr($2, length(top) + 2) }' "$work/known" | sort -u >"$work/files"

# The include folders of each target, relative to the project ("." for the project itself), one
# "<target> <folder>" a line in search order. The panel layer is a target of its own (ui/); the
# rest of the program is the other.
if [[ -n $commands ]]; then
    # -I, -iquote and -isystem folders of the program's sources as the build compiles them.
    tr -d '\r' <"$commands" | awk -v project="$project" -v top="$top" '
        function normal(p,    n, parts, out, depth, i) {
            n = split(p, parts, "/")
            depth = 0
            for (i = 1; i <= n; i++) {
                if (parts[i] == "" || parts[i] == ".") continue
                if (parts[i] == "..") { if (depth > 0) depth--; continue }
                out[++depth] = parts[i]
            }
            p = ""
            for (i = 1; i <= depth; i++) p = p "/" out[i]
            return p == "" ? "/" : p
        }
        function flush(    n, words, i, dir, target) {
            if (file == "" || command == "") { file = ""; command = ""; return }
            if (index(file, project "/" top "/") != 1) { file = ""; command = ""; return }
            target = index(file, project "/" top "/ui/") == 1 ? "ui" : "program"
            n = split(command, words, " ")
            for (i = 1; i <= n; i++) {
                dir = ""
                if (words[i] ~ /^-(I|iquote|isystem)$/ && i < n) dir = words[++i]
                else if (words[i] ~ /^-I./) dir = substr(words[i], 3)
                else if (words[i] ~ /^-iquote./) dir = substr(words[i], 8)
                if (dir == "") continue
                dir = normal(dir)
                if (dir == project) dir = "."
                else if (index(dir, project "/") == 1) dir = substr(dir, length(project) + 2)
                else continue
                if (!((target, dir) in seen)) { seen[target, dir] = 1; print target, dir }
            }
            file = ""; command = ""
        }
        /"file"[ \t]*:/ { file = $0; sub(/^[^:]*:[ \t]*"/, "", file); sub(/".*$/, "", file) }
        /"command"[ \t]*:/ { command = $0; sub(/^[^:]*:[ \t]*"/, "", command); sub(/"[ \t,]*$/, "", command) }
        /^[ \t]*}/ { flush() }
    ' >"$work/search"
    if [[ ! -s $work/search ]]; then
        echo "check-hmi-includes: $commands names no source under $root" >&2
        exit 2
    fi
else
    # As hmi/CMakeLists.txt, hmi/ui/CMakeLists.txt and the libraries the program links give
    # them: the panel layer finds hmi/; the rest hmi/, the library's exported interface and,
    # through the plot's folder, the whole project.
    printf '%s\n' "ui $top" "program $top" "program vq4_dll/include" "program ." >"$work/search"
fi
# The library and the parts beside it find each other as vq4_dll/CMakeLists.txt gives them.
printf '%s\n' "library vq4_dll" "library vq4_dll/include" "library ." >>"$work/search"

# One awk pass reads every file of the program and every file its includes reach, resolves their
# includes along the search path against the known files and writes the module arrows (edges),
# the layer violations (layers) and every include as file to file, by real paths (includes).
awk -v project="$project" -v top="$top" -v known="$work/known" -v search="$work/search" \
    -v edges="$work/edges" -v layers="$work/layers" -v includes="$work/includes" '
    function dirname(p) { return p ~ /\// ? substr(p, 1, match(p, /\/[^\/]*$/) - 1) : "" }
    function module(p) { sub(/\.[^.\/]*$/, "", p); return p }
    # Folds "." and ".." out of a path; "" when it climbs above the project.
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
    # The file an include of <from> (relative to the project) names, by its real path relative to
    # the project, as the compiler finds it; "" when it is none of the known files.
    function resolve(from, inc, quoted,    g, i, d, p) {
        if (quoted) {
            p = normal(dirname(from) "/" inc)
            if (p != "" && (p in file)) return file[p]
        }
        g = program(from) == "" ? "library" : program(from) ~ /^ui\// ? "ui" : "program"
        for (i = 1; i <= nsearch[g]; i++) {
            d = folder[g, i]
            p = normal(d == "." ? inc : d "/" inc)
            if (p != "" && (p in file)) return file[p]
        }
        return ""
    }
    # A path of the program relative to the root; "" for one outside it.
    function program(p) { return index(p, top "/") == 1 ? substr(p, length(top) + 2) : "" }
    function page(p,    s) {
        if (p !~ /^pages\/[^\/]+\//) return ""
        split(p, s, "/")
        return s[2]
    }
    function rootfile(p) { return p !~ /\// }
    # The folders a layer names: a file anywhere else is held to no rule, so it is refused.
    function placed(p) { return rootfile(p) || p ~ /^(app|ui|library)\// || page(p) != "" }
    function layer(from, to) {
        if (page(from) != "" && page(to) != "" && page(from) != page(to))
            return "a page includes another page"
        if (from ~ /^app\// && to ~ /^pages\//) return "the program frame includes a page"
        if (from ~ /^ui\// && to !~ /^ui\//) return "the panel layer includes a file outside ui/"
        if (from ~ /^library\// && to !~ /^(library|ui)\//)
            return "the library facade includes the program"
        if (rootfile(to) && !rootfile(from) && from != "app/hmi_entry.cpp")
            return "the composition root outside main"
        return ""
    }
    # Once the tree has the library facade, only it includes the export headers: the list of
    # exports and any vq4/ header but the one of the export macro.
    function exported(from, inc, to) {
        if (!facade || from ~ /^library\//) return ""
        if (to == top "/library/dll_exports.h" || to ~ /^vq4_dll\/include\/vq4\// ||
            (to == "" && inc ~ /(^|\/)vq4\//))
            if (inc !~ /(^|\/)vq4\/vq4_api\.h$/)
                return "an export header outside the library facade"
        return ""
    }
    # The library but its exported interface is for the facade alone.
    function internal(from, to) {
        if (from ~ /^library\// || to !~ /^vq4_dll\// || to ~ /^vq4_dll\/include\/vq4\//) return ""
        return "the library'"'"'s internals outside the library facade"
    }
    function enqueue(p) { if (!(p in queued)) { queued[p] = 1; queue[++nqueue] = p } }
    BEGIN {
        while ((getline line < known) > 0) {
            split(line, w, " ")
            file[w[1]] = w[2]
        }
        close(known)
        while ((getline line < search) > 0) {
            split(line, w, " ")
            folder[w[1], ++nsearch[w[1]]] = w[2]
        }
        close(search)
    }
    { enqueue(top "/" $0); if ($0 ~ /^library\//) facade = 1 }
    END {
        for (q = 1; q <= nqueue; q++) {
            path = queue[q]
            rel = program(path)
            from = rel
            if (rel != "" && !placed(rel)) print rel ": a folder no layer names" > layers
            while ((getline line < (project "/" path)) > 0) {
                if (line !~ /^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)/) continue
                inc = line
                sub(/^[ \t]*#[ \t]*(include_next|include|import)[ \t]*/, "", inc)
                quoted = substr(inc, 1, 1) == "\""
                if (!quoted && substr(inc, 1, 1) != "<") {
                    # A macro or a line the preprocessor joins: nothing here can say what it names.
                    if (rel != "") print rel " includes " inc ": an include the check cannot follow" > layers
                    continue
                }
                inc = substr(inc, 2)
                if (quoted) sub(/".*$/, "", inc)
                else sub(/>.*$/, "", inc)
                to = resolve(path, inc, quoted)
                if (to != "") {
                    print path, to > includes
                    enqueue(to)
                }
                if (rel == "") continue
                why = exported(from, inc, to)
                if (why != "") print from " includes " inc ": " why > layers
                why = internal(from, to)
                if (why != "") print from " includes " to ": " why > layers
                to = program(to)
                if (to == "") continue
                why = layer(from, to)
                if (why != "") print from " includes " to ": " why > layers
                a = module(from); b = module(to)
                if (a != b) print a, b > edges
            }
            close(project "/" path)
        }
        close(layers); close(edges); close(includes)
    }
' "$work/files"
touch "$work/edges" "$work/layers" "$work/includes"
sort -u -o "$work/edges" "$work/edges"

# What the compiler read, "<source> <file it read>" by real paths relative to the project, of the
# program's sources; a file of the project the includes followed from the source do not reach was
# reached some other way.
if [[ -n $build ]]; then
    "$(dirname "$0")/compiler-reads.sh" "$build" "$project" >"$work/read"
    awk -v top="$top" -v includes="$work/includes" -v layers="$work/layers" '
        BEGIN { while ((getline line < includes) > 0) { split(line, w, " "); out[w[1]] = out[w[1]] " " w[2] } }
        function reach(s,    stack, n, f, k, m, t) {
            delete seen
            seen[s] = 1; stack[n = 1] = s
            while (n > 0) {
                f = stack[n--]
                m = split(out[f], t, " ")
                for (k = 1; k <= m; k++) if (!(t[k] in seen)) { seen[t[k]] = 1; stack[++n] = t[k] }
            }
        }
        $1 == "S" { source = index($2, top "/") == 1 ? $2 : ""; if (source != "") reach(source); next }
        source != "" && $2 ~ ("^(" top "|vq4_dll|plot|vq4graph)/") && !($2 in seen) {
            print substr(source, length(top) + 2) " reads " $2 \
                ", which no include the check followed reaches" >> layers
        }
        END { close(layers) }
    ' "$work/read"
    nread=$(grep -c "^S $top/" "$work/read" || true)
fi

modules=$(sed -E 's/\.[^./]*$//' "$work/files" | sort -u | grep -c . || true)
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
    read=${build:+"; $nread sources read as the compiler read them"}
    echo "check-hmi-includes: $modules modules, $arrows arrows, no cycle, no layer violation$read"
else
    echo "check-hmi-includes: $modules modules, $arrows arrows, $ncycles include cycles," \
        "$nlayers layer violations: FAILED" >&2
fi
exit $status
