# What the tests of the house checks share; sourced by each after it has set `work` (its
# temporary folder), `failures` (0) and, for `object`, `cxx` (the C++ compiler).
# A process costs far more than the work of a fixture on a loaded machine: the helpers start
# none they can do without (no dirname, no grep), and each distinct object is compiled once.

indent() { sed 's/^/    /'; }

# folder_for <file>: makes the folder the file goes into, unless it is there.
folder_for() { [[ -d ${1%/*} ]] || mkdir -p "${1%/*}"; }

# judge <tree> <exit status wanted> <text the output must hold, or empty> <output> <exit status>:
# counts a failure, with the check's output, unless the check ended as wanted.
judge() {
    local tree=$1 want=$2 text=$3 out=$4 rc=$5
    if [[ $rc != "$want" ]]; then
        echo "FAIL $tree: exit $rc, expected $want"
        indent <<<"$out"
        failures=$((failures + 1))
    elif [[ -n $text && $out != *"$text"* ]]; then
        echo "FAIL $tree: output lacks \"$text\""
        indent <<<"$out"
        failures=$((failures + 1))
    else
        echo "ok   $tree"
    fi
}

# object <tree> <object path under the tree> <source text>: compiles the source as the build
# compiles the program (position-independent code); a source compiled before is copied.
declare -A compiled=()
object() {
    local tree=$1 obj=$work/$1/$2 cached=${compiled[$3]:-}
    folder_for "$obj"
    if [[ -z $cached ]]; then
        cached=$work/.objects/${#compiled[@]}.o
        folder_for "$cached"
        if ! "$cxx" -std=c++20 -fPIC -x c++ -c - -o "$cached" <<<"$3" 2>"$work/compile.log"; then
            echo "FAIL $tree: the fixture $2 does not compile"
            indent <"$work/compile.log"
            failures=$((failures + 1))
            return
        fi
        compiled[$3]=$cached
    fi
    cp "$cached" "$obj"
}
