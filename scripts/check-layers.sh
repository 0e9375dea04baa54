#!/bin/sh
# Fails on an include that reaches across the layers (see "How the code is laid out" in doc/developers.md):
# common < platform < schema < enginecore < the two engines side by side; the programs reach an engine only
# through the factory and the engine interface, so only their mains (and test programs) include an engine.
set -eu
cd "$(dirname "$0")/.."

found=0

# The quoted includes of the sources below a folder, as "file:line:#include ...".
includes() {
    grep -rnE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"' "$@" --include='*.cpp' --include='*.h' 2>/dev/null || true
}

# Reports each include of a file under $1 whose path starts with one of the folders in $3 ($2: a grep -v pattern
# for the files the rule leaves out, or "").
forbid() {
    folder=$1
    spare=$2
    shift 2
    for target in "$@"; do
        hits=$(includes "$folder" | grep -E ":#[[:space:]]*include[[:space:]]*\"$target/" || true)
        if [ -n "$spare" ] && [ -n "$hits" ]; then
            hits=$(printf '%s\n' "$hits" | grep -vE "$spare" || true)
        fi
        if [ -n "$hits" ]; then
            printf '%s\n' "$hits" | sed "s|^|$folder may not include $target/: |" >&2
            found=1
        fi
    done
}

tests='^[^:]*/tests/'
# What a program's own start may include: its main, its program folder and the screenshot tool.
starts='^([^:]*/main\.cpp|admin/Zorvane/|client/program/|tools/[^/:]+/program/|tools/screenshots/|tools/createdb/)'

forbid common "" platform schema enginecore engine seatstore ui admin client balance tools
forbid platform "$tests" schema enginecore engine seatstore ui admin client balance tools
forbid schema "$tests" enginecore engine seatstore ui admin client balance tools
forbid enginecore "$tests" engine seatstore ui admin client balance tools
forbid engine "" seatstore
forbid seatstore "" engine
forbid engine "$tests" ui admin client balance tools
forbid seatstore "$tests" ui admin client balance tools
for program in admin client balance tools; do
    forbid "$program" "$tests|$starts" engine seatstore
done

# Only the tests' own support may lower what a new password hash costs.
hits=$(includes common platform schema enginecore engine seatstore ui admin client balance tools bench \
    | grep -E ':#[[:space:]]*include[[:space:]]*"platform/PasswordHashCost\.h"' \
    | grep -vE "$tests|^platform/PasswordHash\.cpp:" || true)
if [ -n "$hits" ]; then
    printf '%s\n' "$hits" | sed 's|^|only tests may include platform/PasswordHashCost.h: |' >&2
    found=1
fi

if [ "$found" -ne 0 ]; then
    echo "check-layers: includes across the layers (see doc/developers.md, How the code is laid out)" >&2
    exit 1
fi
echo "check-layers: the includes keep to the layers"
