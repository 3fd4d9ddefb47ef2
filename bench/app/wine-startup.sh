#!/usr/bin/env bash
# Start-up time and memory of the launcher: torvane.exe under Wine next to the Linux program,
# measured in the same run on the same machine (a record, not a goal: Wine is not Windows).
#   bench/app/wine-startup.sh [runs]      after scripts/build --windows (default 5 runs)
# Both programs are packed with the default skin and the built-in server list into a game
# folder of their own and started with the offscreen platform. Per run it reports
#   window: from the start until the image key library lies in the game folder, which the
#           launcher writes right after its main window is built and bound;
#   exit:   from the start until the program has saved its window (picture mode, once the
#           start-up check has ended, plus the picture's 500 ms delay) and ended.
# Then the resident memory (working set) of each program idling for 10 s after its window; under
# Wine that includes Wine's own libraries.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
runs=${1:-5}
build=${TORVANE_BUILD_DIR:-$root/build}
winbuild=${TORVANE_WINDOWS_BUILD_DIR:-$root/build-windows}
work=$(mktemp -d)
cleanup() {
  WINEPREFIX=$winbuild/wineprefix wineserver -k 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

sed -e 's/^Title = .*/Title = torvane 启动计时/' -e 's/^ListUrl = .*/ListUrl = local/' \
  -e 's/^ShieldEnabled = .*/ShieldEnabled = 0/' "$root/tools/pack/examples/launcher-settings.ini" \
  > "$work/settings.ini"
pack() {  # pack LAUNCHER FOLDER NAME
  mkdir -p "$2/data" "$2/Map"
  "$build/tools/pack/torvane-pack" --settings "$work/settings.ini" --launcher "$1" \
    --out "$2/$3" --skin "$winbuild/tools/skin/default" >/dev/null
}
# Players get programs without debugging information.
strip -o "$work/torvane" "$build/launcher/app/torvane"
i686-w64-mingw32-strip -o "$work/torvane.exe" "$winbuild/launcher/app/torvane.exe"
pack "$work/torvane" "$work/linux" torvane
pack "$work/torvane.exe" "$work/windows" torvane.exe

export QT_QPA_PLATFORM=offscreen
# Started in the background, each replaces its shell, so $! is the program itself.
run_linux() { cd "$work/linux" && exec ./torvane; }
run_windows() {
  cd "$work/windows" && exec env WINEPREFIX="$winbuild/wineprefix" WINEDEBUG=-all \
    WINEDLLOVERRIDES=mscoree,mshtml= LOCPATH="$winbuild/locales" LC_ALL=zh_CN.UTF-8 \
    wine ./torvane.exe
}
now_ms() { date +%s%3N; }

# The prefix's server stays up between runs, as it does on a desktop where Wine runs already.
WINEPREFIX=$winbuild/wineprefix wineserver -p 60

measure() {  # measure SYSTEM FOLDER KEYFILE PICTURE
  local system=$1 folder=$2 key=$3 picture=$4 start window
  rm -f "$folder/$key" "$work/$system.png"
  start=$(now_ms)
  TORVANE_SCREENSHOT=$picture "run_$system" >/dev/null 2>&1 &
  local pid=$!
  while [ ! -e "$folder/$key" ]; do sleep 0.01; done
  window=$(( $(now_ms) - start ))
  wait "$pid"
  echo "$system window ${window} ms, exit $(( $(now_ms) - start )) ms"
}

for run in $(seq "$runs"); do
  measure linux "$work/linux" Config.so "$work/linux.png"
  measure windows "$work/windows" Config.dll 'Z:'"$(echo "$work" | tr / '\\')"'\windows.png'
done

resident() {  # resident SYSTEM FOLDER KEYFILE
  rm -f "$2/$3"
  "run_$1" >/dev/null 2>&1 &
  local pid=$!
  while [ ! -e "$2/$3" ]; do sleep 0.1; done
  sleep 10
  echo "$1 resident" $(grep -E '^(VmRSS|RssAnon|RssFile)' "/proc/$pid/status")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
}
resident linux "$work/linux" Config.so
resident windows "$work/windows" Config.dll
echo "torvane.exe: $(stat -c %s "$winbuild/launcher/app/torvane.exe") bytes as built," \
  "$(stat -c %s "$work/torvane.exe") stripped, $(stat -c %s "$work/windows/torvane.exe") packed"
