#!/bin/sh
# check.sh -- build and simulate this corpus program (run from inside its folder).
#   sh check.sh build HEXDIR        assemble with gpasm into HEXDIR/$NAME.hex (+ .cod, .lst)
#   sh check.sh sim COD OUTFILE     run COD in gpsim, write the comparable state to OUTFILE ("-" = stdout)
# ---- per-program settings --------------------------------------------------
NAME=test-suite                 # base name of the outputs
ASM=test-suite.ref                   # main source file (the author's file, unchanged)
GPASM_FLAGS="" # extra gpasm options (processor, defines, include dirs)
BREAK_LABELS="init_runtime w:0xFAD"      # label(s) to stop at (by name, never by code address); "w:0xF80" = stop on a
                            # write to data register 0xF80 (the value written is printed)
BREAK_HITS=1143           # stop at the N-th time one of them is reached
CYCLE_LIMIT=30000000        # safety limit (absolute cycle count)
RAM_END=0x200            # dump general purpose RAM rows below this address (hex)
EXCLUDE="0x66 0x67"         # RAM addresses (hex, e.g. "0x25 0x26") blanked as "--"
# helper for before_run: queue the bytes of a string on a gpsim usart module named U1
send_text() { printf '%s' "$1" | od -An -tu1 | tr -s ' ' '\n' | sed '/^$/d; s/^/U1.tx = /'; }
# gpsim commands issued before run number $1 (1 = before the first run): stimuli, input bytes
before_run() {
  # The test program expects the USART to be set up already (normally done by the monitor that loads it).
  # Stop 1 = init_runtime; then the USART registers are written from the gpsim command line (writes made
  # before the first run are undone by the power-on reset).  Every later stop is a write to TXREG (w:0xFAD),
  # so the printed values are the program's serial output.
  if [ "$1" = 1 ]; then
    echo "frequency 40000000"
  elif [ "$1" = 2 ]; then
    echo "rcsta = 0x90"
    echo "txsta = 0x24"
    echo "spbrg = 0"
  fi
}
# ---------------------------------------------------------------------------
set -e
case "$1" in
build)
  out=${2:?HEXDIR}
  mkdir -p "$out"
  gpasm $GPASM_FLAGS -o "$out/$NAME.hex" "$ASM"
  ;;
sim)
  cod=${2:?COD}; dst=${3:-"-"}
  case "$cod" in /*) ;; *) cod="$(pwd)/$cod" ;; esac
  tmp=$(mktemp -d)
  {
    for l in $BREAK_LABELS; do
      case "$l" in w:*) echo "break w ${l#w:}" ;; *) echo "break e $l" ;; esac
    done
    echo "break c $CYCLE_LIMIT"
    i=1; while [ $i -le "$BREAK_HITS" ]; do before_run $i; echo "run"; i=$((i+1)); done
    echo "W"
    echo "dump r"
    echo "quit"
  } > "$tmp/check.stc"
  (cd "$tmp" && timeout 300 gpsim -i -S disable -s "$cod" -c check.stc 2>&1 | tr -d '\000') > "$tmp/out.txt" || true
  awk -v name="$NAME" -v label="$BREAK_LABELS" -v ramend="$RAM_END" -v excl="$EXCLUDE" '
    function hex(s,   i, v, d) { s = tolower(s); sub(/^0x/, "", s); v = 0
      for (i = 1; i <= length(s); i++) { d = index("0123456789abcdef", substr(s, i, 1)); if (d == 0) break; v = v * 16 + d - 1 }
      return v }
    BEGIN { n = split(excl, e, " "); for (k = 1; k <= n; k++) bad[sprintf("%04x", hex(e[k]))] = 1
            n = split(label, e, " "); for (k = 1; k <= n; k++) if (e[k] ~ /^w:/) watch[sprintf("%04x", hex(substr(e[k], 3)))] = 1
            print "program " name; stops = 0 }
    function stop(what) { stops++; print "stop " stops ": " what; pending = 0 }
    /break cannot be set on/ { print "error: " $0; next }
    /running\.\.\./     { if (pending) stop("halted (unrecognised)"); pending = 1; next }
    /Hit a Breakpoint!/ { if (pending) stop("breakpoint (" label ")"); next }
    /cycle break:/      { if (pending) stop("cycle limit"); next }
    /Reset on /         { if (pending) { sub(/.*Reset on /, "Reset on "); stop($0) }; next }
    /attempt (write|read) (to|from) invalid file register/ { inv = 1; next }
    inv && /address 0x/ { inv = 0; a = $2; gsub(/,/, "", a); if (pending) stop("invalid register access, address " a); next }
    /Wrote: 0x[0-9A-Fa-f]+ to .*\(0x[0-9A-Fa-f]+\)/ {
      w = $0; sub(/.*\(0x/, "", w); sub(/\).*/, "", w); w = sprintf("%04x", hex(w))
      if (w in watch) { v = $0; sub(/.*Wrote: /, "", v); sub(/ was .*/, "", v); print "  wrote " v }
      next }
    /^W = /             { if (pending) stop("halted (unrecognised)"); print "W " substr($0, 5); next }
    /^[0-9a-f][0-9a-f][0-9a-f][0-9a-f]:  / {
      row = substr($0, 1, 4); if (hex(row) >= hex(ramend)) next
      line = row ":"
      for (c = 0; c < 16; c++) {
        a = sprintf("%04x", hex(row) + c); v = substr($0, 8 + 3 * c, 2)
        line = line " " ((a in bad) ? "--" : v)
      }
      print line
    }' "$tmp/out.txt" > "$tmp/state.txt"
  if [ "$dst" = "-" ]; then cat "$tmp/state.txt"; else cp "$tmp/state.txt" "$dst"; fi
  [ -n "$KEEP" ] && echo "kept $tmp" >&2 || rm -rf "$tmp"
  ;;
*) echo "usage: sh check.sh build HEXDIR | sh check.sh sim COD OUTFILE" >&2; exit 2 ;;
esac
