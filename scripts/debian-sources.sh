# shellcheck shell=bash disable=SC2154
# Debian's source packages for the libraries the web and Windows builds compile themselves,
# fetched through a private source list so the machine's apt configuration stays as it is.
# Sourced by scripts/build-web.sh and scripts/build-windows.sh with $cache set to their cache.
apt_dir="$cache/apt"
apt_opts=(-o Dir::Etc::SourceList=/dev/null -o "Dir::Etc::SourceParts=$apt_dir/parts"
          -o "Dir::State::Lists=$apt_dir/lists" -o Dir::Cache="$apt_dir/cache")
apt_ready=
source_version() { # the version of the binary package installed natively, the one to match
  dpkg-query -W -f='${Version}' "$1" | sed 's/^[0-9]*://'
}
fetch_source() ( # PACKAGE VERSION -> the unpacked folder under $cache/src
  # Two builds may share the cache (the Windows ones for both architectures at once): one fetches,
  # the other waits for it.
  local pkg=$1 ver=$2 dir="$cache/src/$1-$2"
  mkdir -p "$cache"
  exec 8>"$cache/.fetch.lock"
  flock 8
  if [ ! -e "$dir/.fetched" ]; then
    if [ -z "$apt_ready" ]; then
      mkdir -p "$apt_dir/parts" "$apt_dir/lists/partial" "$apt_dir/cache/archives/partial"
      if [ -e /etc/apt/sources.list.d/debian.sources ]; then
        sed 's/^Types: deb$/Types: deb-src/' /etc/apt/sources.list.d/debian.sources >"$apt_dir/parts/src.sources"
      else
        sed -n 's/^deb /deb-src /p' /etc/apt/sources.list >"$apt_dir/parts/src.list"
      fi
      apt-get "${apt_opts[@]}" update -qq
      apt_ready=1
    fi
    rm -rf "$dir" && mkdir -p "$dir"
    (cd "$dir" && apt-get "${apt_opts[@]}" source -qq "$pkg=$ver" >/dev/null)
    touch "$dir/.fetched"
  fi
  find "$dir" -mindepth 1 -maxdepth 1 -type d | head -n1
)
