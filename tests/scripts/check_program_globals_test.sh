#!/usr/bin/env bash
# Runs scripts/check-program-globals.sh on small build trees whose object files the test compiles
# for itself, in a temporary folder of its own, and checks its verdict and what it names.
# Usage: check_program_globals_test.sh <path of check-program-globals.sh> <C++ compiler>
set -uo pipefail
check=${1:?path of check-program-globals.sh}
cxx=${2:?C++ compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_program_globals.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "${BASH_SOURCE[0]%/*}/check_fixtures.sh"

# Where the build puts the objects of the program, of main and of the panel layer.
lib=hmi/CMakeFiles/vq4_hmi_lib.dir
main=hmi/CMakeFiles/vq4_hmi.dir
ui=hmi/ui/CMakeFiles/vq4_hmi_ui.dir

# allow <tree> <line>...: the tree's list of allowed names.
allow() {
    local tree=$1
    shift
    printf '%s\n' "$@" >"$work/$tree/allowed"
}

# expect <tree> <exit status> [text the output must hold]
expect() {
    local tree=$1 want=$2 text=${3:-} out rc args=("$work/$1")
    [[ -f $work/$tree/allowed ]] && args+=("$work/$tree/allowed")
    last_out=$(exec "$check" "${args[@]}" 2>&1)
    last_rc=$?
    judge "$tree" "$want" "$text" "$last_out" "$last_rc"
}
# also <tree> <exit status> <text>: what the last run of the check on the tree must hold too.
also() { judge "$1" "$2" "$3" "$last_out" "$last_rc"; }

# What the program may hold: constants, constant tables (the table of pointers is relocated,
# so read-only only after loading), functions and their locals.
constants='#include <cstdio>
extern const int kLimits[] = {1, 2, 3};
extern const char* const kNames[] = {"one", "two"};
constexpr double kScale = 2.5;
int scaled(int i) { int local = kLimits[i % 3]; return static_cast<int>(local * kScale); }
const char* name(int i) { static const char* const kLocal[] = {"a", "b"}; return i ? kNames[i % 2] : kLocal[0]; }'
object constants "$lib/app/tables.cpp.o" "$constants"
object constants "$ui/ui_defs.cpp.o" "$constants"
object constants "$main/app/hmi_entry.cpp.o" 'int main() { return 0; }'
expect constants 0 "3 object files, no changeable data"

# Each kind of changeable data, in each part of the program.
object global "$lib/pages/measure/measure_display.cpp.o" 'int g_count = 0;
int bump() { return ++g_count; }'
expect global 1 "hmi/CMakeFiles/vq4_hmi_lib.dir/pages/measure/measure_display.cpp.o: g_count"

object hidden "$lib/app/cyclic.cpp.o" 'namespace { int g_ticks = 7; }
int tick() { return ++g_ticks; }'
expect hidden 1 "(anonymous namespace)::g_ticks"

object local_static "$lib/app/command_table.cpp.o" '#include <vector>
std::vector<int>& rows() { static std::vector<int> t; return t; }'
expect local_static 1 "hmi/CMakeFiles/vq4_hmi_lib.dir/app/command_table.cpp.o: rows()::t"

object thread_local_data "$lib/library/library.cpp.o" 'thread_local int t_depth = 0;
int enter() { return ++t_depth; }'
expect thread_local_data 1 ": t_depth"

object panel_layer "$lib/app/tables.cpp.o" "$constants"
object panel_layer "$ui/ui_long_call.cpp.o" 'namespace vq4ui { namespace { int g_depth = 0; }
int deeper() { return ++g_depth; } }'
expect panel_layer 1 "hmi/ui/CMakeFiles/vq4_hmi_ui.dir/ui_long_call.cpp.o: vq4ui::(anonymous namespace)::g_depth"

object in_main "$main/app/hmi_entry.cpp.o" 'int g_exit = 0;
int main() { return g_exit; }'
expect in_main 1 ": g_exit"

# A deliberate registry is allowed by its name, with its reason beside it; the rest still fails.
object registry "$lib/library/library.cpp.o" '#include <mutex>
struct Table { int entries[4]; };
Table& table() { static Table lib; return lib; }
std::mutex& lock() { static std::mutex m; return m; }
int g_other = 0;
int other() { return ++g_other; }'
allow registry "# the registries" "library/library.cpp: table()::lib  # one table per process" \
    "library/library.cpp: lock()::m  # guards it"
expect registry 1 ": g_other"
allow registry "library/library.cpp: table()::lib  # one table per process" \
    "library/library.cpp: lock()::m  # guards it" \
    "library/library.cpp: g_other  # a counter of the whole process"
expect registry 0 "no changeable data outside the allowed registries"

# A registry is allowed in its one source file: the same name written anew in another file, a
# page or the panel layer, is new data, whatever namespace hides it.
registries='library/library.cpp: table()::lib  # one table per process
library/library.cpp: lock()::m  # guards it'
object elsewhere "$lib/library/library.cpp.o" '#include <mutex>
struct Table { int entries[4]; };
Table& table() { static Table lib; return lib; }
std::mutex& lock() { static std::mutex m; return m; }'
object elsewhere "$lib/pages/measure/measure_display.cpp.o" 'struct Table { int n; };
namespace { Table& table() { static Table lib; return lib; } }
int rows() { return table().n; }'
object elsewhere "$ui/ui_menu.cpp.o" '#include <mutex>
std::mutex& lock() { static std::mutex m; return m; }'
allow elsewhere "$registries"
expect elsewhere 1 "hmi/CMakeFiles/vq4_hmi_lib.dir/pages/measure/measure_display.cpp.o: (anonymous namespace)::table()::lib"
also elsewhere 1 "hmi/ui/CMakeFiles/vq4_hmi_ui.dir/ui_menu.cpp.o: lock()::m"
object moved "$lib/app/command_table.cpp.o" '#include <mutex>
std::mutex& lock() { static std::mutex m; return m; }'
object moved "$ui/ui_runtime.cpp.o" 'struct Table { int n; };
Table& table() { static Table lib; return lib; }'
allow moved "ui/ui_runtime.cpp: table()::lib  # the panel layer's table" \
    "app/command_table.cpp: lock()::m  # guards it"
expect moved 0 "no changeable data outside the allowed registries (2 allowed)"

# A name allowed without its reason or without its source file is refused, and so is a list that
# is not there.
object no_reason "$lib/library/library.cpp.o" 'struct Table { int n; };
Table& table() { static Table lib; return lib; }'
allow no_reason "library/library.cpp: table()::lib"
expect no_reason 2 "without a reason"
allow no_reason "table()::lib  # one table per process"
expect no_reason 2 "without its source file"
rm "$work/no_reason/allowed"
out=$("$check" "$work/no_reason" "$work/no_reason/allowed" 2>&1)
if [[ $? == 2 ]]; then
    echo "ok   missing_list"
else
    echo "FAIL missing_list: a missing list of allowed names is not refused"
    indent <<<"$out"
    failures=$((failures + 1))
fi

mkdir -p "$work/empty"
expect empty 2 "no object files"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
