#!/usr/bin/env bash
# Fails when the operator program's own object files define changeable data at namespace scope:
# everything a pass of the program sets up belongs in its ProgramSession. Constants (read-only
# sections, relocated constant tables), the sanitizers' and the compiler's own data and the data
# Qt generates for its meta-objects are not the program's state.
#   scripts/check-program-globals.sh [build dir]      (default build/test)
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${1:-build/test}
objs=$(find "$BUILD/hmi/CMakeFiles/vq4_hmi_lib.dir" "$BUILD/hmi/CMakeFiles/vq4_hmi.dir" -name '*.o' 2>/dev/null || true)
if [ -z "$objs" ]; then
    echo "check-program-globals: no object files of the operator program under $BUILD" >&2
    exit 2
fi
found=0
list=""
for o in $objs; do
    # Symbols of data objects in writable sections (.data, .bss and their named variants); the
    # relocated constant tables live in .data.rel.ro and are left out.
    while IFS= read -r line; do
        list+="${o#"$BUILD"/}: $line"$'\n'
        found=$((found + 1))
    done < <(objdump -t "$o" |
        awk '$3 == "O" && ($4 ~ /^\.(data|bss)(\.|$)/ || $4 == ".data.rel.local") && $4 !~ /\.rel\.ro/ { print $NF }' |
        grep -vE '^(__asan|__odr_asan|__sancov|__ubsan|\.L|_ZGV|DW\.ref\.|_ZZ)' |
        c++filt |
        grep -vE '(qt_meta|staticMetaObject|qt_static_metacall|^QtPrivate::)' || true)
done
if [ "$found" -ne 0 ]; then
    echo "check-program-globals: changeable data at namespace scope outside the session:" >&2
    printf '%s' "$list" >&2
    exit 1
fi
echo "check-program-globals: $(echo "$objs" | wc -l) object files, no changeable data at namespace scope"
