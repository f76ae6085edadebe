#!/usr/bin/env bash
# Checks the include graph of the operator program: no include cycle between modules (a .h and
# the .cpp of the same path stem are one module), pages never include another page, the program
# frame (app/) never includes a page, the panel layer (ui/) includes nothing outside itself, the
# library facade (library/) nothing of the program above it, and only main (app/hmi_entry.cpp)
# includes the composition root (the files at the top of hmi/, which know every page).
# Both include forms are read and found as the compiler finds them: a quoted one first beside the
# including file, then along the include folders of its target. Those come from the build's
# compile_commands.json when it is given, else from the table below. Only files of the program,
# of the library (vq4_dll/, beside the root) and of the parts beside it (plot/, vq4graph/) are
# looked for; anything else (Qt, the system) is outside the graph. A header of those parts that a
# source of the program reaches is compiled inside that source: the program's folders find its
# includes too, and it includes no file of the program, which would carry a page past the layers.
# The library's internals (vq4_dll/ but its exported interface include/vq4/) are for the facade
# alone; in a tree with the facade, only it includes library/dll_exports.h or a vq4/ export
# header: the program reaches the library through hmiLibrary().
# Every file the includes reach is read, whatever its name ends in (.inl, .inc, .hpp ...), and a
# link counts as the file it points to. A file of the program in a folder no layer names, and an
# include the check cannot read (through a macro), are violations of their own.
# Given the build folder too, the check reads what the compiler read (ninja's dependency log, or
# the .d files of a build without it): each file of the project a source of the program read must
# be reached by the includes the check followed from that source, else something walked around
# it and it is named.
# Each pass is one process over all files (one find, one awk that reads every file, resolves its
# includes and judges them, and what the compiler read): a process costs more than the files it
# reads, the more so on a loaded machine; tsort runs only to name the loops of a graph that has one.
# Usage: scripts/check-hmi-includes.sh [root [compile_commands.json [build dir]]]
#   (root defaults to the repository's hmi/; the library is looked for beside it)
# Exit status: 0 clean, 1 a cycle or a layer violation, 2 a bad root or file.
set -euo pipefail
export LC_ALL=C

here=${BASH_SOURCE[0]%/*}
[[ $here != "${BASH_SOURCE[0]}" ]] || here=.
[[ $here == /* ]] || here=$PWD/$here
root=${1:-"$here/../hmi"}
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
# From here on the project is the working folder; the files given are taken from where they were
# named.
[[ -z $commands || $commands == /* ]] || commands=$PWD/$commands
[[ -z $build || $build == /* ]] || build=$PWD/$build
cd -P "$root"
root=$PWD
project=${root%/*}
top=${root##*/}
cd "$project"

