#!/usr/bin/env bash
# Runs scripts/check-hmi-includes.sh on small trees built in a temporary folder of its own and
# checks its verdict and what it names for each.
# Usage: check_hmi_includes_test.sh <path of check-hmi-includes.sh> <C++ compiler>
set -uo pipefail
check=${1:?path of check-hmi-includes.sh}
cxx=${2:?C++ compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_hmi_includes.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "${BASH_SOURCE[0]%/*}/check_fixtures.sh"

# Each tree is a small project: the program under <tree>/hmi (the root the check is given), the
# library under <tree>/vq4_dll.
# put <tree> <file under hmi/> [included ...]: writes the file with one include per argument,
# quoted, or in angle brackets where the argument stands in them.
put() {
    local tree=$1 file=$2
    shift 2
    put_beside "$tree" "hmi/$file" "$@"
}

# put_beside <tree> <file under the tree> [included ...]: the same for a file outside hmi/.
put_beside() {
    local tree=$1 file=$2
    shift 2
    folder_for "$work/$tree/$file"
    {
        echo "// fixture"
        for inc in "$@"; do
            if [[ $inc == \<*\> ]]; then
                echo "#  include $inc"
            else
                echo "#include \"$inc\""
            fi
        done
    } >"$work/$tree/$file"
}

# commands <tree> <file under hmi/> <include folder under the tree>...: writes the tree's
# compile_commands.json with this one file and its -I folders, as a build of the tree would.
commands() {
    local tree=$1 file=$2 flags=""
    shift 2
    for dir in "$@"; do flags+=" -I$work/$tree/$dir"; done
    cat >"$work/$tree/compile_commands.json" <<EOF
[
{
  "directory": "$work/$tree/build",
  "command": "/usr/bin/c++ -DQT_CORE_LIB$flags -isystem /usr/include/x86_64-linux-gnu/qt6 -o x.o -c $work/$tree/hmi/$file",
  "file": "$work/$tree/hmi/$file"
}
]
EOF
}

# expect <tree> <exit status> <text the output must hold>: the check on <tree>/hmi, with the
# tree's compile_commands.json when it has one and its build folder when it was compiled.
expect() {
    local tree=$1 want=$2 text=$3 out rc args=("$work/$1/hmi" "")
    [[ -f $work/$tree/compile_commands.json ]] && args[1]=$work/$tree/compile_commands.json
    [[ -d $work/$tree/build ]] && args+=("$work/$tree/build")
    last_out=$(exec "$check" "${args[@]}" 2>&1)
    last_rc=$?
    judge "$tree" "$want" "$text" "$last_out" "$last_rc"
}
# also <tree> <exit status> <text>: what the last run of the check on the tree must hold too.
also() { judge "$1" "$2" "$3" "$last_out" "$last_rc"; }

# A clean tree in every layer; outside includes (Qt, vq4/, plot/) and ".." paths are ignored,
# and a .h/.cpp pair whose .cpp includes its own header is one module, not a cycle.
put clean app/main.cpp app/session.h ui/ui.h QWidget vq4/coninterface.h plot/plot_widget.h
put clean app/session.h
put clean app/session.cpp session.h ../ui/ui.h
put clean pages/measure/cyclic.h ../../app/session.h
put clean pages/measure/cyclic.cpp cyclic.h display.h ui/ui.h app/session.h
put clean pages/measure/display.h
put clean ui/ui.h ui_panel.h
put clean ui/ui_panel.h
put clean ui/ui_panel.cpp ui_panel.h QTimer
expect clean 0 "check-hmi-includes: 6 modules, 7 arrows, no cycle, no layer violation"

# A header and its source including each other are still one module.
put pair a.h a.cpp
put pair a.cpp a.h
expect pair 0 "1 modules, 0 arrows, no cycle"

put two_files a.h b.h
put two_files b.h a.h
expect two_files 1 "include cycle: a -> b -> a"
also two_files 1 "1 include cycles, 0 layer violations: FAILED"

# Three modules, the loop closed by a source file, each found from the including file's folder.
put three x/a.h ../y/b.h
put three x/a.cpp a.h
put three y/b.h c.h
put three y/c.h
put three y/c.cpp c.h ../x/a.h
expect three 1 "include cycle: x/a -> y/b -> y/c -> x/a"

put page_to_page pages/measure/cyclic.cpp pages/config/vq_config.h
put page_to_page pages/config/vq_config.h
expect page_to_page 1 "layer violation: pages/measure/cyclic.cpp includes pages/config/vq_config.h"

put app_to_page app/main.cpp ../pages/measure/cyclic.h
put app_to_page pages/measure/cyclic.h
expect app_to_page 1 "layer violation: app/main.cpp includes pages/measure/cyclic.h"

put ui_outside ui/ui_panel.cpp ../callback.h
put ui_outside callback.h
expect ui_outside 1 "layer violation: ui/ui_panel.cpp includes callback.h"

# With the library facade, the export headers stay inside it; a tree without library/ (the clean
# one above) is not held to this.
put facade library/library.h link_status.h
put facade library/link_status.h types.h
put facade library/types.h vq4/coninterface.h
put facade library/link_status.cpp link_status.h dll_exports.h
put facade library/dll_exports.h vq4/stsinterface.h
put facade app/main.cpp ../library/library.h vq4/vq4_api.h
put facade pages/measure/display.cpp library/types.h
expect facade 0 "check-hmi-includes: 6 modules, 5 arrows, no cycle, no layer violation"

put bypass library/dll_exports.h vq4/stsinterface.h
put bypass app/cyclic.cpp ../library/dll_exports.h
put bypass pages/measure/display.h vq4/coninterface.h
expect bypass 1 "layer violation: app/cyclic.cpp includes ../library/dll_exports.h: an export header outside the library facade"
also bypass 1 "layer violation: pages/measure/display.h includes vq4/coninterface.h: an export header outside the library facade"
also bypass 1 "0 include cycles, 2 layer violations: FAILED"

# Angle brackets are includes too, found on the include path the build gives the program.
put angle_app_to_page app/hmi_main.cpp "<pages/protect/def_pa.h>" "<QWidget>"
put angle_app_to_page pages/protect/def_pa.h
expect angle_app_to_page 1 "layer violation: app/hmi_main.cpp includes pages/protect/def_pa.h: the program frame includes a page"

put angle_ui_to_app ui/ui_panel.cpp "<app/program_session.h>" "<poll.h>"
put angle_ui_to_app app/program_session.h
expect angle_ui_to_app 1 "layer violation: ui/ui_panel.cpp includes app/program_session.h: the panel layer includes a file outside ui/"

# The library's internals (anything of vq4_dll/ but its exported interface) stay out of the
# program but for its facade. The panel layer reached one through an include folder of its own
# (vq4_dll/), which the build's compile_commands.json names.
put ui_internal ui/ui_panel.cpp ui_panel.h dialogs/system/vclscreenfit.h
put ui_internal ui/ui_panel.h
put_beside ui_internal vq4_dll/dialogs/system/vclscreenfit.h
commands ui_internal ui/ui_panel.cpp hmi/ui/.. vq4_dll
expect ui_internal 1 "layer violation: ui/ui_panel.cpp includes vq4_dll/dialogs/system/vclscreenfit.h: the library's internals outside the library facade"
also ui_internal 1 "0 include cycles, 1 layer violations: FAILED"

# The rest of the program finds the whole project through the plot's include folder; the facade
# may reach the internals and the exported interface, a page neither.
put internal app/cyclic.cpp vq4_dll/dialogs/system/vclscreenfit.h
put internal library/dialogs.cpp "<vq4/vcltext_itf.h>" vq4_dll/foundation/text.h
put internal pages/measure/display.cpp "<vq4/vcltext_itf.h>" "<foundation/text.h>"
put_beside internal vq4_dll/dialogs/system/vclscreenfit.h
put_beside internal vq4_dll/foundation/text.h
put_beside internal vq4_dll/include/vq4/vcltext_itf.h
expect internal 1 "layer violation: app/cyclic.cpp includes vq4_dll/dialogs/system/vclscreenfit.h: the library's internals outside the library facade"
also internal 1 "layer violation: pages/measure/display.cpp includes vq4/vcltext_itf.h: an export header outside the library facade"
also internal 1 "0 include cycles, 2 layer violations: FAILED"

# Only main includes the composition root, which knows every page.
put root_include program_pages.h
put root_include program_pages.cpp program_pages.h pages/measure/measure.h
put root_include pages/measure/measure.h
put root_include app/hmi_entry.cpp program_pages.h
put root_include app/hmi_main.cpp ../program_pages.h
put root_include ui/ui.h "<program_pages.h>"
expect root_include 1 "layer violation: app/hmi_main.cpp includes program_pages.h: the composition root outside main"
also root_include 1 "layer violation: ui/ui.h includes program_pages.h"
also root_include 1 "0 include cycles, 2 layer violations: FAILED"

# Includes the text alone did not show. Through a macro: nothing on the line says what it names.
put macro pages/configuration/vq_config.h
put macro pages/measure/cyclic.cpp
printf '%s\n' '#define HEADER "../configuration/vq_config.h"' '#include HEADER' \
    >>"$work/macro/hmi/pages/measure/cyclic.cpp"
expect macro 1 "layer violation: pages/measure/cyclic.cpp includes HEADER: an include the check cannot follow"

# Through a link: the page's own header is the other page's.
put linked pages/configuration/vq_config.h
put linked pages/measure/cyclic.cpp config_view.h
ln -s ../configuration/vq_config.h "$work/linked/hmi/pages/measure/config_view.h"
expect linked 1 "layer violation: pages/measure/cyclic.cpp includes pages/configuration/vq_config.h: a page includes another page"

# Through a file of another kind than .h and .cpp, which is read like any other.
for ext in hpp inc inl; do
    put "kind_$ext" pages/configuration/vq_config.h
    put "kind_$ext" pages/measure/cyclic.cpp "cyclic_parts.$ext"
    put "kind_$ext" "pages/measure/cyclic_parts.$ext" ../configuration/vq_config.h
    expect "kind_$ext" 1 "layer violation: pages/measure/cyclic_parts.$ext includes pages/configuration/vq_config.h: a page includes another page"
done

# Through a new folder, which no layer names: it would be held to no rule.
put new_folder pages/configuration/vq_config.h
put new_folder pages/measure/cyclic.cpp ../../shared/bridge.h
put new_folder shared/bridge.h ../pages/configuration/vq_config.h
expect new_folder 1 "layer violation: shared/bridge.h: a folder no layer names"

# Through a header outside the program: the plot's (or the graph package's) header is compiled
# inside the page that includes it, and the program's include folders find the other page for it,
# in either include form.
put plot_bridge pages/configuration/vq_config.h
put plot_bridge pages/measure/cyclic.cpp plot/plot_bridge.h "<vq4graph/graph_bridge.h>"
put_beside plot_bridge plot/plot_bridge.h pages/configuration/vq_config.h
put_beside plot_bridge vq4graph/graph_bridge.h "<app/session.h>" ../hmi/pages/configuration/vq_config.h
put plot_bridge app/session.h
expect plot_bridge 1 "layer violation: plot/plot_bridge.h includes hmi/pages/configuration/vq_config.h: a file outside the program includes the program"
also plot_bridge 1 "layer violation: vq4graph/graph_bridge.h includes hmi/app/session.h: a file outside the program includes the program"
also plot_bridge 1 "layer violation: vq4graph/graph_bridge.h includes hmi/pages/configuration/vq_config.h"
also plot_bridge 1 "0 include cycles, 3 layer violations: FAILED"

# With the build folder the check reads what the compiler read: a directive the preprocessor joins
# over two lines names nothing the text shows, but the compiler's dependencies name the file.
# compile <tree> <file under hmi/>...: builds the files as a Ninja build does, keeping what each
# read in the build folder's dependency log; without ninja, in the .d files the compiler wrote.
compile() {
    local tree=$1 dir=$work/$1/build
    shift
    mkdir -p "$dir"
    {
        printf 'rule cxx\n  command = %s -std=c++20 -I%s -MD -MF $out.d -c $in -o $out\n' \
            "$cxx" "$work/$tree/hmi"
        printf '  deps = gcc\n  depfile = $out.d\n'
        for f in "$@"; do printf 'build %s.o: cxx %s\n' "${f//\//_}" "$work/$tree/hmi/$f"; done
    } >"$dir/build.ninja"
    if [[ ${DEPFILES:-} != 1 ]] && command -v ninja >/dev/null; then
        ninja -C "$dir" >"$work/compile.log" 2>&1
    else
        for f in "$@"; do
            "$cxx" -std=c++20 -I"$work/$tree/hmi" -MD -MF "$dir/${f//\//_}.o.d" \
                -c "$work/$tree/hmi/$f" -o "$dir/${f//\//_}.o"
        done >"$work/compile.log" 2>&1
    fi || { echo "FAIL $tree: the fixture does not compile"; indent <"$work/compile.log"; failures=$((failures + 1)); }
}
for deps in ninja depfiles; do
    depfiles=""
    [[ $deps == ninja ]] || depfiles=1
    put "read_clean_$deps" app/session.h
    put "read_clean_$deps" pages/measure/cyclic.h ../../app/session.h
    put "read_clean_$deps" pages/measure/cyclic.cpp cyclic.h app/session.h
    put "read_clean_$deps" app/session.cpp session.h
    DEPFILES=$depfiles compile "read_clean_$deps" pages/measure/cyclic.cpp app/session.cpp
    expect "read_clean_$deps" 0 "no layer violation; 2 sources read as the compiler read them"

    put "joined_$deps" pages/configuration/vq_config.h
    put "joined_$deps" pages/measure/cyclic.cpp cyclic.h
    put "joined_$deps" pages/measure/cyclic.h
    printf '%s\n' '# \' '  include "pages/configuration/vq_config.h"' \
        >>"$work/joined_$deps/hmi/pages/measure/cyclic.cpp"
    DEPFILES=$depfiles compile "joined_$deps" pages/measure/cyclic.cpp
    expect "joined_$deps" 1 "layer violation: pages/measure/cyclic.cpp reads hmi/pages/configuration/vq_config.h, which no include the check followed reaches"

    # What the text shows stays named beside what the compiler read.
    put "macro_read_$deps" pages/configuration/vq_config.h
    put "macro_read_$deps" pages/measure/cyclic.cpp
    printf '%s\n' '#define HEADER "pages/configuration/vq_config.h"' '#include HEADER' \
        >>"$work/macro_read_$deps/hmi/pages/measure/cyclic.cpp"
    DEPFILES=$depfiles compile "macro_read_$deps" pages/measure/cyclic.cpp
    expect "macro_read_$deps" 1 "layer violation: pages/measure/cyclic.cpp includes HEADER: an include the check cannot follow"
    also "macro_read_$deps" 1 "0 include cycles, 2 layer violations: FAILED"
done

expect missing_root 2 "no folder"
put missing_commands app/a.cpp
out=$("$check" "$work/missing_commands/hmi" "$work/missing_commands/compile_commands.json" 2>&1)
if [[ $? == 2 ]] && grep -qF "no file" <<<"$out"; then
    echo "ok   missing_commands"
else
    echo "FAIL missing_commands: a missing compile_commands.json is not refused"
    indent <<<"$out"
    failures=$((failures + 1))
fi

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
