#!/usr/bin/env bash
# Packs a Windows build into what players download (called by scripts/build-windows.sh):
#   packaging/windows/pack.sh BUILD-DIR LIBRARY-PREFIX x86_64|i686 OUT
# writes OUT/ (the exes, the DLLs they import, the font, README, LICENSE, licences/), OUT.zip
# with that folder at its root, and the installer OUT-setup.exe.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
[ $# -eq 4 ] || { echo "usage: $0 BUILD-DIR LIBRARY-PREFIX x86_64|i686 OUT" >&2; exit 2; }
build=$1 prefix=$2 arch=$3 out=$(realpath -m "${4%/}")
triple=$arch-w64-mingw32
version=$(sed -n 's/^project(Volantis .*VERSION \([0-9.]*\)).*/\1/p' "$top/CMakeLists.txt")

# strip stamps the PE header with the time unless told one: each file keeps its build's time, so a
# second pack of the same build is byte for byte the same.
strip_pe() { # FROM TO
  SOURCE_DATE_EPOCH=$(stat -c %Y "$1") "$triple-strip" -o "$2" "$1"
}

rm -rf "$out" "$out.zip" "$out-setup.exe"
mkdir -p "$out/licences"
for exe in volantis volantis-replay; do
  strip_pe "$build/$exe.exe" "$out/$exe.exe"
done
cp /usr/share/wine/fonts/ms_sans_serif.ttf "$out/"
cp "$top/README.md" "$top/LICENSE" "$out/"

# The DLLs: every import, and theirs, found among the libraries built and the compiler's own;
# what is found in neither is Windows' (kernel32, user32, ...) and stays out.
dll_dirs=("$prefix/bin" "$(dirname "$("$triple-gcc-posix" -print-file-name=libstdc++-6.dll)")"
          "$(dirname "$("$triple-gcc-posix" -print-file-name=libwinpthread-1.dll)")")
pending=("$out/volantis.exe" "$out/volantis-replay.exe")
while [ ${#pending[@]} -gt 0 ]; do
  file=${pending[0]}
  pending=("${pending[@]:1}")
  while read -r dll; do
    [ -e "$out/$dll" ] && continue
    for dir in "${dll_dirs[@]}"; do
      if [ -e "$dir/$dll" ]; then
        strip_pe "$dir/$dll" "$out/$dll"
        pending+=("$out/$dll")
        break
      fi
    done
  done < <("$triple-objdump" -p "$file" | sed -n 's/^\s*DLL Name: //p')
done

# The licences of what ships beside the game, from the Debian packages they were built from
# (libvpx's and libopus' BSD terms, libvpx's with its patent grant); OpenAL Soft is LGPL: its
# licence and where its source is.
for pkg in libsdl2-2.0-0 libsdl2-ttf-2.0-0 libsdl2-image-2.0-0 libfreetype6 libopenal1 libvpx7 \
           libopus0 fonts-wine gcc-mingw-w64-base mingw-w64-common; do
  cp "/usr/share/doc/$pkg/copyright" "$out/licences/$pkg.txt"
done
cp "$here/licences/"*.txt "$out/licences/"
al_version=$(dpkg-query -W -f='${Version}' libopenal-dev)
sed -i "s/@OPENAL_VERSION@/$al_version/g" "$out/licences/OpenAL-Soft-source.txt"

# Windows players open text files in Notepad: CR LF line ends.
for f in "$out/README.md" "$out/LICENSE" "$out/licences/"*.txt; do
  sed -i 's/\r*$/\r/' "$f"
done

(cd "$(dirname "$out")" && zip -qr -X "$(basename "$out").zip" "$(basename "$out")")

makensis -V2 -DVERSION="$version" -DARCH="$arch" -DSOURCE="$out" -DOUTFILE="$out-setup.exe" \
  -DICON="$build/packaging/windows/volantis.ico" "$here/volantis.nsi"
echo "pack: $out, $out.zip ($(du -k "$out.zip" | cut -f1) KiB) and $out-setup.exe" \
  "($(du -k "$out-setup.exe" | cut -f1) KiB)"
