#!/usr/bin/env bash
# Runs scripts/check-library-exports.sh on small shared libraries the test builds for itself, in a
# temporary folder of its own, and checks its verdict and what it names.
# Usage: check_library_exports_test.sh <path of check-library-exports.sh> <C++ compiler>
set -uo pipefail
check=${1:?path of check-library-exports.sh}
cxx=${2:?C++ compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_library_exports.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/check_fixtures.sh"

# The gate as the library declares it; its constructor lives in a file of its own, as in the
# library, so that no build inlines it into an export.
cat >"$work/gate.h" <<'EOF'
namespace MscExit {
class Call {
  public:
    Call();
    ~Call();
    bool Refused() const { return refused_; }
  private:
    bool refused_;
};
}  // namespace MscExit
EOF
cat >"$work/gate.cpp" <<'EOF'
#include <atomic>
#include "gate.h"
namespace MscExit {
std::atomic<bool> ending{false};
Call::Call() : refused_(ending.load()) {}
Call::~Call() {}
}  // namespace MscExit
EOF

# What every fixture shares: a module with a flag and an object its done call resets, the export
# frame, the gate line and the export macro of the library.
common='#include <atomic>
#include <memory>
#include "gate.h"
#define API extern "C" __attribute__((visibility("default")))
#define GATE(...) ::MscExit::Call gate; if (gate.Refused()) return __VA_ARGS__
struct Manager { bool valid = true; int Count() const { return 3; } };
std::atomic<bool> g_started{false};
std::unique_ptr<Manager> g_manager;
template <class Body> int Export(const std::atomic<bool>& flag, Body&& body) {
    MscExit::Call call;
    if (call.Refused() || !flag) return -2;
    return body();
}
namespace {
template <class Body> int Run(Body&& body) { return Export(g_started, body); }
}
API int initModule() { GATE(-2); g_manager = std::make_unique<Manager>(); g_started = true; return 0; }
API int doneModule() { GATE(0); g_manager.reset(); g_started = false; return 0; }
API int isValid() { return Run([] { return g_manager->valid ? 1 : 0; }); }
API int count() { GATE(0); if (!g_started) return 0; return g_manager->Count(); }
API void forget() { GATE(); if (g_started) g_manager->valid = false; }
API double twice(double x) { return x * 2.0; }'

# library <name> <flags> <source text>: a shared library as the build makes the library's, with
# everything hidden but the exports.
library() {
    local src=$work/$1.cpp
    printf '%s\n' "$3" >"$src"
    # shellcheck disable=SC2086
    if ! "$cxx" -std=c++20 -fPIC -shared -fvisibility=hidden -I"$work" $2 "$src" "$work/gate.cpp" \
        -o "$work/$1.so" 2>"$work/compile.log"; then
        echo "FAIL $1: the fixture does not compile"
        indent <"$work/compile.log"
        failures=$((failures + 1))
    fi
}

# allow <name> <text>: an allow list.
allow() { printf '%s\n' "$2" >"$work/$1.allow"; }

# expect <library> <allow list> <exit status> [text the output must hold] [text it must not]
expect() {
    local name=$1 list=$2 want=$3 text=${4:-} absent=${5:-} out rc
    out=$("$check" "$work/$name.so" "$work/$list.allow" 2>&1)
    rc=$?
    if [[ -n $absent && $out == *"$absent"* ]]; then
        echo "FAIL $name with $list: output names \"$absent\""
        indent <<<"$out"
        failures=$((failures + 1))
        return
    fi
    judge "$name with $list" "$want" "$text" "$out" "$rc"
}

allow pure '# conversions
twice a pure conversion: touches no module'
allow none '# nothing allowed'

# Gated directly, through the export frame and through a helper of the module; the pure
# conversion stands on the list. Also built as a release build makes it (inlined frames, tail
# jumps).
for flags in -O0 -O2; do
    library "clean$flags" "$flags" "$common"
    expect "clean$flags" pure 0 "every export passes the exit gate or is allowed outside it"
    # Without its entry the conversion is named, and only it.
    expect "clean$flags" none 1 "    twice" "isValid"
done

# The queries of a status display that check their flag and then use the object: each named.
library flag_then_object "-O0" "$common
API int dataNotInDevice() { return g_manager && !g_manager->valid; }
API int dataValid() { if (!g_started) return 0; return g_manager->valid ? 1 : 0; }"
expect flag_then_object pure 1 "    dataNotInDevice" "    count"
expect flag_then_object pure 1 "    dataValid"

# An export whose only gate is the one of another export it calls: what it does itself is
# outside the gate.
library through_export "-O2" "$common
API int validAndCount() { int n = g_manager->Count(); return isValid() + n; }"
expect through_export pure 1 "    validAndCount" "    isValid"

# The list stays as short as the truth: an entry for a gated export, or for a function the
# library does not export, is named; an entry without its reason is refused.
allow gated_entry 'twice a pure conversion
count reads only a number'
expect clean-O0 gated_entry 1 "count passes the gate"
allow gone_entry 'twice a pure conversion
thrice no longer there'
expect clean-O0 gone_entry 1 "thrice is not exported"
allow no_reason 'twice'
expect clean-O0 no_reason 2 "twice has no reason"

expect missing pure 2 "no library at"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
