#!/usr/bin/env bash
# A player's session with the packed Windows launcher under Wine, on a screen of its own (Xvfb),
# in the demo world of the build machine's simulators (sim/demo/world.sh):
#
#   wine_session_test.sh SOURCE_DIR HOST_BUILD SKIN_DIR LAUNCHER_EXE DRIVER_EXE WINE_COMMAND...
#
# The launcher fetches the server list and starts the forwarding library; launcher-driver, a
# Windows program beside it, picks the first server in the server box, registers an account
# through the dialog, presses the start button and, once the stand-in client has all it asked
# for, closes the window with × and 是. The outcome is read from the login server's account
# store, the stand-in client's launch report and summary (every image it asked for merged into
# its libraries and checked against the full client), and the processes left: none. Whatever
# the session started is ended on the way out, pass or fail.
set -euo pipefail
source_dir=$(realpath "$1")
host_build=$(realpath "$2")
skin=$(realpath "$3")
launcher_exe=$(realpath "$4")
driver=$(realpath "$5")
shift 5
wine=("$@")  # env VARIABLE=value... wine: the build's prefix and locale
# The launcher shows real windows on this session's own screen, whatever the suite runs with.
unset QT_QPA_PLATFORM
wineserver=("${wine[@]:0:${#wine[@]}-1}" wineserver)

work=$(mktemp -d "${TMPDIR:-/tmp}/torvane-wine-session.XXXXXX")
world=$work/world
game=$world/game
xvfb_pid="" launcher_pid=""
account=winetrav

fail() { echo "wine session: $*" >&2; exit 1; }
say() { echo "wine session: $*"; }
winpath() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
# drive [--patience SECONDS] STEP...: launcher-driver against the packed skin.
drive() {
  local patience=()
  [ "${1:-}" != --patience ] || { patience=(--patience "$2"); shift 2; }
  DISPLAY=$display "${wine[@]}" "$driver" "${patience[@]}" "$(winpath "$skin")" "$@" \
    >> "$work/driver.log" 2>&1
}
# wait_for WHAT COMMAND...: up to two minutes for COMMAND to succeed.
wait_for() {
  local what=$1
  shift
  for _ in $(seq 600); do "$@" && return 0; sleep 0.2; done
  fail "waited in vain for $what"
}
report_file() {  # report_file PATTERN: the one file of the game folder matching it
  compgen -G "$game/$1" | head -n 1
}

finish() {
  local status=$?
  trap - EXIT
  if [ -n "$launcher_pid" ] && kill -0 "$launcher_pid" 2>/dev/null; then
    drive --patience 5 kill=Client.dat kill=torvane.exe || true
    kill "$launcher_pid" 2>/dev/null || true
  fi
  if [ -f "$world/pids" ]; then
    while read -r pid _; do kill "$pid" 2>/dev/null || true; done < "$world/pids"
  fi
  "${wineserver[@]}" -k 2>/dev/null || true
  [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
  if [ "$status" != 0 ]; then
    for log in world.log launcher.log driver.log; do
      echo "--- $log"; cat "$work/$log" 2>/dev/null || true
    done
    for log in "$world"/logs/*.log; do echo "--- $log"; cat "$log"; done 2>/dev/null || true
    for file in "$game"/launch-report-*.txt "$game"/standin-[0-9]*.txt; do
      echo "--- $file"; cat "$file"; done 2>/dev/null || true
  fi
  rm -rf "$work"
  exit "$status"
}
trap finish EXIT

# --- a screen, the world, the launcher -----------------------------------------------------
Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3> "$work/display" 2> "$work/xvfb.log" &
xvfb_pid=$!
wait_for "the X server" test -s "$work/display"
display=:$(head -n 1 "$work/display")

# The configuration tool of the forwarding library is a program of the build machine that
# the cross build does not bring along.
cmake --build "$host_build" --target morvex-config > /dev/null
# Apart from the demo's and the Linux end-to-end tests' addresses.
DEMO_SITE=127.0.0.1:18497 DEMO_LOGIN=127.0.0.102:7000 DEMO_NODE=127.0.0.100 \
DEMO_FORWARD=127.0.0.101:7000 DEMO_LAUNCHER=$launcher_exe \
  "$source_dir/sim/demo/world.sh" "$host_build" "$world" > "$work/world.log" 2>&1 ||
  fail "the demo world did not start"
forwarding=off
grep -q 'forwarding on' "$work/world.log" && forwarding=on

(cd "$game" && DISPLAY=$display exec "${wine[@]}" ./torvane.exe > "$work/launcher.log" 2>&1) &
launcher_pid=$!
drive main=龙城传奇 || fail "the launcher's window did not appear"
say "the window is up (forwarding $forwarding)"

# --- the server list, the first server, an account ----------------------------------------
# The register button works once the chosen server's login server is connected: until then
# the player picks the server again (once the list is in, the box holds it) and tries again.
for attempt in $(seq 40); do
  drive --patience 3 main=龙城传奇 click=ServerBox key=escape key=home click=RegisterButton \
    dialog=注册新帐号 && break
  [ "$attempt" -lt 40 ] || fail "no server could be chosen and registered with"
done
say "server chosen, the register dialog is open"
# Account, password, confirmation; name and birthday left as they are; question and answer;
# then past the second question, its answer and the mail address to the register button.
drive main=龙城传奇 dialog=注册新帐号 type=$account key=tab type=secret1 key=tab type=secret1 \
  key=tab key=tab key=tab type=pet key=tab type=cat key=tab key=tab key=tab key=tab key=space ||
  fail "the register dialog could not be filled in"
wait_for "the account in the login server's store" grep -q "$account" "$world/accounts.txt"
drive main=龙城传奇 close-others || fail "the answer to the registration did not close"
say "account registered"

# --- the start button: the stand-in client and the micro-client service ------------------
drive main=龙城传奇 click=StartButton || fail "the start button could not be pressed"
wait_for "the client's launch report" report_file 'launch-report-*.txt'
launch=$(report_file 'launch-report-*.txt')
wait_for "a whole launch report" grep -q '^ServerName=' "$launch"
grep -q '^error=' "$launch" && fail "the client could not read its launch block: $(cat "$launch")"
for line in 'ServerName=龙城一区' 'MiniMode=1' 'ListenPort=10555'; do
  grep -q "^$line" "$launch" || fail "the launch report lacks $line: $(cat "$launch")"
done
wait_for "the client's summary" report_file 'standin-[0-9]*.txt'
summary=$(report_file 'standin-[0-9]*.txt')
wait_for "every item the client asked for" grep -q '^asked' "$summary"
grep -q '^asked 62, correct 62, wrong 0, missing 0' "$summary" ||
  fail "the client did not get everything right: $(cat "$summary")"
for library in Data/Hum.wzl Data/Hum.wzx Data/Items.data; do
  [ -s "$game/$library" ] || fail "no merged $library in the game folder"
done
say "client started; $(head -n 1 "$summary")"

# --- closing: × and 是 end the launcher, and the client with it ---------------------------
drive main=龙城传奇 restore click=Close other key=return ended=torvane.exe ended=Client.dat ||
  fail "closing the launcher did not end every process"
wait "$launcher_pid" || true
launcher_pid=""
wait_for "the client's closing summary" grep -q 'closing notice yes' "$summary"
say "closed; every process ended"
