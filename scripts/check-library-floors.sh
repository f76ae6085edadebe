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
# needs no include), and no two areas (folders; dialogs/<area>/ each) use each other in a circle,
# on one floor too (object-circles.awk); and for what the compiler read (ninja's dependency log, or the .d files of a
# build without it): no source read a file of a floor above its own, however it got there.
# Each pass is one process over all files (one find, one awk over every source, one nm over every
# object): starting a process costs more than reading a file, and a loaded machine multiplies it.
# Usage: check-library-floors.sh <source root> (the folder holding vq4_dll/) [<build folder>]
# Prints each include or symbol that reaches up and exits 1 when there is one.
set -uo pipefail
export LC_ALL=C
root=${1:?source root}
build=${2:-}

# Floor of each folder, lowest first; folders on one floor may include each other. windowfit/
# stands under them all: it fits the windows of the panel layer and of the forms alike, so it may
# include nothing of the library or of the program.
declare -A floor=(
    [windowfit]=-1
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
floors=""
for k in "${!floor[@]}"; do floors+="$k=${floor[$k]} "; done

# The floor of a path relative to the root, in awk: vq4_dll/<folder>/..., or plot/, vq4graph/,
# tools/ as a whole; "" for none.
floor_awk='
    BEGIN { nf = split(floors, fw, " "); for (i = 1; i <= nf; i++) { split(fw[i], kv, "="); f[kv[1]] = kv[2] } }
    function floor_of(p,    s, n) {
        n = split(p, s, "/")
        if (s[1] == "vq4_dll") return (n > 1 && (s[2] in f)) ? f[s[2]] : ""
        if (n > 1 && (s[1] == "plot" || s[1] == "vq4graph" || s[1] == "tools" || s[1] == "windowfit")) return f[s[1]]
        return ""
    }
    # A file of the project an include of windowfit/ names: the library, the graph package, the
    # tools, the plot, or the program (whose folders hmi/ holds); "" for none.
    function project_file(t,    c, x) {
        c = root "/vq4_dll/" t; if ((getline x < c) >= 0) { close(c); return c }
        c = root "/hmi/" t; if ((getline x < c) >= 0) { close(c); return c }
        c = root "/" t; if (t !~ /^windowfit\// && (getline x < c) >= 0) { close(c); return c }
        return ""
    }'

violations=0
here=${BASH_SOURCE[0]%/*}
[[ $here != "${BASH_SOURCE[0]}" ]] || here=.
[[ $here == /* ]] || here=$PWD/$here
circles_awk=$(<"$here/object-circles.awk")
[[ -z $build || $build == /* ]] || build=$PWD/$build
cd -P "$root" || exit 2
root=$PWD
dirs=("$root/vq4_dll" "$root/plot" "$root/vq4graph" "$root/tools" "$root/windowfit")

# Every link among the sources ("L <path>") and every source file, links followed ("F <path>"),
# in one find; then one awk reads every source's includes and judges them. An include whose path
# runs through a link is judged by the file the link reaches: those paths are made real in one
# realpath afterwards ("?", the path to make real, its own floor and what to print, by tabs).
listing=$(exec find -L "${dirs[@]}" -regextype posix-extended \
    \( -xtype l -printf 'L %p\n' \) , \
    \( -type f -regex '.*\.(h|hh|hpp|hxx|cpp|cc|cxx|c|inc|inl|ipp|tcc)' -printf 'F %p\n' \) 2>/dev/null)
judged=$(exec awk -v root="$root" -v floors="$floors" "$floor_awk"'
    /^L / { link[++nlinks] = substr($0, 3) }
    /^F / { file[++nfiles] = substr($0, 3) }
    END {
      for (fi = 1; fi <= nfiles; fi++) {
        path = file[fi]
        rel = substr(path, length(root) + 2)
        own = floor_of(rel)
        if (own == "") continue
        files++
        line = 0
        while ((getline text < path) > 0) {
            line++
            if (text !~ /^[ \t]*#[ \t]*(include|include_next|import)([^A-Za-z0-9_]|$)/) continue
            t = text; sub(/^[ \t]*#[ \t]*(include_next|include|import)[ \t]*/, "", t)
            if (t !~ /^[<"][^">]+[">]/) {
                print rel ":" line " includes " t ", an include the check cannot follow"; bad++
                continue
            }
            t = substr(t, 2); sub(/[">].*$/, "", t)
            # A plain name is a file beside the including one: no floor.
            if (index(t, "/") == 0) continue
            through = ""
            for (c = 1; c <= 2 && through == ""; c++) {
                candidate = (c == 1 ? root "/vq4_dll/" : root "/") t
                for (k = 1; k <= nlinks; k++)
                    if (candidate == link[k] || index(candidate, link[k] "/") == 1) { through = candidate; break }
            }
            if (through != "") {
                print "?\t" through "\t" own "\t" rel ":" line " includes " t ", a floor above its own"
                continue
            }
            top = t; sub(/\/.*$/, "", top)
            if (own + 0 < 0 && top != "windowfit" && project_file(t) != "") {
                print rel ":" line " includes " t ", a file of the library or the program"; bad++
                continue
            }
            if ((top in f) && f[top] > own) { print rel ":" line " includes " t ", a floor above its own"; bad++ }
        }
        close(path)
      }
      print "#" files + 0 " " bad + 0
    }' <<<"$listing")
files=0
resolve=()
while IFS= read -r line; do
    case $line in
        "#"*)
            read -r files n <<<"${line#\#}"
            violations=$((violations + n))
            ;;
        "?"$'\t'*) resolve+=("${line#?$'\t'}") ;;
        *) echo "$line" ;;
    esac
