# Sourced by the scripts: where the Windows libraries bundle comes from and where it is unpacked.
#
# The bundle (windows-deps-<arch>.tar.xz, its .sha256, mingw.cmake and build-deps.sh) is looked
# for in $TORVANE_WINDOWS_BUNDLE, else in a folder shared/windows beside the checkout or beside
# any folder above it. It is unpacked once per content hash into the user's cache, outside the
# repository, so every checkout and every clean build shares one copy.

torvane_windows_arch=${TORVANE_WINDOWS_ARCH:-i686}
torvane_cache_root=${XDG_CACHE_HOME:-$HOME/.cache}/torvane

# Prints the bundle folder, or nothing when there is none.
torvane_windows_bundle_dir() {
  if [ -n "${TORVANE_WINDOWS_BUNDLE:-}" ]; then
    echo "$TORVANE_WINDOWS_BUNDLE"
    return
  fi
  local dir=$root
  while [ "$dir" != / ]; do
    dir=$(dirname "$dir")
    if [ -f "$dir/shared/windows/windows-deps-$torvane_windows_arch.tar.xz.sha256" ]; then
      echo "$dir/shared/windows"
      return
    fi
  done
}

# Prints the unpacked prefix recorded by the last setup, or nothing.
torvane_windows_prefix() {
  local link=$torvane_cache_root/windows-deps-$torvane_windows_arch
  [ -f "$link/.complete" ] && (cd "$link" && pwd -P)
}
