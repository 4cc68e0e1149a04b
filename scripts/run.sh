#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the main job: a demo
# recorder disk played by ORX_Player. On a machine without a display the player
# plays it under Xvfb for a few seconds and a screenshot of its main window is
# saved; its path is printed.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
build="$root/build"
orx="$build/tools/orx/orx"
"$orx" --version
disk="$build/demo-disk"
rm -rf "$disk"
"$orx" demo "$disk" --days 1 --channels 4 --minutes 1
first=$(find "$disk" -name 'F*c100.asf' | sort | head -n 1)
"$orx" info "$first"
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]; then
  echo "starting ORX_Player on $first (File > Dir opens the whole disk $disk)"
  exec "$build/bin/ORX_Player" "$first"
fi
shots="$build/run-screenshot"
# The map's web engine cannot start its sandbox as root.
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
fi
rm -rf "$shots"
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
ORX_CONFIG_DIR="$config" SDL_AUDIODRIVER=dummy \
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/player/orx-player-shots" "$disk" "$shots" 2>/dev/null
echo "no display: played $disk under Xvfb; main window: $shots/player-four.png"