done <<<"$judged"
if ((${#resolve[@]} > 0)); then
    paths=()
    for r in "${resolve[@]}"; do paths+=("${r%%$'\t'*}"); done
    mapfile -t real < <(realpath -m -- "${paths[@]}")
    for i in "${!resolve[@]}"; do
        IFS=$'\t' read -r _ own said <<<"${resolve[$i]}"
        rel=${real[$i]#"$root"/}
        to=""
        case $rel in
            vq4_dll/*/*)
                rel=${rel#vq4_dll/}
                to=${floor[${rel%%/*}]:-}
                ;;
            plot/?* | vq4graph/?* | tools/?*) to=${floor[${rel%%/*}]} ;;
        esac
        if [[ -n $to ]] && ((to > own)); then
            echo "$said"
            violations=$((violations + 1))
        fi
    done
fi

# Link level: the objects of the sources that still exist, by floor; one nm over all of them and
# one awk that keeps each symbol's lowest defining floor (D: a strong definition; inline functions
# and templates are defined everywhere) and names each use of a symbol only a higher floor defines.
objects=0
if [[ -n $build ]]; then
    objs=$(exec find "$build" \( -path '*/vq4_core_obj.dir/*' -o -path '*/vq4_gui_obj.dir/*' \
        -o -path '*/vq4_file_writer_obj.dir/*' -o -path '*/TVQ4Graph_package.dir/*' \
        -o -path '*/vq4_window_fit.dir/*' \) \
        -name '*.o' 2>/dev/null)
    found=$(if [[ -n $objs ]]; then xargs -r -d '\n' nm -P -g -A -- <<<"$objs" 2>/dev/null; fi |
        awk -v root="$root" -v build="$build" -v floors="$floors" "$floor_awk$circles_awk"'
            BEGIN {
                # The objects, one a line, on file descriptor 3.
                while ((getline obj < "/dev/fd/3") > 0) {
                    if (obj ~ /\/vq4_(core|gui|file_writer)_obj\.dir\//) {
                        rel = substr(obj, index(obj, "_obj.dir/") + 9); src = "vq4_dll/" rel
                    } else if (obj ~ /\/vq4_window_fit\.dir\//) {
                        rel = "windowfit/" substr(obj, index(obj, "vq4_window_fit.dir/") + 19); src = rel
                    } else {
                        rel = "vq4graph/" substr(obj, index(obj, "TVQ4Graph_package.dir/") + 22); src = rel
                    }
                    sub(/\.o$/, "", src)
                    to = floor_of(src)
                    if (to == "") continue
                    # Left behind by a source that is gone.
                    if ((getline probe < (root "/" src)) < 0) continue
                    close(root "/" src)
                    objects++
                    own[obj] = to
                    # The package links its own copy of the core: a use reaches the definition of
                    # the same binary.
                    binary[obj] = obj ~ /\/TVQ4Graph_package\.dir\// ? "graph" : "dll"
                    source[obj] = src
                    folder[obj] = rel; sub(/\/.*$/, "", folder[obj])
                }
                print "#" objects + 0
            }
            {
                o = $1; sub(/:$/, "", o)
                if (!(o in own)) next
                if ($3 == "U") { user[++uses] = o; used[uses] = $2; next }
                if ($3 ~ /^[TDBR]$/ && (!($2 in low) || own[o] < low[$2])) { low[$2] = own[o]; name[$2] = folder[o] }
                if ($3 ~ /^[TDBR]$/ && !((binary[o], $2) in definer)) definer[binary[o], $2] = o
            }
            function area(src,    a) {
                a = src; sub(/\/[^\/]*$/, "", a)
                if (a == "vq4_dll/platform") a = "vq4_dll/foundation"
                return a
            }
            END {
                for (i = 1; i <= uses; i++) {
                    s = used[i]
                    if ((s in low) && low[s] > own[user[i]])
                        print (index(user[i], build "/") == 1 ? substr(user[i], length(build) + 2) : user[i]) ": uses " s ", defined on the floor of " name[s] "/, a floor above its own"
                }
                # Objects of two areas that use each other, on one floor too: the two areas are one
                # piece. An area is a folder (dialogs/<area>/ each); foundation and platform are
                # the one ground floor. Within a folder, a class split over files may.
                for (i = 1; i <= uses; i++) {
                    o = user[i]
                    if (((binary[o], used[i]) in definer) && definer[binary[o], used[i]] != o)
                        circle_use(source[o], source[definer[binary[o], used[i]]])
                }
                circle_find()
                for (k = 1; k <= circle_found; k++)
                    for (j = 2; j <= circle_size[k]; j++)
                        if (area(circle_piece[k, j]) != area(circle_piece[k, 1])) {
                            print "link circle of " circle_line(k) ", in more than one area"
                            break
                        }
            }' 3<<<"$objs")
    objects=${found%%$'\n'*}
    objects=${objects#\#}
    found=${found#"#$objects"}
    found=${found#$'\n'}
    if [[ -n $found ]]; then
        c++filt <<<"$found"
        n=${found//[!$'\n']/}
        violations=$((violations + ${#n} + 1))
    fi

    # What the compiler read: "S <source>" and then "D <file it read>" a line, each by its real
    # path under the root; a source with a floor that read a file of a higher one, each once.
    read=$("$here/compiler-reads.sh" "$build" "$root" |
        awk -v floors="$floors" "$floor_awk"'
            $1 == "S" { source = $2; own = floor_of($2); if (own != "") sources++; next }
            own != "" && own + 0 < 0 && $2 ~ /^hmi\// {
                line = source " reads " $2 ", a file of the program"
                if (!(line in said)) { said[line] = 1; print line; bad++ }
                next
            }
            own != "" && (to = floor_of($2)) != "" && to + 0 > own + 0 {
                line = source " reads " $2 ", a floor above its own"
                if (!(line in said)) { said[line] = 1; print line; bad++ }
            }
            END { print "#" sources + 0 " " bad + 0 }')
    summary=${read##*#}
    reads=${summary% *}
    violations=$((violations + ${summary#* }))
    read=${read%"#$summary"}
    [[ -z $read ]] || printf '%s' "$read"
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
