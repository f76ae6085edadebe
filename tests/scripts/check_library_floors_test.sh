#!/usr/bin/env bash
# Runs scripts/check-library-floors.sh on small trees built in a temporary folder of its own and
# checks its verdict and what it names for each.
# Usage: check_library_floors_test.sh <path of check-library-floors.sh>
set -uo pipefail
check=${1:?path of check-library-floors.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_library_floors.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "${BASH_SOURCE[0]%/*}/check_fixtures.sh"

# put <tree> <file> [line ...]: writes the file with one line per argument.
put() {
    local tree=$1 file=$2
    shift 2
    folder_for "$work/$tree/$file"
    {
        echo "// fixture"
        for line in "$@"; do echo "$line"; done
    } >"$work/$tree/$file"
}

# expect <tree> <exit status> <text the output must hold> [build folder of the tree]
expect() {
    local tree=$1 want=$2 text=$3
    last_out=$(exec "$check" "$work/$tree" ${4:+"$work/$tree/$4"} 2>&1)
    last_rc=$?
    judge "$tree" "$want" "$text" "$last_out" "$last_rc"
}
# also <tree> <exit status> <text>: what the last run of the check on the tree must hold too.
also() { judge "$1" "$2" "$3" "$last_out" "$last_rc"; }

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
also up 1 "vq4_dll/authority/ath.cpp:2 includes diagnosis/dgn_link.h, a floor above its own"
also up 1 "vq4_dll/dialogs/system/base.h:2 includes exports/export_frame.h"
also up 1 "vq4graph/graph.cpp:2 includes dialogs/system/vcltext.h"
also up 1 "tools/vq4manuals/writer.cpp:3 includes dialogs/system/vcltext.h"

# The lowest floors reach nothing above them: the core on a form, status on the link.
put core vq4_dll/foundation/a.cpp '#include "status/s.h"'
put core vq4_dll/link/l.cpp '#include "cfgmanager/m.h"'
expect core 1 "check-library-floors: 2 includes or symbols reach a floor above their own"

# Link level: an object of the forms using a table only the exports define (declared by hand,
# no include shows it); the exports using the forms is fine, and so are objects whose source is
# gone and symbols defined on the object's own floor or below.
# obj <tree> <object under build/> <C source>: compiles the object; its source file is put too.
obj() {
    local tree=$1 object=$2 code=$3
    folder_for "$work/$tree/build/$object"
    cc -c -x c -o "$work/$tree/build/$object" - <<<"$code" || { echo "FAIL cannot compile $object"; failures=$((failures + 1)); }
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
# The exports use the forms, so the forms' use up closes a circle too.
also linked 1 "link circle of 2 objects: vq4_dll/exports/hooks.cpp, vq4_dll/dialogs/system/services.cpp, in more than one area"
also linked 1 "check-library-floors: 2 includes or symbols reach a floor above their own"
rm -f "$work/linked/vq4_dll/dialogs/system/services.cpp"
expect linked 0 "2 files and 2 objects, nothing reaches a floor above its own" build

# Link level, circles: two areas whose objects use each other are one piece, on one floor too (a
# system window asking a diagnosis printout for its settings, which opens that window); a class
# split over two files of one folder and the ground floor's foundation and platform may.
obj circle "$lib/vq4_gui_obj.dir/dialogs/system/choice.cpp.o" \
    'extern int reportPath(void); int choose(void) { return reportPath(); }'
obj circle "$lib/vq4_gui_obj.dir/dialogs/diagnosis/report.cpp.o" \
    'extern int choose(void); int reportPath(void) { return 1; } int print(void) { return choose(); }'
obj circle "$lib/vq4_gui_obj.dir/dialogs/system/viewer.cpp.o" \
    'extern int dialogShown(void); int viewer(void) { return dialogShown(); }'
obj circle "$lib/vq4_gui_obj.dir/dialogs/system/viewer_dialog.cpp.o" \
    'extern int viewer(void); int dialogShown(void) { return 1; } int open(void) { return viewer(); }'
obj circle "$lib/vq4_core_obj.dir/foundation/startup.cpp.o" \
    'extern int ask(void); int started(void) { return ask(); }'
obj circle "$lib/vq4_core_obj.dir/platform/dialogs.cpp.o" \
    'extern int started(void); int ask(void) { return 0; } int asked(void) { return started(); }'
expect circle 1 "link circle of 2 objects: vq4_dll/dialogs/diagnosis/report.cpp, vq4_dll/dialogs/system/choice.cpp, in more than one area" build
also circle 1 "check-library-floors: 1 includes or symbols reach a floor above their own"
rm -f "$work/circle/build/$lib/vq4_gui_obj.dir/dialogs/system/choice.cpp.o"
expect circle 0 "6 files and 5 objects, nothing reaches a floor above its own" build

# windowfit/ stands under the library and the program alike: Qt, the window system and its own
# headers only, never a file of the library or of the program (whose folders hmi/ holds).
put windowfit_clean windowfit/window_fit.cpp '#include "windowfit/window_fit.h"' '#include <QWidget>' \
    '#include <xcb/xcb.h>' '#include "file_dialog_fit.h"'
expect windowfit_clean 0 "check-library-floors: 1 files, no include reaches a floor above its own"
put windowfit windowfit/window_fit.cpp '#include "windowfit/window_fit.h"' '#include <QWidget>' \
    '#include "ui/ui.h"' '#include <foundation/a.h>'
put windowfit hmi/ui/ui.h
put windowfit vq4_dll/foundation/a.h
expect windowfit 1 "windowfit/window_fit.cpp:4 includes ui/ui.h, a file of the library or the program"
also windowfit 1 "windowfit/window_fit.cpp:5 includes foundation/a.h, a file of the library or the program"
also windowfit 1 "check-library-floors: 2 includes or symbols reach a floor above their own"

# Includes the text alone did not show: through a macro, through a link in the core's folder to a
# form's header, and in files of other kinds than .h and .cpp, which are read like any other.
put macro vq4_dll/foundation/a.cpp '#define FORM "dialogs/system/vcltext.h"' '#include FORM'
expect macro 1 "vq4_dll/foundation/a.cpp:3 includes FORM, an include the check cannot follow"

put linked_header vq4_dll/dialogs/system/vcltext.h
put linked_header vq4_dll/foundation/a.cpp '#include "foundation/text.h"'
ln -s ../dialogs/system/vcltext.h "$work/linked_header/vq4_dll/foundation/text.h"
expect linked_header 1 "vq4_dll/foundation/a.cpp:2 includes foundation/text.h, a floor above its own"
put linked_folder vq4_dll/dialogs/system/vcltext.h
put linked_folder vq4_dll/status/s.cpp '#include "status/forms/vcltext.h"'
ln -s ../dialogs/system "$work/linked_folder/vq4_dll/status/forms"
expect linked_folder 1 "vq4_dll/status/s.cpp:2 includes status/forms/vcltext.h, a floor above its own"

for ext in hpp inc inl; do
    put "kind_$ext" vq4_dll/link/l.cpp "#include \"link/l_parts.$ext\""
    put "kind_$ext" "vq4_dll/link/l_parts.$ext" '#include "config/cfg.h"' '#include "dialogs/system/vcltext.h"'
    expect "kind_$ext" 1 "vq4_dll/link/l_parts.$ext:3 includes dialogs/system/vcltext.h, a floor above its own"
done

# With the build folder, what the compiler read: a directive the preprocessor joins over two
# lines names nothing the text shows, but the compiler's dependencies name the file it read.
# compile <tree> <file>...: builds the files as a Ninja build does, keeping what each read in the
# build folder's dependency log; without ninja (DEPFILES=1), in the .d files the compiler wrote.
compile() {
    local tree=$1 dir=$work/$1/build
    shift
    mkdir -p "$dir"
    {
        printf 'rule cc\n  command = cc -I%s -MD -MF $out.d -x c -c $in -o $out\n' "$work/$tree/vq4_dll"
        printf '  deps = gcc\n  depfile = $out.d\n'
        for f in "$@"; do printf 'build %s.o: cc %s\n' "${f//\//_}" "$work/$tree/$f"; done
    } >"$dir/build.ninja"
    if [[ ${DEPFILES:-} != 1 ]] && command -v ninja >/dev/null; then
        ninja -C "$dir" >"$work/compile.log" 2>&1
    else
        for f in "$@"; do
            cc -I"$work/$tree/vq4_dll" -MD -MF "$dir/${f//\//_}.o.d" -x c -c "$work/$tree/$f" \
                -o "$dir/${f//\//_}.o"
        done >"$work/compile.log" 2>&1
    fi || { echo "FAIL $tree: the fixture does not compile"; indent <"$work/compile.log"; failures=$((failures + 1)); }
}
for deps in ninja depfiles; do
    depfiles=""
    [[ $deps == ninja ]] || depfiles=1
    put "read_$deps" vq4_dll/foundation/a.h
    put "read_$deps" vq4_dll/dialogs/system/vcltext.h
    put "read_$deps" vq4_dll/status/s.cpp '#include "foundation/a.h"'
    DEPFILES=$depfiles compile "read_$deps" vq4_dll/status/s.cpp
    expect "read_$deps" 0 "1 sources read as the compiler read them" build
    printf '%s\n' '# \' '  include "dialogs/system/vcltext.h"' >>"$work/read_$deps/vq4_dll/status/s.cpp"
    rm -rf "$work/read_$deps/build"
    DEPFILES=$depfiles compile "read_$deps" vq4_dll/status/s.cpp
    expect "read_$deps" 1 "vq4_dll/status/s.cpp reads vq4_dll/dialogs/system/vcltext.h, a floor above its own" build
done

if ((failures > 0)); then
    echo "$failures fixture cases failed"
    exit 1
fi
echo "every fixture case passed"
