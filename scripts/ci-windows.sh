#!/usr/bin/env bash
# The Windows build: installs the cross compiler, wine and an X server if missing, builds
# velkar-optimiser.exe and MpasmWin.exe into build-windows/, runs the test programs under wine
# on a virtual display, then the screenshot test (scripts/windows-screenshot.sh), which keeps
# the window's picture in build-windows/artefacts/.
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(g++-mingw-w64-x86-64 wine64 wine xvfb imagemagick xdotool cmake ninja-build libgtest-dev python3)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -gt 0 ]; then
  sudo=""
  [ "$(id -u)" -eq 0 ] || sudo=sudo
  echo "Installing: ${missing[*]}"
  $sudo apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq "${missing[@]}" >/dev/null
fi

scripts/build.sh build-windows -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake

# wine keeps its state in the build tree; its first start there takes a while.
export WINEPREFIX=$PWD/build-windows/wineprefix WINEDEBUG=-all
display=:$((90 + RANDOM % 400))
Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
stop() {
  wineserver -k 2>/dev/null || true
  kill "$xvfb" 2>/dev/null || true
}
trap stop EXIT
export DISPLAY=$display
wine wineboot --init >/dev/null 2>&1 || true

(cd build-windows && ctest -j "$(nproc)" --output-on-failure)
scripts/windows-screenshot.sh
