#!/usr/bin/env bash
# Fails when a C++ file changed against a base revision is not formatted as
# .clang-format says, and names those files. Only files that differ from the
# base are checked, so a change never has to reformat what it did not touch.
#
#   scripts/check-format.sh [BASE]
#
# BASE defaults to origin/main when that exists, else main (neither: nothing
# is checked). Tracked files changed in the working tree or staged count too,
# and so do new files not yet added (a new module's folder, before its first
# commit; files git ignores do not); deleted files do not.
# CLANG_FORMAT names the program (default clang-format).
set -euo pipefail
cd "$(dirname "$0")/.."

CLANG_FORMAT="${CLANG_FORMAT:-clang-format}"
if ! command -v "$CLANG_FORMAT" >/dev/null; then
  echo "check-format: $CLANG_FORMAT not found (scripts/install-deps.sh installs it)" >&2
  exit 2
fi

base="${1:-}"
if [ -z "$base" ]; then
  if git rev-parse --verify -q origin/main >/dev/null; then
    base=origin/main
  elif git rev-parse --verify -q main >/dev/null; then
    base=main
  else
    # A checkout without main (a detached copy of it): nothing to compare.
    echo "check-format: no main to compare against; nothing checked"
    exit 0
  fi
fi
if ! git rev-parse --verify -q "$base^{commit}" >/dev/null; then
  echo "check-format: no revision '$base'" >&2
  exit 2
fi

# From the common ancestor, so what main gained meanwhile is not counted.
since="$(git merge-base "$base" HEAD)"
patterns=('*.cpp' '*.h' '*.hpp' '*.cc' '*.cxx')
mapfile -d '' files < <(git diff -z --name-only --diff-filter=d "$since" -- "${patterns[@]}"
  git ls-files -z --others --exclude-standard -- "${patterns[@]}")

unformatted=()
for f in "${files[@]}"; do
  [ -f "$f" ] || continue
  if ! "$CLANG_FORMAT" --style=file --dry-run --Werror "$f" >/dev/null 2>&1; then
    unformatted+=("$f")
  fi
done

if [ "${#unformatted[@]}" -gt 0 ]; then
  echo "check-format: not formatted as .clang-format says (run $CLANG_FORMAT -i on them):" >&2
  printf '  %s\n' "${unformatted[@]}" >&2
  exit 1
fi
echo "check-format: ${#files[@]} changed file(s) against $base formatted"
