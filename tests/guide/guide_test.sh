#!/usr/bin/env bash
# Runs docs/operator-guide.md as written, in a copy of the tree, against a built tree:
#
#   tests/guide/guide_test.sh SOURCE_DIR BUILD_DIR GUIDE_TRIAL
#
# The guide's ```sh blocks run in order in one shell. A line "<!-- check: build -->" before a
# block replaces it with B=BUILD_DIR (the tree is built already), "<!-- check: play -->" with
# GUIDE_TRIAL (which plays the trial: list, register, start the stand-in client, check the
# micro-client items, close), and "<!-- check: skip -->" leaves it out. Then the preparation
# steps run a second time and must keep the operator's edits. Every process the guide starts
# runs in this script's own process group and is stopped on the way out.
set -euo pipefail

source_dir=$(realpath "$1")
build_dir=$(realpath "$2")
trial=$(realpath "$3")
guide=$source_dir/docs/operator-guide.md

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-guide.XXXXXX")
guide_pid=""
finish() {
  local status=$?
  if [ -n "$guide_pid" ]; then
    kill -TERM -- "-$guide_pid" 2>/dev/null || true
    wait "$guide_pid" 2>/dev/null || true
  fi
  [ "$status" = 0 ] || { echo "--- guide output ---"; cat "$work/guide.log" 2>/dev/null || true; }
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT
fail() { echo "guide check: $*" >&2; exit 1; }

# --- the blocks, one file each: NN-<section>.<how>.sh -----------------------------------
mkdir -p "$work/blocks"
awk -v out="$work/blocks" '
  /^## [0-9]+\./ { section = $2 + 0 }
  !inblock && /^<!-- check: [a-z]+ -->$/ { mark = $3; next }
  !inblock && /^```sh[[:space:]]*$/ {
    n++
    file = sprintf("%s/%02d-%02d.%s.sh", out, n, section, mark == "" ? "run" : mark)
    inblock = 1; mark = ""; printf "" > file; next
  }
  inblock && /^```[[:space:]]*$/ { inblock = 0; close(file); next }
  inblock { print > file; next }
  /[^[:space:]]/ { mark = "" }
' "$guide"
ls "$work/blocks"/*.play.sh >/dev/null 2>&1 || fail "the guide has no block marked play"
ls "$work/blocks"/*.build.sh >/dev/null 2>&1 || fail "the guide has no block marked build"

# script FROM TO: the blocks of sections FROM..TO as one script.
script() {
  local from=$1 to=$2 file name section how
  echo 'set -euo pipefail'
  for file in "$work/blocks"/*.sh; do
    name=$(basename "$file" .sh)
    section=$((10#$(echo "$name" | cut -d- -f2 | cut -d. -f1)))
    how=${name##*.}
    [ "$section" -ge "$from" ] && [ "$section" -le "$to" ] || continue
    echo "# --- $name"
    case $how in
      build) echo "B='$build_dir'" ;;
      play) echo "GUIDE_GAME=\$PWD/mylauncher/game QT_QPA_PLATFORM=offscreen '$trial'" ;;
      skip) ;;
      run) cat "$file" ;;
      *) fail "unknown check mark $how in $name" ;;
    esac
  done
}

# --- a copy of the tree, private settings and temporary folders ---------------------------
mkdir -p "$work/tree" "$work/config" "$work/tmp"
tar -C "$source_dir" --exclude='./build*' --exclude=./.git --exclude=./dist \
    --exclude=./mylauncher -cf - . | tar -C "$work/tree" -xf -
export XDG_CONFIG_HOME=$work/config TMPDIR=$work/tmp

run_guide() {  # run_guide SCRIPT: in its own process group, output to guide.log
  # exec keeps the background job's PID for setsid, so the PID names the new group; whatever
  # the guide left running in it (a site, a simulator) ends with the script, pass or fail.
  (cd "$work/tree" && exec setsid bash "$1" >> "$work/guide.log" 2>&1) &
  guide_pid=$!
  local status=0
  wait "$guide_pid" || status=$?
  kill -TERM -- "-$guide_pid" 2>/dev/null || true
  guide_pid=""
  return "$status"
}

script 0 99 > "$work/whole.sh"
run_guide "$work/whole.sh" || fail "the guide's commands failed (exit $?)"
mylauncher=$work/tree/mylauncher
grep -q '^\[  PASSED  \] 1 test' "$work/guide.log" || fail "the trial did not pass"
grep -q '^torvane-pack: wrote ' "$work/guide.log" || fail "torvane-pack did not say what it wrote"
[ -s "$mylauncher/window.png" ] || fail "the launcher wrote no picture of its window"
for file in readme.txt notice.txt; do
  [ -f "$mylauncher/game/$file" ] || fail "the game folder lacks $file"
done

# --- running the preparation again keeps the operator's edits ----------------------------
sed -i 's/^ClientLimit = .*/ClientLimit = 5/' "$mylauncher/settings.ini"
echo '; edited by the operator' >> "$mylauncher/skin/skin.ini"
script 1 8 > "$work/again.sh"
run_guide "$work/again.sh" || fail "running steps 1 to 8 again failed"
grep -q '^ClientLimit = 5$' "$mylauncher/settings.ini" ||
  fail "running the guide again lost the edited settings"
grep -q '^; edited by the operator$' "$mylauncher/skin/skin.ini" ||
  fail "running the guide again lost the edited skin"
[ ! -e "$mylauncher/skin/default" ] || fail "running the guide again nested the skin"

# --- every tool explains itself -------------------------------------------------------------
for tool in tools/pack/torvane-pack tools/miniver/torvane-miniver \
            forwarding/tool/morvex-config tools/mklib/torvane-mklib \
            sim/resourcesite/torvane-resource-site sim/loginserver/torvane-loginsim; do
  help=$("$build_dir/$tool" --help) || fail "$tool --help failed"
  [ "$(printf '%s\n' "$help" | wc -l)" -ge 3 ] || fail "$tool --help says too little: $help"
done
echo "guide check: the guide ran as written and its trial played through"
