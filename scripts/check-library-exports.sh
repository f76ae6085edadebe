#!/usr/bin/env bash
# Checks the exit gate of the library (vq4_dll/foundation/msc_exit.h) on what the compiler made of
# it: every exported function passes the gate (constructs MscExit::Call), so that once the end
# has begun a client's call is refused before it touches a module the end takes down, and a call
# already running is waited for. An export that touches no module's state may stay outside; it
# then stands on the allow list with its reason.
# The gate counts where the export's own frame reaches it: through the functions of the library
# that it calls (its lambdas, the export frame, its module's helpers), but not through another
# export, whose gate guards only what that export does.
#   scripts/check-library-exports.sh <shared library> [allow list]
# The allow list (default: library-exports.allow beside this script) holds one export a line,
# followed by its reason; # starts a comment. Listing an export that is not there or that passes
# the gate is an error too: the list stays as short as the truth.
# Exit status: 0 clean, 1 an export neither passes the gate nor is allowed, 2 no library or a
# line of the allow list without its reason.
set -euo pipefail
export LC_ALL=C
lib=${1:?shared library}
allow=${2:-$(dirname "${BASH_SOURCE[0]}")/library-exports.allow}
if [[ ! -f $lib ]]; then
    echo "no library at $lib"
    exit 2
fi
if [[ ! -f $allow ]]; then
    echo "no allow list at $allow"
    exit 2
fi

# The allow list: name, then the reason.
declare -A allowed=()
bad=0
while read -r name reason; do
    [[ -z $name || $name == \#* ]] && continue
    if [[ -z $reason || $reason == \#* ]]; then
        echo "$allow: $name has no reason"
        bad=1
    fi
    allowed[$name]=1
done <"$allow"
((bad == 0)) || exit 2

# The library's own functions of default visibility; weak ones are inline code of headers (the
# standard library's among them), not the interface.
exports=$(nm -D --defined-only "$lib" | awk '$2 ~ /^[Ti]$/ && $3 !~ /^_(init|fini)$/ { print $3 }' |
    sort -u)

# Every direct call and jump between the library's functions, as "caller callee"; a call through
# the procedure linkage table names the function it reaches.
edges=$(objdump -d --no-show-raw-insn "$lib" | awk '
    /^[0-9a-f]+ <.*>:$/ { fn = substr($2, 2, length($2) - 3); next }
    /\t(call|jmp)[a-z]* +[0-9a-f]+ <[^>]+>$/ {
        target = $NF
        target = substr(target, 2, length(target) - 2)
        sub(/@plt$/, "", target)
        if (target ~ /\+0x[0-9a-f]+$/) next  # a jump inside a function
        if (target != fn) print fn, target
    }' | sort -u)

# Walks back from the gate's constructor along the calls; an export is marked when it calls a
# marked function, but the walk does not go on through it.
ungated=$(awk -v exports="$exports" '
    BEGIN {
        n = split(exports, list, "\n")
        for (i = 1; i <= n; ++i) exported[list[i]] = 1
    }
    { caller[$2, ++callers[$2]] = $1 }
    END {
        head = 0; tail = 0
        for (callee in callers)
            if (callee ~ /^_ZN7MscExit4CallC[12]Ev$/) { queue[tail++] = callee; marked[callee] = 1 }
        while (head < tail) {
            callee = queue[head++]
            for (i = 1; i <= callers[callee]; ++i) {
                c = caller[callee, i]
                if (c in marked) continue
                marked[c] = 1
                if (!(c in exported)) queue[tail++] = c
            }
        }
        for (e in exported) print e (e in marked ? " gated" : " ungated")
    }' <<<"$edges" | sort)

named=()
stale=()
while read -r name state; do
    [[ -z $name ]] && continue
    if [[ $state == ungated && -z ${allowed[$name]:-} ]]; then
        named+=("$name")
    elif [[ $state == gated && -n ${allowed[$name]:-} ]]; then
        stale+=("$name passes the gate")
    fi
    unset "allowed[$name]"
done <<<"$ungated"
for name in "${!allowed[@]}"; do stale+=("$name is not exported"); done

base=$(basename "$lib")
if ((${#named[@]} > 0 || ${#stale[@]} > 0)); then
    if ((${#named[@]} > 0)); then
        echo "exports of $base that touch module state outside the exit gate:"
        printf '%s\n' "${named[@]}" | sort | c++filt | sed 's/^/    /'
        echo "open each at the gate (vq4::Export, VQ4_EXIT_GATE in vq4_dll/foundation/export_frame.h);"
        echo "an export that touches no module's state goes on $(basename "$allow") with its reason"
    fi
    if ((${#stale[@]} > 0)); then
        echo "entries of $(basename "$allow") to remove:"
        printf '%s\n' "${stale[@]}" | sort | sed 's/^/    /'
    fi
    exit 1
fi
echo "$base: every export passes the exit gate or is allowed outside it"
