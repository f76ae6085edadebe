#!/usr/bin/env bash
# Checks the rule of the library's exit (vq4_dll/foundation/msc_exit.h) on what the compiler
# made of it: no function of the library keeps a static whose destructor runs at exit. Such a
# static is made at its function's first call; made after the first module started, it is
# destroyed before the modules end at exit, while their threads and done calls may still use it.
# A static made once and never destroyed (`static T& x = *new T(...)`) and a static of a type
# without a destructor pass; so do the library's globals, which are made at load, before any
# module starts.
# It looks for the registration of a destructor (__cxa_atexit) inside a function that is not a
# file's static initialisation, and names the static registered there.
#   scripts/check-library-statics.sh <shared library>
# Exit status: 0 clean, 1 a function keeps a static with a destructor, 2 no library.
set -euo pipefail
export LC_ALL=C
lib=${1:?shared library}
if [[ ! -f $lib ]]; then
    echo "no library at $lib"
    exit 2
fi

# One pass over the code: per function, the last function-local static (_ZZ...) whose address
# was taken before a call of __cxa_atexit.
found=$(objdump -d --no-show-raw-insn "$lib" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3); last = ""; next }
    /<_ZZ[^>+]*>/ {
        match($0, /<_ZZ[^>+]*>/)
        last = substr($0, RSTART + 1, RLENGTH - 2)
        next
    }
    /(call|jmp).*<__cxa_atexit(@plt)?>/ {
        # The static initialisation of a file registers its globals; atexit is the C library one.
        if (fn ~ /^_GLOBAL__sub_I/ || fn ~ /__static_initialization_and_destruction/ || fn == "atexit") next
        print (last == "" ? fn : last)
    }' | sort -u | c++filt)

if [[ -n $found ]]; then
    echo "functions of $(basename "$lib") keep statics that are destroyed at exit:"
    sed 's/^/    /' <<<"$found"
    echo "make each once and never destroy it: static T& x = *new T(...);"
    exit 1
fi
echo "$(basename "$lib"): no function keeps a static that is destroyed at exit"
