#!/usr/bin/env bash
# scripts/run against the built programs: the simulated board comes up as COM1 with the chip the
# window starts with (on a first run the installed program's, the first device), a second board
# on the same number is refused, and stopping the script stops the board and the window and
# removes the link. Usage: scripts_run_test.sh BUILD_DIR
set -uo pipefail
build=$1
root=$(cd "$(dirname "$0")/../.." && pwd)
tmp=$(mktemp -d)
export XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config XDG_DATA_HOME=$tmp/data
export QT_QPA_PLATFORM=offscreen
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export ZANTO_BUILD_DIR=$build
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
run_pid=
finish() {
  [ -n "$run_pid" ] && kill "$run_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap finish EXIT

children() { ps -o pid= --ppid "$1" 2>/dev/null | tr -d ' '; }
wait_for() {  # wait_for SECONDS COMMAND...
  local n=$(($1 * 20)); shift
  for _ in $(seq "$n"); do "$@" && return 0; sleep 0.05; done
  return 1
}
two_children() { [ "$(children "$run_pid" | wc -l)" -ge 2 ]; }

# Bad arguments are refused before anything starts.
"$root/scripts/run" --no-build --com 99 >/dev/null 2>&1; [ $? -eq 2 ] || fail "--com 99 accepted"
"$root/scripts/run" --no-build --port ttyUSB0 >/dev/null 2>&1; [ $? -eq 2 ] || fail "relative --port accepted"
"$root/scripts/run" --no-build --bogus >/dev/null 2>&1; [ $? -eq 2 ] || fail "unknown option accepted"
[ ! -e "$XDG_CONFIG_HOME/zanto/zanto.conf" ] || fail "a refused start wrote settings"

"$root/scripts/run" --no-build >"$tmp/run.log" 2>&1 &
run_pid=$!
wait_for 10 test -e "$XDG_RUNTIME_DIR/zanto/COM1" || fail "no COM1 link"
wait_for 10 two_children || fail "board and window not both running"
kids=$(children "$run_pid")
conf=$XDG_CONFIG_HOME/zanto/zanto.conf
# The window's first run is an installed program's: the first device and 16-byte blocks, saved
# by the window itself; the board has that chip.
wait_for 10 grep -qx 'DUT=0' "$conf" || fail "the window did not start with the first device"
grep -qx 'AccessSize=0' "$conf" || fail "the window did not start with 16-byte blocks"
grep -q 'simulated board with a 24C01 on COM1' "$tmp/run.log" ||
  fail "the board has not the window's chip: $(cat "$tmp/run.log")"
if grep -qx '/dev/pts/[0-9]*' "$tmp/run.log"; then fail "a bare terminal line: $(cat "$tmp/run.log")"; fi
if grep -q 'warning' "$tmp/run.log"; then fail "warned on a first run: $(cat "$tmp/run.log")"; fi

# The board answers on the link: the command-line twin identifies it.
"$build/bin/zanto-cli" --port 1 identify >"$tmp/id.txt" 2>/dev/null || fail "identify failed"
grep -q '^MOXTEL' "$tmp/id.txt" || fail "no MOXTEL identification: $(cat "$tmp/id.txt")"

# The first run's chip holds the demonstration image: text, then the katakana codes (the
# 24C01's 128 bytes hold no more of it; the 24C02 below has the rest).
chip_file=$XDG_DATA_HOME/zanto/sim/24C01.bin
[ "$(stat -c %s "$chip_file" 2>/dev/null)" = 128 ] || fail "no 128-byte demonstration image"
[ "$(head -c 56 "$chip_file")" = 'zanto EEPROM programmer - 24C01 on the simulated board. ' ] ||
  fail "the image does not start with its text: $(head -c 64 "$chip_file" | od -c | head -2)"
[ "$(od -An -tx1 -j 56 -N 8 "$chip_file" | tr -d ' ')" = ffffffffffffffff ] || fail "no 0xFF after the text"
[ "$(od -An -tx1 -j 64 -N 3 "$chip_file" | tr -d ' ')" = a1a2a3 ] || fail "no katakana codes at 0x40"
[ "$(od -An -tx1 -j 126 -N 2 "$chip_file" | tr -d ' ')" = dfa1 ] || fail "katakana codes do not end at 0x7F"
grep -q 'demonstration image' "$tmp/run.log" || fail "the first run did not mention the image"
# A Block Read of the window's first size reads it from the board.
"$build/bin/zanto-cli" --port 1 --device 24C01 --size 16 read "$tmp/first.hex" >/dev/null 2>&1 ||
  fail "read failed"
grep -q '^:100000007A616E746F' "$tmp/first.hex" ||
  fail "the first Block Read does not show the text: $(head -2 "$tmp/first.hex")"
# A write reaches the chip's file when the board stops, as a real chip keeps it.
"$build/bin/zanto-cli" --port 1 --device 24C01 write-byte 0x10 0x5A >/dev/null 2>&1 || fail "write-byte failed"

# A second run on the same number is refused and leaves the first alone.
"$root/scripts/run" --no-build >"$tmp/second.log" 2>&1
[ $? -eq 2 ] || fail "second board on COM1 not refused"
grep -q 'already taken' "$tmp/second.log" || fail "second run did not say why"
test -e "$XDG_RUNTIME_DIR/zanto/COM1" || fail "second run removed the first board's link"

kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
for k in $kids; do
  if kill -0 "$k" 2>/dev/null; then fail "process $k still running after the script ended"; kill "$k"; fi
done
[ ! -e "$XDG_RUNTIME_DIR/zanto/COM1" ] && [ ! -L "$XDG_RUNTIME_DIR/zanto/COM1" ] ||
  fail "COM1 link left behind"
[ "$(od -An -tx1 -j 16 -N 1 "$chip_file" | tr -d ' ')" = 5a ] || fail "the chip did not keep the written byte"

# The user picks the 24C02 in the window; from now on the board has a 24C02.
sed -i 's/^DUT=0$/DUT=1/' "$conf"

# --image starts the chip with a file of one's own and leaves it unchanged; --blank erased.
printf 'OWN IMAGE' >"$tmp/own.bin"
"$root/scripts/run" --no-build --image "$tmp/own.bin" >"$tmp/own.log" 2>&1 &
run_pid=$!
wait_for 10 two_children || fail "board and window not both running with --image"
"$build/bin/zanto-cli" --port 1 --device 24C02 read-byte 0 >"$tmp/own.txt" 2>/dev/null
[ "$(cat "$tmp/own.txt")" = 0x4F ] || fail "--image: byte 0 is $(cat "$tmp/own.txt"), not 0x4F (O)"
"$build/bin/zanto-cli" --port 1 --device 24C02 write-byte 0 0x11 >/dev/null 2>&1
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
[ "$(cat "$tmp/own.bin")" = 'OWN IMAGE' ] || fail "--image file was changed"
"$root/scripts/run" --no-build --blank >"$tmp/blank.log" 2>&1 &
run_pid=$!
wait_for 10 two_children || fail "board and window not both running with --blank"
"$build/bin/zanto-cli" --port 1 --device 24C02 read-byte 0 >"$tmp/blank.txt" 2>/dev/null
[ "$(cat "$tmp/blank.txt")" = 0xFF ] || fail "--blank: byte 0 is $(cat "$tmp/blank.txt")"
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
"$root/scripts/run" --no-build --image "$tmp/missing.bin" >/dev/null 2>&1; [ $? -eq 2 ] || fail "missing --image accepted"

# A board where the window will not look is pointed out: another COM number than the saved one,
# a [Ports] line for the board's number, a saved device other than the simulated chip.
cp "$conf" "$tmp/conf.saved"
printf '[Ports]\nCOM2=/dev/null\n' >>"$conf"
"$root/scripts/run" --no-build --com 2 --chip 93C46 >"$tmp/elsewhere.log" 2>&1 &
run_pid=$!
wait_for 10 test -e "$XDG_RUNTIME_DIR/zanto/COM2" || fail "no COM2 link for --com 2"
wait_for 10 two_children || fail "board and window not both running on COM2"
wait_for 10 grep -q 'in the device list' "$tmp/elsewhere.log"
grep -q 'warning: the window opens COM1 .*not COM2' "$tmp/elsewhere.log" ||
  fail "no warning about the saved COM1: $(cat "$tmp/elsewhere.log")"
grep -q 'choose 2 in the 通信ポート window' "$tmp/elsewhere.log" || fail "warning does not say how to change the port"
grep -q 'COM2=/dev/null in \[Ports\]' "$tmp/elsewhere.log" || fail "no warning about the [Ports] setting"
grep -q 'pick 93C46 in the device list' "$tmp/elsewhere.log" || fail "no warning about the saved device"
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
cp "$tmp/conf.saved" "$conf"
# The saved port, device and no [Ports] line: nothing to warn about.
"$root/scripts/run" --no-build >"$tmp/quiet.log" 2>&1 &
run_pid=$!
wait_for 10 two_children || fail "board and window not both running again"
sleep 0.2
if grep -q 'warning' "$tmp/quiet.log"; then fail "warned on a matching setup: $(cat "$tmp/quiet.log")"; fi
grep -q 'simulated board with a 24C02 on COM1' "$tmp/quiet.log" ||
  fail "the board has not the saved device: $(cat "$tmp/quiet.log")"
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
# Its demonstration image goes on past the katakana: every fourth byte value, then erased bytes.
chip02=$XDG_DATA_HOME/zanto/sim/24C02.bin
[ "$(stat -c %s "$chip02" 2>/dev/null)" = 256 ] || fail "no 256-byte demonstration image"
[ "$(od -An -tx1 -j 126 -N 2 "$chip02" | tr -d ' ')" = dfa1 ] || fail "katakana codes do not end at 0x7F"
[ "$(od -An -tx1 -j 128 -N 4 "$chip02" | tr -d ' ')" = 0004080c ] || fail "no fourth values at 0x80"
[ "$(od -An -tx1 -j 191 -N 2 "$chip02" | tr -d ' ')" = fcff ] || fail "the image does not end erased"

# A real device is linked for the session only, and settings already there are kept.
echo 'ComNo=2' >>"$conf"
"$root/scripts/run" --no-build --port /dev/null >"$tmp/real.log" 2>&1 &
run_pid=$!
wait_for 10 test -L "$XDG_RUNTIME_DIR/zanto/COM3" || fail "no COM3 link for --port /dev/null"
[ "$(readlink "$XDG_RUNTIME_DIR/zanto/COM3")" = /dev/null ] || fail "COM3 does not point at the device"
wait_for 10 test -n "$(children "$run_pid")" || fail "window not started"
kill -TERM "$run_pid"
wait "$run_pid" 2>/dev/null
run_pid=
[ ! -L "$XDG_RUNTIME_DIR/zanto/COM3" ] || fail "session link left behind"
grep -qx 'DUT=1' "$conf" || fail "existing settings were changed"

[ "$failures" -eq 0 ] && echo "scripts/run: all checks passed"
exit $((failures > 0))
