#!/usr/bin/env bash
# scripts/release on a built tree: the Linux package holds a stripped launcher that still packs
# and reads its configuration, the operator's tools, the documents and what players need.
#
#   tests/guide/release_test.sh SOURCE_DIR BUILD_DIR
set -euo pipefail
source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-release.XXXXXX")
trap 'rm -rf "$work"' EXIT
fail() { echo "release check: $*" >&2; exit 1; }

TORVANE_BUILD_DIR=$build_dir TORVANE_DIST_DIR=$work/dist "$source_dir/scripts/release" \
    > "$work/release.log" 2>&1 || { cat "$work/release.log"; fail "scripts/release failed"; }
package=$(find "$work/dist" -mindepth 1 -maxdepth 1 -type d -name 'torvane-*-linux-*')
[ -n "$package" ] || fail "no package folder in $work/dist"
[ -s "$package.tar.gz" ] || fail "no archive beside $package"

for file in bin/torvane bin/torvane-pack bin/torvane-miniver bin/morvex-config \
            bin/torvane-mklib skin/default/skin.ini examples/launcher-settings.ini \
            docs/operator-guide.md docs/player.md PLAYERS.txt; do
  [ -s "$package/$file" ] || fail "the package lacks $file"
done
if readelf -S "$package/bin/torvane" | grep -qE '\.(symtab|debug_info)'; then
  fail "the launcher is not stripped"
fi
[ "$(stat -c %s "$package/bin/torvane")" -lt "$(stat -c %s "$build_dir/launcher/app/torvane")" ] ||
  fail "the stripped launcher is not smaller"
grep -q 'libqt6widgets6' "$package/PLAYERS.txt" || fail "PLAYERS.txt does not name Qt"
grep -q 'wine' "$package/PLAYERS.txt" || fail "PLAYERS.txt does not mention Wine"
(cd "$package" && sha256sum --quiet -c SHA256SUMS) || fail "SHA256SUMS does not match"

# The stripped launcher packs, and its block reads back: packing it again is refused as
# already packed, which the packer can tell only by reading the block.
pack=$package/bin/torvane-pack
"$pack" --settings "$package/examples/launcher-settings.ini" --launcher "$package/bin/torvane" \
    --out "$work/MyLauncher" --skin "$package/skin/default" > /dev/null ||
  fail "the stripped launcher does not pack"
if "$pack" --settings "$package/examples/launcher-settings.ini" --launcher "$work/MyLauncher" \
    --out "$work/again" 2> "$work/again.err"; then
  fail "a packed launcher was packed again"
fi
grep -q 'already carries a configuration block' "$work/again.err" ||
  fail "the packed block does not read back: $(cat "$work/again.err")"
echo "release check: $(basename "$package") is complete"
