#!/usr/bin/env bash
# Fails when the object files of the operator program (the program, its main and the panel
# layer) hold changeable data: at namespace scope, as a function's static or thread_local.
# Everything a pass sets up belongs in its ProgramSession, the panel layer's state in its run
# time; the only exceptions are the process-wide registries of the list of allowed names (by
# default scripts/program-globals.allow), each in the one source file that may hold it and with
# its reason: the same name anywhere else is new data.
# Constants (read-only sections, relocated constant tables), the sanitizers' and the compiler's
# own data (the guard of a static is left out, the static itself is not) and the data Qt
# generates for its meta-objects are not the program's state.
#   scripts/check-program-globals.sh [build dir [allowed names]]      (default build/test)
# Exit status: 0 clean, 1 changeable data, 2 no object files or a bad list of allowed names.
set -euo pipefail
export LC_ALL=C
here=${BASH_SOURCE[0]%/*}
[[ $here != "${BASH_SOURCE[0]}" ]] || here=.
allowed=${2:-"$here/program-globals.allow"}
if [[ ! -f $allowed ]]; then
    echo "check-program-globals: no list of allowed names $allowed" >&2
    exit 2
fi
[[ $allowed == /* ]] || allowed=$PWD/$allowed
cd "$here/.."
BUILD=${1:-build/test}

# "<source under hmi/>: <name>" a line, the name as c++filt writes it, its reason after "#";
# lines that are only a comment are left out.
names=$(awk '
    /^[ \t]*(#|$)/ { next }
    {
        name = $0; reason = ""
        if (index(name, "#") > 0) {
            reason = substr(name, index(name, "#") + 1)
            name = substr(name, 1, index(name, "#") - 1)
        }
        gsub(/^[ \t]+|[ \t]+$/, "", name)
        gsub(/^[ \t]+|[ \t]+$/, "", reason)
        if (reason == "") { print "without a reason: " name > "/dev/stderr"; bad = 1 }
        if (index(name, ": ") == 0) { print "without its source file: " name > "/dev/stderr"; bad = 1 }
        file = substr(name, 1, index(name, ": ") - 1)
        name = substr(name, index(name, ": ") + 2)
        gsub(/^[ \t]+/, "", name)
        print file ": " name
    }
    END { exit bad }
' "$allowed") || {
    echo "check-program-globals: $allowed allows a name without a reason or its source file" >&2
    exit 2
}

objs=$(find "$BUILD/hmi/CMakeFiles/vq4_hmi_lib.dir" "$BUILD/hmi/CMakeFiles/vq4_hmi.dir" \
    "$BUILD/hmi/ui/CMakeFiles/vq4_hmi_ui.dir" -name '*.o' 2>/dev/null | sort || true)
if [ -z "$objs" ]; then
    echo "check-program-globals: no object files of the operator program under $BUILD" >&2
    exit 2
fi
# Symbols of data objects in writable sections (.data, .bss, the thread-local .tdata and .tbss,
# and their named variants) of every object, "<object>\t<name>"; the relocated constant tables
# live in .data.rel.ro and are left out. One objdump for all, one c++filt and one awk that holds
# them against the allowed names: a process costs more than the symbols it reads.
# The last awk prints each allowed name no object holds any more ("U <name>": its line may go),
# each name that is not allowed where it is ("F <object>: <name>") and last "#<count of those>".
judged=$({ xargs -d '\n' objdump -t -- <<<"$objs" || true; } |
    awk '
        # "<object>:     file format ..." opens the table of each object.
        /:[ \t]+file format / { object = $0; sub(/:[ \t]+file format .*$/, "", object); next }
        # Address, seven flag characters, the section, a tab, the size and the name; a data
        # object has the flag O, a thread-local one none (its type is TLS).
        length($0) > 26 {
            flags = substr($0, 18, 7)
            section = substr($0, 26)
            sub(/\t.*$/, "", section)
            if (section !~ /^\.t?(data|bss)(\.|$)/ || section ~ /\.rel\.ro/) next
            if ($NF ~ /^(__asan|__odr_asan|__sancov|__ubsan|\.L|_ZGV|DW\.ref\.)/) next
            if (substr(flags, 7, 1) == "O" || (section ~ /^\.t/ && flags !~ /[dFf]/))
                print object "\t" $NF
        }' |
    c++filt |
    awk -v build="$BUILD" '
        BEGIN { while ((getline line < "/dev/fd/3") > 0) if (line != "") allowed[order[++nallowed] = line] = 1 }
        /(qt_meta|staticMetaObject|qt_static_metacall|\tQtPrivate::)/ { next }
        {
            tab = index($0, "\t")
            o = substr($0, 1, tab - 1); name = substr($0, tab + 1)
            # The source the object was compiled from, under hmi/.
            src = index(o, build "/") == 1 ? substr(o, length(build) + 2) : o
            if (index(src, "hmi/ui/CMakeFiles/vq4_hmi_ui.dir/") == 1)
                src = "ui/" substr(src, length("hmi/ui/CMakeFiles/vq4_hmi_ui.dir/") + 1)
            else if (index(src, "hmi/CMakeFiles/") == 1 && (k = index(substr(src, 16), ".dir/")) > 0)
                src = substr(src, 16 + k + 4)
            sub(/\.o$/, "", src)
            if ((src ": " name) in allowed) { held[src ": " name] = 1; next }
            print "F " (index(o, build "/") == 1 ? substr(o, length(build) + 2) : o) ": " name
            found++
        }
        END {
            for (i = 1; i <= nallowed; i++) if (!(order[i] in held)) print "U " order[i]
            print "#" found + 0
        }' 3<<<"$names")
found=${judged##*#}
list=""
while IFS= read -r line; do
    case $line in
        "U "*) echo "check-program-globals: allowed, but no object holds it: ${line#U }" >&2 ;;
        "F "*) list+="${line#F }"$'\n' ;;
    esac
done <<<"${judged%"#$found"}"
if [ "$found" -ne 0 ]; then
    echo "check-program-globals: changeable data outside the session and the allowed registries:" >&2
    printf '%s' "$list" >&2
    exit 1
fi
n=${objs//[!$'\n']/}
nobjs=$((${#n} + 1))
nallowed=0
if [[ -n $names ]]; then
    n=${names//[!$'\n']/}
    nallowed=$((${#n} + 1))
fi
echo "check-program-globals: $nobjs object files, no changeable data outside" \
    "the allowed registries ($nallowed allowed)"
