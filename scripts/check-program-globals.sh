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
allowed=${2:-"$(dirname "$0")/program-globals.allow"}
if [[ ! -f $allowed ]]; then
    echo "check-program-globals: no list of allowed names $allowed" >&2
    exit 2
fi
allowed=$(cd "$(dirname "$allowed")" && pwd)/$(basename "$allowed")
cd "$(dirname "$0")/.."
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
found=0
list=""
seen=""
# Symbols of data objects in writable sections (.data, .bss, the thread-local .tdata and .tbss,
# and their named variants) of every object, "<object>\t<name>"; the relocated constant tables
# live in .data.rel.ro and are left out. One objdump for all: it is slow to start.
while IFS=$'\t' read -r o name; do
    # The source the object was compiled from, under hmi/.
    src=${o#"$BUILD"/}
    case $src in
        hmi/ui/CMakeFiles/vq4_hmi_ui.dir/*) src=ui/${src#hmi/ui/CMakeFiles/vq4_hmi_ui.dir/} ;;
        hmi/CMakeFiles/*.dir/*) src=${src#hmi/CMakeFiles/*.dir/} ;;
    esac
    src=${src%.o}
    if grep -qxF -- "$src: $name" <<<"$names"; then
        seen+="$src: $name"$'\n'
        continue
    fi
    list+="${o#"$BUILD"/}: $name"$'\n'
    found=$((found + 1))
done < <(echo "$objs" | xargs objdump -t |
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
    grep -vE '(qt_meta|staticMetaObject|qt_static_metacall|'$'\t''QtPrivate::)' || true)
# An allowed name no object holds any more: its line may go.
while IFS= read -r name; do
    [[ -z $name ]] || grep -qxF -- "$name" <<<"$seen" ||
        echo "check-program-globals: allowed, but no object holds it: $name" >&2
done <<<"$names"
if [ "$found" -ne 0 ]; then
    echo "check-program-globals: changeable data outside the session and the allowed registries:" >&2
    printf '%s' "$list" >&2
    exit 1
fi
echo "check-program-globals: $(echo "$objs" | wc -l) object files, no changeable data outside" \
    "the allowed registries ($(grep -c . <<<"$names" || true) allowed)"
