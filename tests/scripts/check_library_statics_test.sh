#!/usr/bin/env bash
# Runs scripts/check-library-statics.sh on small shared libraries the test builds for itself, in
# a temporary folder of its own, and checks its verdict and what it names.
# Usage: check_library_statics_test.sh <path of check-library-statics.sh> <C++ compiler>
set -uo pipefail
check=${1:?path of check-library-statics.sh}
cxx=${2:?C++ compiler}
work=$(mktemp -d "${TMPDIR:-/tmp}/check_library_statics.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
source "$(dirname "${BASH_SOURCE[0]}")/check_fixtures.sh"

# library <name> <source text>: a shared library as the build makes the library's.
library() {
    local src=$work/$1.cpp
    printf '%s\n' "$2" >"$src"
    if ! "$cxx" -std=c++20 -fPIC -shared "$src" -o "$work/$1.so" 2>"$work/compile.log"; then
        echo "FAIL $1: the fixture does not compile"
        indent <"$work/compile.log"
        failures=$((failures + 1))
    fi
}

# expect <name> <exit status> [text the output must hold]
expect() {
    local name=$1 want=$2 text=${3:-} out rc
    out=$("$check" "$work/$name.so" 2>&1)
    rc=$?
    judge "$name" "$want" "$text" "$out" "$rc"
}

# What passes: a global (made at load), a static made once and never destroyed, statics of
# types without a destructor.
clean='#include <atomic>
#include <mutex>
#include <string>
std::string g_name = "global";
std::string& Name() { static std::string& name = *new std::string("kept"); return name; }
std::mutex& Lock() { static std::mutex lock; return lock; }
int Next() { static std::atomic<int> counter{0}; return ++counter; }'
library clean "$clean"
expect clean 0 "clean.so: no function keeps a static that is destroyed at exit"

# A function's static with a destructor, among what passes: named by its function.
library log_text "$clean
const std::string& LogText() { static const std::string text = std::string(\"log \") + g_name; return text; }"
expect log_text 1 "LogText[abi:cxx11]()::text"

# The same inside a class's member and a lambda.
library member "$clean
#include <vector>
struct Table { std::vector<int>& Rows(); };
std::vector<int>& Table::Rows() { static std::vector<int> rows; return rows; }
int Count() { return [] { static std::string seen(\"x\"); return int(seen.size()); }(); }"
expect member 1 "Table::Rows()::rows"
expect member 1 "Count()::{lambda()#1}::operator()() const::seen"

expect missing 2 "no library at"

if ((failures > 0)); then
    echo "$failures case(s) failed"
    exit 1
fi
echo "all cases passed"
