#!/usr/bin/env bash
# Runs a Windows program under Wine for the Windows tests:
#   tests/windows/wine.sh x86_64|i686 PROGRAM.exe ARGS...
# Each architecture has a Wine prefix of its own (VOLANTIS_WINE_PREFIXES, by default in the
# Windows build's cache), made once: with wine32 installed /usr/bin/wine starts the 32-bit loader,
# so 64-bit programs run under wine64 and never in a 32-bit prefix. VOLANTIS_WINE_DLLS (colon-
# separated folders) is put on the program's DLL path; a packed folder needs none.
set -euo pipefail
[ $# -ge 2 ] || { echo "usage: $0 x86_64|i686 PROGRAM.exe ARGS..." >&2; exit 2; }
arch=$1
shift
prefixes=${VOLANTIS_WINE_PREFIXES:-${XDG_CACHE_HOME:-$HOME/.cache}/volantis-windows/wine}
case "$arch" in
  x86_64) loader=/usr/lib/wine/wine64 ;;
  i686) loader=/usr/lib/wine/wine ;;
  *) echo "wine.sh: unknown architecture $arch" >&2; exit 2 ;;
esac
[ -x "$loader" ] || { echo "wine.sh: $loader is missing: scripts/install-deps.sh windows" >&2; exit 1; }
export WINEPREFIX="$prefixes/$arch" WINEDEBUG=${WINEDEBUG:--all} WINEDLLOVERRIDES="mscoree,mshtml="
[ "$arch" = i686 ] && export WINEARCH=win32
if [ ! -e "$WINEPREFIX/.made" ]; then
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  touch "$WINEPREFIX/.made"
fi
if [ -n "${VOLANTIS_WINE_DLLS:-}" ]; then
  dlls=
  IFS=: read -ra folders <<<"$VOLANTIS_WINE_DLLS"
  for f in "${folders[@]}"; do dlls+="${dlls:+;}Z:${f//\//\\}"; done
  export WINEPATH="$dlls"
fi
exec "$loader" "$@"
