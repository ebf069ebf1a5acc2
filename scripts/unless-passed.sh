#!/usr/bin/env bash
# Runs a check again only when what it reads changed since it last passed, as
# scripts/ctest-changed.py does for ctest's tests:
#   scripts/unless-passed.sh STAMP INPUT... -- COMMAND...
# The key is the contents, modes and names of every INPUT (a file or a folder, all below it;
# symbolic links by their targets' contents), the command line, and the installed versions of
# the Debian packages named in UNLESS_PASSED_PACKAGES. STAMP holds the key of the last pass;
# VOLANTIS_RETEST=1 runs the command whatever it holds. A missing INPUT fails: a check whose
# inputs cannot be told is never taken as passed.
set -euo pipefail
[ $# -ge 3 ] || { echo "usage: $0 STAMP INPUT... -- COMMAND..." >&2; exit 2; }
stamp=$1
shift
inputs=()
while [ $# -gt 0 ] && [ "$1" != -- ]; do
  inputs+=("$1")
  shift
done
[ "${1:-}" = -- ] && [ $# -ge 2 ] || { echo "usage: $0 STAMP INPUT... -- COMMAND..." >&2; exit 2; }
shift

key() {
  local input
  for input in "${inputs[@]}"; do
    [ -e "$input" ] || { echo "unless-passed: $input is missing" >&2; return 1; }
    # Names, modes and contents, in an order that does not depend on the file system's.
    find -L "$input" -type f -printf '%p %m\n' | LC_ALL=C sort
    find -L "$input" -type f -print0 | LC_ALL=C sort -z | xargs -0 -r sha256sum
  done
  printf '%s\n' "$@"
  # shellcheck disable=SC2086 # a list of package names
  [ -z "${UNLESS_PASSED_PACKAGES:-}" ] ||
    dpkg-query -W -f='${Package} ${Version}\n' ${UNLESS_PASSED_PACKAGES} 2>&1
}

hash=$(key "$@" | sha256sum | cut -d' ' -f1)
if [ -z "${VOLANTIS_RETEST:-}" ] && [ "$(cat "$stamp" 2>/dev/null)" = "$hash" ]; then
  echo "unless-passed: nothing changed since $* passed ($stamp)"
  exit 0
fi
rm -f "$stamp"
"$@"
mkdir -p "$(dirname "$stamp")"
echo "$hash" >"$stamp"
