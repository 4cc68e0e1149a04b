#!/usr/bin/env bash
# Draws a contact sheet of the skin: every generated picture and the skinned
# controls drawn with them, at normal and at double density.
# Usage: scripts/skin-gallery.sh [BUILD_DIR] [OUTPUT_DIR]
# Writes OUTPUT_DIR/skin-gallery.png and OUTPUT_DIR/skin-gallery@2x.png.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(realpath -m "${1:-"$root/build"}")
out=$(realpath -m "${2:-"$build/gallery"}")
export CCACHE_BASEDIR="$root" CCACHE_NOHASHDIR=1
if [ ! -f "$build/CMakeCache.txt" ]; then
  cmake -S "$root" -B "$build" -G Ninja
fi
cmake --build "$build" --target orx_skin orx-skingallery
mkdir -p "$out"
gallery=$(find "$build/resources/skin" -maxdepth 1 -name orx-skingallery -type f | head -n 1)
export QT_QPA_PLATFORM=offscreen ORX_DATA_DIR="$build/share/orx"
"$gallery" "$out/skin-gallery.png"
QT_SCALE_FACTOR=2 "$gallery" "$out/skin-gallery@2x.png"
echo "$out/skin-gallery.png"
echo "$out/skin-gallery@2x.png"
