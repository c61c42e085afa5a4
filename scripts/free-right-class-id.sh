#!/usr/bin/env bash
# Prints the next free Right_Class id: one above every id the seed files under
# resources/schema/seeds give a right class (a module seeds its classes in a
# file of its own). Fails naming any id or class name seeded twice.
#   scripts/free-right-class-id.sh            # e.g. 174
#   scripts/free-right-class-id.sh N          # the next N free ids, one a line
set -euo pipefail
cd "$(dirname "$0")/.."
count="${1:-1}"
awk -v count="$count" '
    FNR == 1 { inblock = 0 }
    /^seed Right_Class[ (]/ { inblock = 1; next }
    inblock && /^[^ \t]/ { inblock = 0 }
    inblock && /^[ \t]+[0-9]/ {
        split($0, cells, "|")
        id = cells[1]; gsub(/[ \t]/, "", id)
        name = cells[2]; gsub(/[ \t]/, "", name)
        if (id in idAt) { printf "%s: id %s also in %s\n", FILENAME, id, idAt[id] > "/dev/stderr"; bad = 1 }
        if (name in nameAt) { printf "%s: class %s also in %s\n", FILENAME, name, nameAt[name] > "/dev/stderr"; bad = 1 }
        idAt[id] = FILENAME; nameAt[name] = FILENAME
        if (id + 0 > top) top = id + 0
    }
    END {
        if (bad) exit 1
        for (i = 1; i <= count; i++) print top + i
    }' resources/schema/seeds/*.kzs
