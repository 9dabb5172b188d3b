#!/usr/bin/env bash
# The program as a packager builds it and a user installs it: configured without the tests
# and without GoogleTest, built as Release with warnings as errors, packed with cpack as a
# Debian package, installed with dpkg, tried (--version, the integration Makefile through the
# installed files) and removed again, leaving nothing behind.
set -euo pipefail
cd "$(dirname "$0")/.."
dir=build-package
sudo=""
[ "$(id -u)" -eq 0 ] || sudo=sudo
for tool in make dpkg-shlibdeps; do
  if ! command -v "$tool" >/dev/null; then
    echo "Installing: make dpkg-dev"
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq make dpkg-dev >/dev/null
    break
  fi
done
if dpkg-query -W -f='${Status}' velkar-optimiser 2>/dev/null | grep -q "install ok installed"; then
  echo "ci-package: velkar-optimiser is installed already; remove it first" >&2
  exit 1
fi

rm -rf "$dir"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF \
  -DCMAKE_DISABLE_FIND_PACKAGE_GTest=ON -DVELKAR_WERROR=ON --no-warn-unused-cli >/dev/null
cmake --build "$dir" -j "$(nproc)"
(cd "$dir" && cpack -G DEB >/dev/null)
package=$(ls "$dir"/velkar-optimiser_*.deb)
echo "ci-package: $package"
dpkg-deb -c "$package"
mapfile -t files < <(dpkg-deb -c "$package" | awk '$1 !~ /^d/ { print $6 }' | sed 's|^\.||')

$sudo dpkg -i "$package" >/dev/null
trap '$sudo dpkg -r velkar-optimiser >/dev/null 2>&1 || true' EXIT
velkar-optimiser --version
velkar-shorten --version
work=$(mktemp -d /tmp/velkar-package-XXXXXX)
make -C examples/integration -j2 OUT="$work" >/dev/null
for hex in bit_flags bank_sums; do
  [ -s "$work/$hex.hex" ] || { echo "ci-package: $hex.hex was not built" >&2; exit 1; }
done
echo "ci-package: examples/integration built $(cd "$work" && ls ./*.hex | tr '\n' ' ')through the installed files"
cp examples/handwritten.asm "$work/"
(cd "$work" && velkar-shorten handwritten.asm 2>&1 | tail -1)
[ -s "$work/handwritten.short.asm" ] || { echo "ci-package: velkar-shorten wrote nothing" >&2; exit 1; }
rm -rf "$work"

$sudo dpkg -r velkar-optimiser >/dev/null
trap - EXIT
left=0
for file in "${files[@]}"; do
  if [ -e "$file" ] || [ -L "$file" ]; then
    echo "ci-package: left behind after removal: $file" >&2
    left=1
  fi
done
[ -d /usr/libexec/velkar ] && { echo "ci-package: left behind: /usr/libexec/velkar" >&2; left=1; }
[ "$left" -eq 0 ] && echo "ci-package: removed cleanly (${#files[@]} files)"
exit "$left"
