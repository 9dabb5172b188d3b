#!/usr/bin/env bash
# Screenshot of velkar-optimiser.exe's window under wine (DISPLAY and WINEPREFIX set, as
# scripts/ci-windows.sh sets them): a run on a real listing is held by a stand-in assembler
# that waits, the window is captured with ImageMagick's import and checked for its size, the
# centred text of the label and the full gauge. The picture stays as
# build-windows/artefacts/velkar-window.png.
set -euo pipefail
cd "$(dirname "$0")/.."
build=$PWD/build-windows
artefacts=$build/artefacts
rm -rf "$artefacts"
mkdir -p "$artefacts/run"
cp passes/golden/bit_flags.LST "$artefacts/run/prog.LST"
windows_path() { echo "Z:${1//\//\\}"; }

# The run paints "Optimising. Please Wait..." and the full gauge after shortening the calls;
# the window is not painted again until the assembler has ended.
VELKAR_FAKE_WAIT_MS=20000 wine "$build/velkar-optimiser.exe" -l1 "-i$(windows_path "$build/test-programs")" \
  "$(windows_path "$artefacts/run/prog.LST")" &
run=$!
window=""
for _ in $(seq 120); do
  window=$(xdotool search --name '^Velkar Optimiser$' 2>/dev/null | head -1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
if [ -z "$window" ]; then
  echo "windows-screenshot: the window did not appear" >&2
  exit 1
fi
sleep 2
import -window "$window" "$artefacts/velkar-window.png"
import -window root "$artefacts/screen.png"
wait "$run"
convert "$artefacts/velkar-window.png" "$artefacts/velkar-window.ppm"
python3 - "$artefacts/velkar-window.ppm" <<'PY'
import sys

# The client area at 96 pixels per inch (Xvfb's): Form2's 201 by 60 scaled from 106.
CLIENT_W, CLIENT_H = 182, 54
LABEL = (2, 5, 180, 19)   # left, top, right, bottom within the client area
GAUGE = (7, 29, 176, 44)

data = open(sys.argv[1], "rb").read()
parts = data.split(maxsplit=4)
assert parts[0] == b"P6", "not a PPM"
width, height = int(parts[1]), int(parts[2])
pixels = parts[4]
def pixel(x, y):
    i = 3 * (y * width + x)
    return tuple(pixels[i:i + 3])

failures = []
# Without a window manager (bare Xvfb) wine's X window is the client area alone: caption and
# border are the window manager's to draw. With one, they surround it.
frame = width - CLIENT_W
if (width, height) != (CLIENT_W, CLIENT_H) and (frame < 0 or frame % 2 or frame > 16 or height - CLIENT_H <= frame):
    failures.append(f"window {width}x{height} does not hold a {CLIENT_W}x{CLIENT_H} client area")
border = frame // 2
left, top = border, height - CLIENT_H - border

def region(box):
    x0, y0, x1, y1 = box
    return [(x, y, pixel(left + x, top + y)) for y in range(y0, y1) for x in range(x0, x1)]

gauge = region(GAUGE)
lime = sum(1 for _, _, p in gauge if p == (0, 255, 0))
if lime < 0.75 * len(gauge):
    failures.append(f"gauge: {lime} of {len(gauge)} pixels lime, the full bar expected")

dark = [(x, y) for x, y, p in region(LABEL) if sum(p) < 200]
if len(dark) < 60:
    failures.append(f"label: {len(dark)} dark pixels, its text expected")
else:
    text_left = min(x for x, _ in dark) - LABEL[0]
    text_right = LABEL[2] - 1 - max(x for x, _ in dark)
    if abs(text_left - text_right) > 3:
        failures.append(f"label: text not centred ({text_left} pixels left of it, {text_right} right)")
print(f"window {width}x{height}, client {CLIENT_W}x{CLIENT_H} at {left},{top}; gauge {lime}/{len(gauge)} lime; "
      f"label {len(dark)} dark pixels")
sys.stdout.flush()
for failure in failures:
    print("windows-screenshot: " + failure, file=sys.stderr)
sys.exit(1 if failures else 0)
PY
echo "screenshot: $artefacts/velkar-window.png"