# Every file of the program, of the library and of the parts beside it ("F <path>"), and every
# link among them ("L <path>"), relative to the project; one find.
dirs=()
for d in "$top" vq4_dll plot vq4graph; do [[ ! -d $d ]] || dirs+=("$d"); done
listing=$(find -L "${dirs[@]}" \( -xtype l -printf 'L %p\n' \) , \( -type f -printf 'F %p\n' \))
# A file reached through a link is the file the link points to: those (and only those) are made
# real, in one realpath; outside the project the real path is empty.
real=""
if [[ $listing == "L "* || $listing == *$'\nL '* ]]; then
    mapfile -t under < <(awk '/^L / { link[++n] = substr($0, 3); next } { file[++m] = substr($0, 3) }
        END {
            for (j = 1; j <= m; j++)
                for (i = 1; i <= n; i++)
                    if (file[j] == link[i] || index(file[j], link[i] "/") == 1) { print file[j]; break }
        }' <<<"$listing")
    if ((${#under[@]} > 0)); then
        mapfile -t made < <(realpath -m --relative-to=. -- "${under[@]}")
        for i in "${!under[@]}"; do
            r=${made[$i]}
            [[ $r != ../* ]] || r=""
            real+="${under[$i]}"$'\t'"$r"$'\n'
        done
    fi
fi

# One awk reads the include folders of each target, every file of the program and every file its
# includes reach; it resolves the includes along the search path against the known files, judges
# the layers and the module arrows, and then (from its input) what the compiler read. It prints
# "E <module> <module>" for each arrow when the arrows hold a loop, "V <violation>" a line, and
# last "# <modules> <arrows> <sources read> <loop>".
reads() {
    if [[ -n $build ]]; then "$here/compiler-reads.sh" "$build" "$project"; fi
}
judged=$(reads | awk -v project="$project" -v top="$top" -v commands="$commands" '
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
    # The same for an absolute path of compile_commands.json, which stays absolute.
    function absolute(p,    n, parts, out, depth, i) {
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
    # The file an include of <from> (relative to the project) names, by its real path relative to
    # the project, as the compiler finds it; "" when it is none of the known files.
    function resolve(from, inc, quoted,    g, i, d, p) {
        if (quoted) {
            p = normal(dirname(from) "/" inc)
            if (p != "" && (p in file)) return file[p]
        }
        g = program(from) == "" ? "library" : program(from) ~ /^ui\// ? "ui" : "program"
        p = along(g, inc)
        # A header outside the program is compiled inside the program source that reached it,
        # so the program'"'"'s folders find what its own do not.
        if (p == "" && g == "library") p = along("program", inc)
        return p
    }
    function along(g, inc,    i, d, p) {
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
    function violation(text) { if (!(text in said)) { said[text] = 1; print "V " text } }
    function search(target, dir) {
        if (!((target, dir) in searched)) { searched[target, dir] = 1; folder[target, ++nsearch[target]] = dir }
    }
    # The -I, -iquote and -isystem folders of the program'"'"'s sources as the build compiles them,
    # relative to the project ("." for the project itself), in search order. The panel layer is a
    # target of its own (ui/); the rest of the program is the other.
    function flush(    n, words, i, dir, target) {
        if (cfile == "" || command == "") { cfile = ""; command = ""; return }
        if (index(cfile, project "/" top "/") != 1) { cfile = ""; command = ""; return }
        target = index(cfile, project "/" top "/ui/") == 1 ? "ui" : "program"
        n = split(command, words, " ")
        for (i = 1; i <= n; i++) {
            dir = ""
            if (words[i] ~ /^-(I|iquote|isystem)$/ && i < n) dir = words[++i]
            else if (words[i] ~ /^-I./) dir = substr(words[i], 3)
            else if (words[i] ~ /^-iquote./) dir = substr(words[i], 8)
            if (dir == "") continue
            dir = absolute(dir)
            if (dir == project) dir = "."
            else if (index(dir, project "/") == 1) dir = substr(dir, length(project) + 2)
            else continue
            search(target, dir)
        }
        cfile = ""; command = ""
    }
    # The modules of the arrows that lie on a loop, by depth-first search; 1 when there is one.
    function loops(    m, k, v, stack, at, n, a, b, state) {
        for (v in node) state[v] = 0
        for (v in node) {
            if (state[v] != 0) continue
            n = 1; stack[1] = v; at[1] = 0; state[v] = 1
            while (n > 0) {
                a = stack[n]
                if (at[n] < nout[a]) {
                    b = succ[a, ++at[n]]
                    if (state[b] == 1) return 1
                    if (state[b] == 0) { state[b] = 1; stack[++n] = b; at[n] = 0 }
                } else { state[a] = 2; n-- }
            }
        }
        return 0
    }
    BEGIN {
        # Every known file, with the file it is once links are followed.
        # The listing comes on file descriptor 3, the real paths of those reached through a link
        # ("<path>\t<real path>") on 4.
        while ((getline line < "/dev/fd/4") > 0) {
            k = index(line, "\t")
            if (k > 0) through[substr(line, 1, k - 1)] = substr(line, k + 1)
        }
        while ((getline line < "/dev/fd/3") > 0) {
            if (substr(line, 1, 2) != "F ") continue
            p = substr(line, 3)
            file[p] = (p in through) ? through[p] : p
        }
        if (commands != "") {
            while ((getline line < commands) > 0) {
                gsub(/\r/, "", line)
                if (line ~ /"file"[ \t]*:/) { cfile = line; sub(/^[^:]*:[ \t]*"/, "", cfile); sub(/".*$/, "", cfile) }
                if (line ~ /"command"[ \t]*:/) { command = line; sub(/^[^:]*:[ \t]*"/, "", command); sub(/"[ \t,]*$/, "", command) }
                if (line ~ /^[ \t]*}/) flush()
            }
            close(commands)
            if (nsearch["ui"] + nsearch["program"] == 0) {
                print "check-hmi-includes: " commands " names no source under " project "/" top > "/dev/stderr"
                refused = 1
                exit 2
            }
        } else {
            # As hmi/CMakeLists.txt, hmi/ui/CMakeLists.txt and the libraries the program links
            # give them: the panel layer finds hmi/; the rest hmi/, the library'"'"'s exported
            # interface and, through the plot'"'"'s folder, the whole project.
            search("ui", top); search("program", top); search("program", "vq4_dll/include"); search("program", ".")
        }
        # The library and the parts beside it find each other as vq4_dll/CMakeLists.txt gives them.
        search("library", "vq4_dll"); search("library", "vq4_dll/include"); search("library", ".")

        # The sources of the program, each once by its real path.
        for (p in file) {
            q = file[p]
            if (q !~ ("^" top "/") || q !~ /\.(h|hh|hpp|hxx|cpp|cc|cxx|c|inc|inl|ipp|tcc)$/) continue
            q = substr(q, length(top) + 2)
            if (q in source) continue
            source[q] = 1
            nsources++
            if (!(module(q) in modules)) { modules[module(q)] = 1; nmodules++ }
            if (q ~ /^library\//) facade = 1
        }
        for (q in source) enqueue(top "/" q)

        # Read every file of the queue, which grows by what its includes reach.
        for (qi = 1; qi <= nqueue; qi++) {
            path = queue[qi]
            rel = program(path)
            from = rel
            if (rel != "" && !placed(rel)) violation(rel ": a folder no layer names")
            while ((getline line < (project "/" path)) > 0) {
                if (line !~ /^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)/) continue
                inc = line
                sub(/^[ \t]*#[ \t]*(include_next|include|import)[ \t]*/, "", inc)
                quoted = substr(inc, 1, 1) == "\""
                if (!quoted && substr(inc, 1, 1) != "<") {
                    # A macro or a line the preprocessor joins: nothing here can say what it names.
                    if (rel != "") violation(rel " includes " inc ": an include the check cannot follow")
                    continue
                }
                inc = substr(inc, 2)
                if (quoted) sub(/".*$/, "", inc)
                else sub(/>.*$/, "", inc)
                to = resolve(path, inc, quoted)
                if (to != "") {
                    reach[path] = reach[path] " " to
                    enqueue(to)
                }
                # Nothing outside the program includes it: such a header would carry a page into
                # whatever part of the program includes the header, past the layers below.
                if (rel == "" && program(to) != "")
                    violation(path " includes " to ": a file outside the program includes the program")
                if (rel == "") continue
                why = exported(from, inc, to)
                if (why != "") violation(from " includes " inc ": " why)
                why = internal(from, to)
                if (why != "") violation(from " includes " to ": " why)
                to = program(to)
                if (to == "") continue
                why = layer(from, to)
                if (why != "") violation(from " includes " to ": " why)
                a = module(from); b = module(to)
                if (a != b && !((a, b) in arrow)) {
                    arrow[a, b] = 1; arrows[++narrows] = a " " b
                    node[a] = 1; node[b] = 1; succ[a, ++nout[a]] = b
                }
            }
            close(project "/" path)
        }
    }
    # What the compiler read, "S <source>" and then "D <file it read>", by real paths relative to
    # the project: a file of the project the includes followed from a source of the program do
    # not reach was reached some other way.
    $1 == "S" {
        src = index($2, top "/") == 1 ? $2 : ""
        if (src == "") next
        nread++
        delete seen
        seen[src] = 1; stack[sp = 1] = src
        while (sp > 0) {
            f = stack[sp--]
            m = split(reach[f], t, " ")
            for (k = 1; k <= m; k++) if (!(t[k] in seen)) { seen[t[k]] = 1; stack[++sp] = t[k] }
        }
        next
    }
    src != "" && $2 ~ ("^(" top "|vq4_dll|plot|vq4graph)/") && !($2 in seen) {
        violation(substr(src, length(top) + 2) " reads " $2 ", which no include the check followed reaches")
    }
    END {
        if (refused) exit 2
        cycle = loops()
        if (cycle) for (i = 1; i <= narrows; i++) print "E " arrows[i]
        print "# " nmodules + 0 " " narrows + 0 " " nread + 0 " " cycle
    }
' 3<<<"$listing" 4<<<"$real")
summary=${judged##*#}
read -r modules arrows nread cycle <<<"$summary"
judged=${judged%"#$summary"}
status=0
ncycles=0
nlayers=0
edges=""
layers=""
while IFS= read -r line; do
    case $line in
        "E "*) edges+="${line#E }"$'\n' ;;
        "V "*) layers+="${line#V }"$'\n' ;;
    esac
done <<<"$judged"

# tsort names the members of each loop it breaks, one per line after "input contains a loop".
if ((cycle)); then
    # In sort order, so that the same graph always names the same loops.
    edges=$(sort -u <<<"${edges%$'\n'}")
    loops=$(tsort <<<"$edges" 2>&1 >/dev/null || true)
    cycles=$(awk '
        BEGIN { while ((getline e < "/dev/fd/3") > 0) arrow[e] = 1 }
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
            if (!((line c[first]) in said)) { said[line c[first]] = 1; print "include cycle: " line c[first] }
            n = 0
        }
        /input contains a loop/ { flush(); next }
        /^tsort: / { sub(/^tsort: /, ""); m[++n] = $0; next }
        END { flush() }
    ' 3<<<"$edges" <<<"$loops")
    # Anything else tsort complained about is shown as it stands.
    if [[ -n $cycles ]]; then
        cycles=$(sort -u <<<"$cycles")
        echo "$cycles" >&2
        n=${cycles//[!$'\n']/}
        ncycles=$((${#n} + 1))
    else
        echo "$loops" >&2
    fi
    status=1
fi

if [[ -n $layers ]]; then
    layers=$(sort -u <<<"${layers%$'\n'}")
    while IFS= read -r line; do echo "layer violation: $line" >&2; done <<<"$layers"
    n=${layers//[!$'\n']/}
    nlayers=$((${#n} + 1))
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
