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
# No .NET or HTML engine to install, and no sound card: Wine's ALSA driver only complains.
export WINEPREFIX="$prefixes/$arch" WINEDEBUG=${WINEDEBUG:--all}
export WINEDLLOVERRIDES=${WINEDLLOVERRIDES:-mscoree,mshtml=;winealsa.drv,winepulse.drv=d}
[ "$arch" = i686 ] && export WINEARCH=win32
# ctest starts several programs at once: one makes the prefix, the others wait for it.
mkdir -p "$prefixes"
exec 9>"$prefixes/.$arch.lock"
flock 9
if [ ! -e "$WINEPREFIX/.made" ]; then
  rm -rf "$WINEPREFIX"
  mkdir -p "$WINEPREFIX"
  "$loader" wineboot --init >/dev/null 2>&1
  /usr/lib/wine/wineserver -w
  # Windows keeps its faces in C:\windows\Fonts; Wine keeps its own outside the prefix. The
  # game's stand-in for an unknown family looks where Windows has them.
  cp /usr/share/wine/fonts/tahoma.ttf "$WINEPREFIX/drive_c/windows/Fonts/"
  # Wine links the profile's Pictures, Documents and so on to the Linux home: the tests' files stay
  # inside the prefix, in folders of their own as on Windows.
  for link in "$WINEPREFIX"/drive_c/users/*/*; do
    [ -L "$link" ] && rm "$link" && mkdir "$link"
  done
  touch "$WINEPREFIX/.made"
fi
flock -u 9
exec 9>&-
if [ -n "${VOLANTIS_WINE_DLLS:-}" ]; then
  dlls=
  IFS=: read -ra folders <<<"$VOLANTIS_WINE_DLLS"
  for f in "${folders[@]}"; do dlls+="${dlls:+;}Z:${f//\//\\}"; done
  export WINEPATH="$dlls"
fi
exec "$loader" "$@"
