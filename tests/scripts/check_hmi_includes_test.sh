#!/usr/bin/env bash
# Runs scripts/check-hmi-includes.sh on small trees built in a temporary folder of its own and
# checks its verdict and what it names for each.
# Usage: check_hmi_includes_test.sh <path of check-hmi-includes.sh>
set -uo pipefail
check=${1:?path of check-hmi-includes.sh}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_hmi_includes.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0

# put <tree> <file> [included ...]: writes the file with one quoted include per argument.
put() {
    local tree=$1 file=$2
    shift 2
    mkdir -p "$(dirname "$work/$tree/$file")"
    {
        echo "// fixture"
        for inc in "$@"; do echo "#include \"$inc\""; done
    } >"$work/$tree/$file"
}

indent() { sed 's/^/    /'; }

# expect <tree> <exit status> <text the output must hold>
expect() {
    local tree=$1 want=$2 text=$3 out rc
    out=$("$check" "$work/$tree" 2>&1)
    rc=$?
    if [[ $rc != "$want" ]]; then
        echo "FAIL $tree: exit $rc, expected $want"
        indent <<<"$out"
        failures=$((failures + 1))
    elif ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL $tree: output lacks \"$text\""
        indent <<<"$out"
        failures=$((failures + 1))
    else
        echo "ok   $tree"
    fi
}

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
expect two_files 1 "1 include cycles, 0 layer violations: FAILED"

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
expect bypass 1 "layer violation: pages/measure/display.h includes vq4/coninterface.h: an export header outside the library facade"
expect bypass 1 "0 include cycles, 2 layer violations: FAILED"

expect missing_root 2 "no folder"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
