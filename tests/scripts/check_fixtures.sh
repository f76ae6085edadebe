# What the tests of the house checks share; sourced by each after it has set `work` (its
# temporary folder), `failures` (0) and, for `object`, `cxx` (the C++ compiler).

indent() { sed 's/^/    /'; }

# judge <tree> <exit status wanted> <text the output must hold, or empty> <output> <exit status>:
# counts a failure, with the check's output, unless the check ended as wanted.
judge() {
    local tree=$1 want=$2 text=$3 out=$4 rc=$5
    if [[ $rc != "$want" ]]; then
        echo "FAIL $tree: exit $rc, expected $want"
        indent <<<"$out"
        failures=$((failures + 1))
    elif [[ -n $text ]] && ! grep -qF -- "$text" <<<"$out"; then
        echo "FAIL $tree: output lacks \"$text\""
        indent <<<"$out"
        failures=$((failures + 1))
    else
        echo "ok   $tree"
    fi
}

# object <tree> <object path under the tree> <source text>: compiles the source as the build
# compiles the program (position-independent code).
object() {
    local tree=$1 obj=$2 src=$work/$1.$RANDOM.cpp
    printf '%s\n' "$3" >"$src"
    mkdir -p "$(dirname "$work/$tree/$obj")"
    if ! "$cxx" -std=c++20 -fPIC -c "$src" -o "$work/$tree/$obj" 2>"$work/compile.log"; then
        echo "FAIL $tree: the fixture $obj does not compile"
        indent <"$work/compile.log"
        failures=$((failures + 1))
    fi
}
