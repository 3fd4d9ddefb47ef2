#!/usr/bin/env bash
# scripts/release on a built tree: the package holds a stripped launcher that still packs and
# reads its configuration, the operator's tools, the documents and what players need.
#
#   tests/guide/release_test.sh SOURCE_DIR BUILD_DIR                  the Linux package
#   tests/guide/release_test.sh SOURCE_DIR BUILD_DIR WINDOWS_BUILD    the Windows package
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
windows_build=${3:+$(realpath "$3")}
work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "release check: $*" >&2; exit 1; }

if [ -z "$windows_build" ]; then
  half=linux launcher=torvane built=$build_dir/launcher/app/torvane
  symbols() { readelf -S "$1"; }
else
  half=windows launcher=torvane.exe built=$windows_build/launcher/app/torvane.exe
  symbols() { i686-w64-mingw32-objdump -h "$1"; }
fi
TORVANE_BUILD_DIR=$build_dir TORVANE_WINDOWS_BUILD_DIR=$windows_build TORVANE_DIST_DIR=$work/dist \
    "$source_dir/scripts/release" "--$half" > "$work/release.log" 2>&1 ||
  { cat "$work/release.log"; fail "scripts/release failed"; }
package=$(find "$work/dist" -mindepth 1 -maxdepth 1 -type d -name "torvane-*-$half-*")
[ -n "$package" ] || fail "no package folder in $work/dist"
[ -s "$package.tar.gz" ] || fail "no archive beside $package"

for file in "bin/$launcher" bin/torvane-pack bin/torvane-miniver bin/morvex-config \
            bin/torvane-mklib skin/default/skin.ini examples/launcher-settings.ini \
            docs/operator-guide.md docs/player.md PLAYERS.txt; do
  [ -s "$package/$file" ] || fail "the package lacks $file"
done
if symbols "$package/bin/$launcher" | grep -qE '\.(symtab|debug_info)'; then
  fail "the launcher is not stripped"
fi
[ "$(stat -c %s "$package/bin/$launcher")" -lt "$(stat -c %s "$built")" ] ||
  fail "the stripped launcher is not smaller"
if [ "$half" = linux ]; then
  grep -q 'libqt6widgets6' "$package/PLAYERS.txt" || fail "PLAYERS.txt does not name Qt"
  grep -q 'wine' "$package/PLAYERS.txt" || fail "PLAYERS.txt does not mention Wine"
else
  grep -q 'no DLL' "$package/PLAYERS.txt" || fail "PLAYERS.txt does not say what travels"
fi
(cd "$package" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# The stripped launcher packs, and its block reads back: packing it again is refused as
# already packed, which the packer can tell only by reading the block.
pack=$package/bin/torvane-pack
"$pack" --settings "$package/examples/launcher-settings.ini" --launcher "$package/bin/$launcher" \
    --out "$work/MyLauncher" --skin "$package/skin/default" > /dev/null ||
  fail "the stripped launcher does not pack"
if "$pack" --settings "$package/examples/launcher-settings.ini" --launcher "$work/MyLauncher" \
    --out "$work/again" 2> "$work/again.err"; then
  fail "a packed launcher was packed again"
fi
grep -q 'already carries a configuration block' "$work/again.err" ||
  fail "the packed block does not read back: $(cat "$work/again.err")"
echo "release check: $(basename "$package") is complete"
