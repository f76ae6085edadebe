#!/usr/bin/env bash
# Runs scripts/check-library-floors.sh on small trees built in a temporary folder of its own and
# checks its verdict and what it names for each.
# Usage: check_library_floors_test.sh <path of check-library-floors.sh>
set -uo pipefail
check=${1:?path of check-library-floors.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_library_floors.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/check_fixtures.sh"

# put <tree> <file> [line ...]: writes the file with one line per argument.
put() {
    local tree=$1 file=$2
    shift 2
    mkdir -p "$(dirname "$work/$tree/$file")"
    {
        echo "// fixture"
        for line in "$@"; do echo "$line"; done
    } >"$work/$tree/$file"
}

# expect <tree> <exit status> <text the output must hold> [build folder of the tree]
expect() {
    local tree=$1 want=$2 text=$3 out rc
    out=$("$check" "$work/$tree" ${4:+"$work/$tree/$4"} 2>&1)
    rc=$?
    judge "$tree" "$want" "$text" "$out" "$rc"
}

# Downward and sideways includes of every floor, both forms; the standard library, Qt, the
# exported headers and a file beside it are no floor.
put clean vq4_dll/foundation/a.h '#include "platform/b.h"' '#include <string>'
put clean vq4_dll/platform/b.h '#include "foundation/a.h"'
put clean vq4_dll/authority/c.cpp '#include "status/s.h"' '#include <foundation/a.h>'
put clean vq4_dll/diagnosis/d.cpp '#include "authority/c.h"' '#include "config/x.h"' \
    '#include "d.h"'
put clean vq4_dll/dialogs/system/e.cpp '#include "vq4graph/g.h"' '#include <QWidget>' \
    '#include "vq4/vclprogress_itf.h"'
put clean vq4_dll/exports/f.cpp '#include "dialogs/system/e.h"' '#  include "measure/m.h"'
put clean vq4graph/g.cpp '#include "plot/p.h"' '#include "contour/k.h"'
put clean tools/vq4manuals/t.cpp '#include "diagnosis/d.h"' '#include "foundation/a.h"'
expect clean 0 "check-library-floors: 8 files, no include reaches a floor above its own"

# Each include that reaches up, as the library had them: authority on diagnosis, the forms on
# the exports' frame (angle brackets too), the graph package and a tool on the forms' texts.
put up vq4_dll/authority/ath.cpp '#include "diagnosis/dgn_link.h"'
put up vq4_dll/dialogs/system/base.h '#include <exports/export_frame.h>'
put up vq4graph/graph.cpp '#include "dialogs/system/vcltext.h"'
put up tools/vq4manuals/writer.cpp '#include "foundation/a.h"' '#include "dialogs/system/vcltext.h"'
expect up 1 "check-library-floors: 4 includes or symbols reach a floor above their own"
expect up 1 "vq4_dll/authority/ath.cpp:2 includes diagnosis/dgn_link.h, a floor above its own"
expect up 1 "vq4_dll/dialogs/system/base.h:2 includes exports/export_frame.h"
expect up 1 "vq4graph/graph.cpp:2 includes dialogs/system/vcltext.h"
expect up 1 "tools/vq4manuals/writer.cpp:3 includes dialogs/system/vcltext.h"

# The lowest floors reach nothing above them: the core on a form, status on the link.
put core vq4_dll/foundation/a.cpp '#include "status/s.h"'
put core vq4_dll/link/l.cpp '#include "cfgmanager/m.h"'
expect core 1 "check-library-floors: 2 includes or symbols reach a floor above their own"

# Link level: an object of the forms using a table only the exports define (declared by hand,
# no include shows it); the exports using the forms is fine, and so are objects whose source is
# gone and symbols defined on the object's own floor or below.
# obj <tree> <object under build/> <C source>: compiles the object; its source file is put too.
obj() {
    local tree=$1 object=$2 code=$3 dir
    dir=$work/$tree/build/$(dirname "$object")
    mkdir -p "$dir"
    printf '%s\n' "$code" >"$work/$tree/src.c"
    cc -c -x c -o "$dir/$(basename "$object")" "$work/$tree/src.c" || echo "FAIL cannot compile $object"
    rm -f "$work/$tree/src.c"
    local rel=${object#*_obj.dir/}
    put "$tree" "vq4_dll/${rel%.o}"
}
lib=vq4_dll/CMakeFiles
obj linked "$lib/vq4_gui_obj.dir/dialogs/system/services.cpp.o" \
    'extern const int moduleHooks; extern int lowest(void); int install(void) { return moduleHooks + lowest(); }'
obj linked "$lib/vq4_gui_obj.dir/exports/hooks.cpp.o" \
    'extern int install(void); const int moduleHooks = 1; int api(void) { return install(); }'
obj linked "$lib/vq4_core_obj.dir/foundation/low.cpp.o" 'int lowest(void) { return 2; }'
expect linked 1 "vq4_gui_obj.dir/dialogs/system/services.cpp.o: uses moduleHooks, defined on the floor of exports/" build
expect linked 1 "check-library-floors: 1 includes or symbols reach a floor above their own" build
rm -f "$work/linked/vq4_dll/dialogs/system/services.cpp"
expect linked 0 "2 files and 2 objects, nothing reaches a floor above its own" build

if ((failures > 0)); then
    echo "$failures fixture cases failed"
    exit 1
fi
echo "every fixture case passed"
