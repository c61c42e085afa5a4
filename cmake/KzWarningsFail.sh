#!/bin/sh
# Compile launcher of -DKZ_WERROR=ON: runs one compile (the rest of the
# command line, ccache included) and fails it when the compiler warned. The
# compile line itself stays as without the option, so both builds share the
# compiler cache (ccache replays a cached unit's warnings, so a hit fails the
# same way). A failed unit loses its object file and is compiled again next
# time.
log=$(mktemp "${TMPDIR:-/tmp}/kz-warnings.XXXXXX") || exit 1
"$@" 2>"$log"
status=$?
cat "$log" >&2
# A warning names its option ("[-Wunused-variable]") in every language the
# compiler speaks; the locale is left alone, since ccache hashes it.
if [ "$status" -eq 0 ] && grep -Eq 'warning:|\[-W[[:alnum:]=_+-]+\]' "$log"; then
  object=""
  previous=""
  for arg in "$@"; do
    [ "$previous" = "-o" ] && object=$arg
    previous=$arg
  done
  [ -n "$object" ] && rm -f "$object"
  echo "error: the compiler warned, and warnings are errors in this build (KZ_WERROR)" >&2
  status=1
fi
rm -f "$log"
exit "$status"
