#!/usr/bin/env bash
# Installs every Debian package the tree needs to build, test and run.
# Idempotent: packages already present are left as they are.
set -euo pipefail

packages=(
  # toolchain
  build-essential cmake ninja-build ccache pkg-config git
  clang libclang-rt-14-dev
  # tests and benchmarks
  libgtest-dev libgmock-dev libbenchmark-dev
  gpsbabel libxml2-utils
  # video, audio and still images
  libavcodec-dev libavutil-dev libswscale-dev ffmpeg
  libspandsp-dev libjpeg62-turbo-dev libsdl2-dev libasound2-dev
  # on-screen text
  libfreetype-dev libfontconfig-dev fonts-dejavu-core fonts-wqy-microhei unifont
  # configuration, network, web, crypto
  libpugixml-dev libasio-dev libcurl4-openssl-dev libssl-dev
  # desktop applications, their headless tests and screenshots
  qt6-base-dev qt6-base-dev-tools libgl-dev xvfb xauth
  # the embedded map: the web engine, its helper process and resources
  qt6-webengine-dev libqt6webenginecore6-bin libqt6webengine6-data
  shared-mime-info desktop-file-utils
)

# The map pages' script library comes from the npm registry at build time; a
# Node.js that is already there (with its own npm) is used as it is.
command -v npm >/dev/null 2>&1 || packages+=(nodejs npm)

missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$' || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  echo "install-deps: all ${#packages[@]} packages present"
  exit 0
fi

sudo_cmd=()
[ "$(id -u)" -eq 0 ] || sudo_cmd=(sudo)
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update
"${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"
