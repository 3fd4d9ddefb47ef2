#!/usr/bin/env bash
# The demo world on loopback, shared by scripts/demo and the end-to-end test.
#
#   sim/demo/world.sh BUILD_DIR WORLD_DIR
#
# Makes WORLD_DIR/{client,site,game}, a packed launcher WORLD_DIR/game/torvane (torvane.exe
# for a Windows launcher) and the options of the stand-in game client it starts
# (WORLD_DIR/game/standin-options.txt), starts
# the resource site, the login server and the forwarding node (with its configuration
# server) in the background, writes their process ids to WORLD_DIR/pids and returns once
# every one of them answers. The caller stops them (see world_stop in this file's
# companion, or kill the ids in WORLD_DIR/pids).
#
# Addresses (all loopback; override with the environment variables of the same name):
#   DEMO_SITE    127.0.0.1:18480   site: server list, news page, forwarding configuration,
#                                  micro-client
#   DEMO_LOGIN   127.0.0.62:7000   login server simulator (second group connects directly)
#   DEMO_NODE    127.0.0.60        forwarding node (port 300) and configuration server (511)
#   DEMO_FORWARD 127.0.0.61:7000   where the forwarding library listens for the first group
# DEMO_LAUNCHER  the launcher program to pack (default BUILD_DIR/launcher/app/torvane); a
#                Windows launcher (a .exe) is played under Wine, where the stand-in client
#                finds its files by the Windows names of their paths (drive Z: is /)
# DEMO_SKIN      the skin to pack (default BUILD_DIR/tools/skin/default)
# The node and configuration-server ports are the forwarding library's build settings;
# below 1024 they need root. Without root (or with DEMO_FORWARDING=0) the demo leaves
# forwarding off and both groups connect directly.
set -euo pipefail

build=$(realpath -m "$1")
world=$(realpath -m "$2")
site_addr=${DEMO_SITE:-127.0.0.1:18480}
login_addr=${DEMO_LOGIN:-127.0.0.62:7000}
node_ip=${DEMO_NODE:-127.0.0.60}
forward_addr=${DEMO_FORWARD:-127.0.0.61:7000}
forwarding=${DEMO_FORWARDING:-$([ "$(id -u)" = 0 ] && echo 1 || echo 0)}
launcher=$(realpath -m "${DEMO_LAUNCHER:-$build/launcher/app/torvane}")
skin=$(realpath -m "${DEMO_SKIN:-$build/tools/skin/default}")
mini_password=demo-mini
site_url="http://$site_addr"

rm -rf "$world"
mkdir -p "$world/client/Data" "$world/client/Map" "$world/client/Wav" "$world/site/mini" \
         "$world/game/Data" "$world/game/Map" "$world/game/Wav" "$world/logs"
: > "$world/pids"

# --- the full client and its micro-client site -------------------------------------------
mklib="$build/tools/mklib/torvane-mklib"
"$mklib" --out "$world/client/Data/Hum.wzl" --images 30 --seed 1 >/dev/null
"$mklib" --out "$world/client/Data/Items.data" --images 30 --seed 2 >/dev/null
"$mklib" --out "$world/client/Data/Magic.pak" --images 20 --seed 4 --password demo-pak >/dev/null
printf 'demo map\n' > "$world/client/Map/0.map"
head -c 4096 /dev/urandom > "$world/client/Wav/Hit.ogg"
printf 'Data\\Magic.pak|demo-pak\n' > "$world/pak.txt"
"$build/tools/miniver/torvane-miniver" --client "$world/client" --out "$world/site/mini" \
    --password "$mini_password" --images-per-part 10 --pak-list "$world/pak.txt" >/dev/null
cp "$world/pak.txt" "$world/site/mini/pak.txt"

# --- forwarding configuration ------------------------------------------------------------
cat > "$world/forwarding.txt" <<EOF
# forwarding of the demo: one node, its configuration server on the same address
InstanceInfoID = 4242
linkCustomerVer = 7
secretkey = demo-secret
ipconfigSecretKey = DemoIpKey-012345
ipconfigSecretVI = DemoIpVec-98765
configServerIP = $node_ip
node = 1 $node_ip 0
EOF
morvex="$build/forwarding/tool/morvex-config"
"$morvex" data "$world/forwarding.txt" > "$world/site/shield.txt"
"$morvex" ipdata "$world/forwarding.txt" "$world/ipdata.bin"

