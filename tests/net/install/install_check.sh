#!/usr/bin/env bash
# Installs the build tree into a fresh prefix and builds a small C program
# against that prefix only: once through pkg-config, once through find_package.
# Usage: install_check.sh BUILD_DIR SOURCE_DIR [EXTRA_FLAGS]
# EXTRA_FLAGS: what a sanitized tree also needs the consumer built with.
set -euo pipefail
build=$1
source=$2
extra=${3:-}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null
libdir=$(dirname "$(find "$prefix" -name WireLib.pc -print -quit)")/..
export PKG_CONFIG_PATH=$libdir/pkgconfig
export LD_LIBRARY_PATH=$libdir
for f in WireLib.h QUOLAN_Decoder.h; do
  test -f "$prefix/include/$f" || { echo "missing header $f"; exit 1; }
done
ls "$libdir"/libWireLib.so.* >/dev/null
ls "$libdir"/libQUOLAN_Decoder.so.* >/dev/null
# WireLib exports exactly the functions its header declares
declared=$(grep -oE 'QLN_[A-Za-z_]+\(' "$prefix/include/WireLib.h" | tr -d '(' | sort -u)
exported=$(nm -D --defined-only "$libdir/libWireLib.so" | awk '{print $3}' | sort -u)
if [ "$declared" != "$exported" ]; then
  echo "exports differ from the header:"; diff <(echo "$declared") <(echo "$exported") || true; exit 1
fi
test "$(echo "$declared" | wc -l)" -eq 34
# pkg-config
cc -std=c11 -Wall -Wextra -Werror $extra -o "$work/consumer-pc" "$source/tests/net/install/consumer.c" \
  $(pkg-config --cflags --libs WireLib) -Wl,-rpath-link,"$libdir"
"$work/consumer-pc"
# CMake package
cmake -S "$source/tests/net/install/cmake-consumer" -B "$work/cmake-build" -G Ninja \
  -DCMAKE_PREFIX_PATH="$prefix" -DCMAKE_C_FLAGS="-Wall -Werror $extra" \
  -DCMAKE_EXE_LINKER_FLAGS="-Wl,-rpath-link,$libdir $extra" >/dev/null
cmake --build "$work/cmake-build" >/dev/null
"$work/cmake-build/consumer"
