#!/usr/bin/env bash
# Checks the layers of the operator program where the linker joins them, which no include shows
# (a declaration of one's own reaches any function of the program): for each part, the symbols
# its object files define against those they use. The ground floor (the panel layer ui, the plot
# and the library facade) uses nothing of another part; the frame (app/) only the ground floor;
# a page (pages/<page>/) the frame and the ground floor, never another page; the composition
# root (the files at the top of hmi/) every page; main everything. Only strong definitions
# count: an inline function or a template is defined again by every object that uses it.
# The panel layer's table of callbacks by name is a way around the linker (a page could run
# another page's handler by its name, or take the object a handler was registered with): no page
# registers, looks up or binds a handler or its data by name; the
# frame binds its panels by name, the composition root registers the pages' handlers. The command
# table, the menu bar and a control's installed callback are the same way round by number: no page
# takes a row or a callback out of them (cmdFind(id)->handler) or fires a control's callback. No
# page asks the session for its pages (framePages): it reaches another page only through what the
# composition root handed it. Nor does a page take the library table as a whole (hmiLibrary) or
# the session of the pass (session), or call the frame's checks and services by name
# (hmiConnectedOrWarn ...): it uses the library areas and the frame services the composition
# root handed it.
# No objects of the program (the ground floor's panel layer and plot aside) use each other in a
# circle, within a part too (scripts/object-circles.awk).
# One find, one nm over every object and one awk that judges them all: a process costs more
# than the objects it reads, the more so on a loaded machine.
#   scripts/check-program-links.sh [build dir]      (default build/test)
# Exit status: 0 clean, 1 a part uses a symbol of one above it or of another page, 2 no objects.
set -euo pipefail
export LC_ALL=C
here=${BASH_SOURCE[0]%/*}
[[ $here != "${BASH_SOURCE[0]}" ]] || here=.
cd "$here/.."
BUILD=${1:-build/test}

# The target folders of the build, each with the part its objects belong to ("program": by the
# object's folder under it); a tab between them.
targets=(
    "hmi/ui/CMakeFiles/vq4_hmi_ui.dir	ui"
    "plot/CMakeFiles/vq4_plot.dir	plot"
    "hmi/CMakeFiles/vq4_hmi_lib.dir	program"
    "hmi/CMakeFiles/vq4_hmi.dir	main"
)
dirs=()
kinds=""
for t in "${targets[@]}"; do
    dir=$BUILD/${t%	*}
    [[ -d $dir ]] || continue
    dirs+=("$dir")
    kinds+="$dir	${t#*	}"$'\n'
done

# Each object, in the targets' order and by path within each: "<order>\t<object>\t<path in its
# target's folder>\t<part>", the part empty for a folder no layer names. moc's generated code is
# checked where its class is written.
listing=""
if ((${#dirs[@]} > 0)); then
    listing=$(find "${dirs[@]}" -name '*.o' -not -path '*_autogen/*' -printf '%H\t%p\n' |
        awk -F '\t' -v kinds="$kinds" '
            BEGIN {
                n = split(kinds, k, "\n")
                for (i = 1; i <= n; i++) if (split(k[i], w, "\t") == 2) { order[w[1]] = i; kind[w[1]] = w[2] }
            }
            {
                rel = substr($2, length($1) + 2)
                part = kind[$1]
                if (part == "program") {
                    if (rel ~ /^library\//) part = "library"
                    else if (rel ~ /^app\//) part = "app"
                    else if (rel ~ /^pages\/.*\//) { part = substr(rel, 7); sub(/\/.*$/, "", part); part = "page:" part }
                    else if (rel ~ /\//) part = ""
                    else part = "root"
                }
                print order[$1] "\t" $2 "\t" rel "\t" part
            }' | sort -t '	' -k1,1n -k2,2)
fi
objects=""
nobjs=0
nstray=0
while IFS=$'\t' read -r _ o rel part; do
    [[ -n $o ]] || continue
    nobjs=$((nobjs + 1))
    if [[ -n $part ]]; then objects+="$o"$'\n'; else nstray=$((nstray + 1)); fi
done <<<"$listing"
if ((nobjs == 0)); then
    echo "check-program-links: no object files of the operator program under $BUILD" >&2
    exit 2
fi

# The external symbols of every object ("<object>: <symbol> <type> ..."), judged in one pass:
# "#<parts>" first, then each use against the layers.
judged=$(if [[ -n $objects ]]; then xargs -r -d '\n' nm -P -g -A -- <<<"${objects%$'\n'}"; fi |
    awk -v listing="$listing" "$(<scripts/object-circles.awk)"'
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
    BEGIN {
        n = split(listing, lines, "\n")
        for (i = 1; i <= n; i++) {
            if (split(lines[i], w, "\t") < 4 || w[4] == "") continue
            rel[w[2]] = w[3]; part[w[2]] = w[4]
        }
    }
    {
        o = $1; sub(/:$/, "", o)
        p = part[o]; r = rel[o]; t = $3; s = $2
        seen[p] = 1
    }
    # Strong definitions: an inline function, a template or a vtable is weak and defined in
    # every object that uses it.
    t ~ /^[TDBRGSC]$/ && !(s in owner) { owner[s] = p; where[s] = r }
    t == "U" { n_use++; user[n_use] = p; obj[n_use] = r; sym[n_use] = s }
    # A plain function name, mangled: "_Z", its length, the name.
    t == "U" && p ~ /^page:/ && match(s, /^_Z[0-9]+/) {
        f = substr(s, RLENGTH + 1, substr(s, 3, RLENGTH - 2) + 0)
        if (f ~ /^(uiFindCallback|uiCallbackDataOf|uiRegisterCallbacks?|ui[A-Za-z]*ByName)$/)
            print name(p) " (" r ") uses " s ": a handler by its name, which only the frame" \
                " and the composition root bind"
        if (f ~ /^(cmdFind|cmdRows|cmdMenuRows|cmdMenuChildren|cmdToolbarRows|cmdOwnerOf|hmiMainMenuEntries|uiCallCtrlCallback|uiGetMenuCallback)$/)
            print name(p) " (" r ") uses " s ": a handler out of a table, which only the frame" \
                " runs"
        if (f == "framePages")
            print name(p) " (" r ") uses " s ": the pages of the pass, which only the frame and" \
                " the composition root reach"
        if (f == "hmiLibrary")
            print name(p) " (" r ") uses " s ": the library table as a whole; a page uses the" \
                " areas the composition root handed it"
        if (f == "session")
            print name(p) " (" r ") uses " s ": the session of the pass; a page reaches the" \
                " frame through the services the composition root handed it"
        if (f ~ /^hmi(ActiveTabPage|RefreshFieldLimits|StartValidCommand|ConnectedOrWarn|ShowFieldsOfNewConfiguration|ReadApplicationTitle|MainGraph|PutOffTimerTick|StatusPassWithFrame)$/)
            print name(p) " (" r ") uses " s ": a service of the frame, which a page asks of the" \
                " services the composition root handed it"
    }
    END {
        for (q in seen) nparts++
        for (i = 1; i <= n_use; i++) {
            s = sym[i]
            if (!(s in owner)) continue
            u = user[i]; o = owner[s]
            if (u == o || rank(u) > rank(o)) continue
            print name(u) " (" obj[i] ") uses " s " of " name(o) " (" where[s] ")"
        }
        # Objects of the program that use each other, also within one part: the circle is one
        # piece. The panel layer and the plot are the ground floor of other programs as well.
        for (i = 1; i <= n_use; i++) {
            s = sym[i]
            if (!(s in owner) || obj[i] == where[s]) continue
            if (user[i] ~ /^(ui|plot)$/ || owner[s] ~ /^(ui|plot)$/) continue
            circle_use(obj[i], where[s])
        }
        circle_report("link circle of ")
        print "#" nparts + 0
    }')
nparts=${judged##*#}
uses=${judged%"#$nparts"}
if [[ -n $uses || $nstray -gt 0 ]]; then
    # c++filt reads the mangled names among the words.
    nuses=0
    if [[ -n $uses ]]; then
        uses=$(sort -u <<<"${uses%$'\n'}" | c++filt)
        n=${uses//[!$'\n']/}
        nuses=$((${#n} + 1))
        while IFS= read -r line; do echo "layer violation: $line" >&2; done <<<"$uses"
    fi
    while IFS=$'\t' read -r _ o rel part; do
        [[ -z $o || -n $part ]] || echo "layer violation: $rel: no layer for this folder" >&2
    done <<<"$listing"
    echo "check-program-links: $nobjs object files, $((nuses + nstray)) uses against the layers: FAILED" >&2
    exit 1
fi
echo "check-program-links: $nobjs object files in $nparts parts, no part uses a symbol of one" \
    "above it or of another page"
