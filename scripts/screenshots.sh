#!/usr/bin/env bash
# Takes the player's screenshots under Xvfb: a generated four-camera disk playing
# in four windows, fast forward, one window, one camera full screen and the
# alarm-type dialog, in English and in Chinese. Needs a built tree.
# Usage: scripts/screenshots.sh [BUILD_DIR] [OUT_DIR]
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=${1:-"$root/build"}
out=${2:-"$build/screenshots"}
disk="$build/screenshot-disk"
rm -rf "$disk" "$out"
mkdir -p "$out"
"$build/tools/orx/orx" demo "$disk" --days 1 --channels 4 --minutes 1 >/dev/null
config=$(mktemp -d)
trap 'rm -rf "$config"' EXIT
export ORX_CONFIG_DIR="$config" ORX_DATA_DIR="$build/share/orx" SDL_AUDIODRIVER=dummy
# The map's web engine cannot start its sandbox as root (CI, containers).
if [ "$(id -u)" -eq 0 ]; then
  export QTWEBENGINE_DISABLE_SANDBOX=1 QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu"
fi
for language in english chinese; do
  flag=""
  [ "$language" = chinese ] && flag="--chinese"
  xvfb-run -a -s "-screen 0 1600x1000x24" "$build/player/orx-player-shots" "$disk" "$out" $flag 2>/dev/null
done
# The README's picture: the four-window view, small.
ffmpeg -loglevel error -y -i "$out/player-four.png" -vf scale=960:-1 "$root/docs/player.png"
echo "screenshots in $out; README picture docs/player.png"
