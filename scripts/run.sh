#!/usr/bin/env bash
# Installs what is needed, builds everything and runs the main job: the library
# version, a small demo recorder disk and what orx reads from one of its recordings.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
"$root/scripts/install-deps.sh"
"$root/scripts/build.sh" "$root/build"
orx="$root/build/tools/orx/orx"
"$orx" --version
disk="$root/build/demo-disk"
rm -rf "$disk"
"$orx" demo "$disk" --days 1 --channels 2 --minutes 0.2
first=$(find "$disk" -name 'F*.asf' | sort | head -n 1)
"$orx" info "$first"
"$orx" info "$first" --json