# --- server information document (ANSI: GBK) ---------------------------------------------
first_host=${forward_addr%:*} first_port=${forward_addr#*:}
[ "$forwarding" = 1 ] || { first_host=${login_addr%:*}; first_port=${login_addr#*:}; }
cat > "$world/serverinfo.utf8" <<EOF
; demo servers: the first group goes through the forwarding node, the second directly
[SERVER]
s1=电信专区|龙城一区|S1|$first_host|$first_port|1|$site_url/mini|$mini_password
s2=电信专区|龙城二区|S2|$first_host|$first_port|0||
s3=网通专区|网通一区|N1|${login_addr%:*}|${login_addr#*:}|0||
[CONFIG]
刷新间隔=300
EOF
iconv -f UTF-8 -t GBK "$world/serverinfo.utf8" > "$world/site/serverinfo.txt"

# --- the news page the launcher shows (GBK, named in its meta element) -------------------
mkdir -p "$world/site/news"
cat > "$world/news.utf8" <<EOF
<html><head><meta http-equiv="Content-Type" content="text/html; charset=gbk">
<title>龙城传奇 · 新闻</title></head>
<body>
<h3>龙城传奇新区今日开放</h3>
<p>电信专区「龙城二区」于今晚八点开放，首周经验加倍，欢迎新老玩家前来体验。</p>
<h3>微端上线</h3>
<p>「龙城一区」支持微端：无需下载完整客户端，进入游戏后按需获取地图、图片与声音。</p>
<h3>账号安全提示</h3>
<p>请勿向他人透露密码。忘记密码时，可在登录器中点击「找回密码」。</p>
</body></html>
EOF
iconv -f UTF-8 -t GBK "$world/news.utf8" > "$world/site/news/index.html"

# --- what the stand-in game client asks for once the launcher starts it ------------------
packed=torvane
client_path() { printf '%s' "$1"; }
if [[ $launcher == *.exe ]]; then
  packed=torvane.exe
  client_path() { local path=${1//\//\\}; printf 'Z:%s' "$path"; }
fi
{
  for i in $(seq 0 29); do echo "image Data\\Hum.wzl $i"; done
  for i in $(seq 29 -1 0); do echo "image Data\\Items.data $i"; done
  printf 'file Map\\0.map\nsound Wav\\Hit.wav\n'
} > "$world/standin-script.txt"
cat > "$world/game/standin-options.txt" <<EOF
# read by the stand-in game client the launcher starts (torvane-gameclient --help)
--reference $(client_path "$world/client")
--script $(client_path "$world/standin-script.txt")
--wait-for-close
--timeout-s 600
EOF

# --- the launcher ------------------------------------------------------------------------
root=$(cd "$(dirname "$0")/../.." && pwd)
sed -e 's/^Title = .*/Title = 龙城传奇/' \
    -e "s|^ListUrl = .*|ListUrl = $site_url/serverinfo.txt|" \
    -e "s|^ListUrlBackup = .*|ListUrlBackup = $site_url/serverinfo.txt|" \
    -e "s/^ShieldEnabled = .*/ShieldEnabled = $forwarding/" \
    -e "s|^ShieldUrl = .*|ShieldUrl = $site_url/shield.txt|" \
    -e "s|^ShieldUrlBackup = .*|ShieldUrlBackup = $site_url/shield.txt|" \
    -e "s|^HomePage = .*|HomePage = $site_url/|" \
    -e "s|^PayPage = .*|PayPage = $site_url/|" \
    -e "s|^ContactPage = .*|ContactPage = $site_url/|" \
    -e "s|^NewsPage = .*|NewsPage = $site_url/news/|" \
    "$root/tools/pack/examples/launcher-settings.ini" > "$world/settings.ini"
"$build/tools/pack/torvane-pack" --settings "$world/settings.ini" \
    --launcher "$launcher" --out "$world/game/$packed" \
    --skin "$skin" >/dev/null

# --- the simulators ----------------------------------------------------------------------
start() {  # start NAME COMMAND...: in the background, output to logs/NAME.log
  local name=$1; shift
  "$@" > "$world/logs/$name.log" 2>&1 &
  echo "$! $name" >> "$world/pids"
}
wait_for_port() {  # wait_for_port NAME HOST PORT: up to 10 s
  local name=$1 host=$2 port=$3
  for _ in $(seq 100); do
    (exec 3<>"/dev/tcp/$host/$port") 2>/dev/null && return 0
    sleep 0.1
  done
  echo "world: $name did not answer on $host:$port; its log:" >&2
  cat "$world/logs/$name.log" >&2
  return 1
}

start site "$build/sim/resourcesite/torvane-resource-site" --root "$world/site" \
    --host "${site_addr%:*}" --port "${site_addr#*:}"
start login "$build/sim/loginserver/torvane-loginsim" --address "${login_addr%:*}" \
    --port "${login_addr#*:}" --accounts "$world/accounts.txt"
wait_for_port site "${site_addr%:*}" "${site_addr#*:}"
wait_for_port login "${login_addr%:*}" "${login_addr#*:}"
if [ "$forwarding" = 1 ]; then
  start node "$build/sim/forwardnode/torvane-nodesim" --node "$node_ip" \
      --rule "1:$forward_addr=$login_addr" --instance 4242 --customer 7 --secret demo-secret \
      --config-server "$node_ip:511" --ip-data "$world/ipdata.bin"
  wait_for_port node "$node_ip" 300
fi
echo "world: ready in $world (forwarding $([ "$forwarding" = 1 ] && echo on || echo off))"
