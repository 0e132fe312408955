#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what lands where, that the installed
# programs find zanto.ini and the manual in ../share/zanto, the desktop entry, the manual pages
# and the bash completion. Usage: install_test.sh BUILD_DIR SOURCE_DIR
set -uo pipefail
build=$1
src=$2
tmp=$(mktemp -d)
prefix=$tmp/prefix
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
xvfb_pid=
gui_pid=
finish() {
  [ -n "$gui_pid" ] && kill "$gui_pid" 2>/dev/null
  [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null
  rm -rf "$tmp"
}
trap finish EXIT
export XDG_RUNTIME_DIR=$tmp/run XDG_CONFIG_HOME=$tmp/config
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

cmake --install "$build" --prefix "$prefix" >"$tmp/install.log" 2>&1 ||
  { cat "$tmp/install.log" >&2; fail "cmake --install failed"; exit 1; }

# Exactly the three programs in bin/: no tests, benchmarks or data files.
programs=$(cd "$prefix/bin" && ls | sort | tr '\n' ' ')
[ "$programs" = "zanto zanto-board-sim zanto-cli " ] || fail "bin/ holds: $programs"
for f in share/zanto/zanto.ini share/zanto/zanto.html share/applications/zanto.desktop \
  share/icons/hicolor/scalable/apps/zanto.svg share/man/man1/zanto.1.gz \
  share/man/man1/zanto-cli.1.gz share/man/man1/zanto-board-sim.1.gz \
  share/doc/zanto/copyright share/doc/zanto/changelog.gz \
  share/bash-completion/completions/zanto-cli lib/udev/rules.d/70-zanto-ch341a.rules; do
  [ -f "$prefix/$f" ] || fail "$f not installed"
done
# The rule gives the seated user the adapter in I2C/SPI mode.
grep -q 'ATTRS{idVendor}=="1a86", ATTRS{idProduct}=="5512", TAG+="uaccess"' \
  "$prefix/lib/udev/rules.d/70-zanto-ch341a.rules" || fail "udev rule does not grant the adapter"
cmp -s "$src/data/zanto.ini" "$prefix/share/zanto/zanto.ini" || fail "zanto.ini changed on the way"

# The desktop entry, as the desktop menu reads it.
if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$prefix/share/applications/zanto.desktop" || fail "desktop entry invalid"
fi
grep -qx 'Exec=zanto' "$prefix/share/applications/zanto.desktop" || fail "desktop entry does not start zanto"
grep -qx 'Categories=Development;Electronics;' "$prefix/share/applications/zanto.desktop" ||
  fail "desktop entry categories"
grep -q '^Name\[ja\]=' "$prefix/share/applications/zanto.desktop" || fail "no Japanese name"

# Manual pages only compressed, as man and Debian look for them.
uncompressed=$(find "$prefix/share/man" -type f ! -name '*.gz')
[ -z "$uncompressed" ] || fail "manual pages not compressed: $uncompressed"
# The changelog's newest entry is this version's.
changelog_version=$(gzip -dc "$prefix/share/doc/zanto/changelog.gz" | sed -n '1s/^zanto (\([^)]*\)).*/\1/p')

# The manual pages render, and the generated ones carry the options of --help.
for page in zanto zanto-cli zanto-board-sim; do
  f=$prefix/share/man/man1/$page.1.gz
  [ -f "$f" ] || continue
  MANWIDTH=200 man -l "$f" >"$tmp/$page.txt" 2>"$tmp/$page.err" || fail "man $page does not render"
  grep -q "$page" "$tmp/$page.txt" || fail "man $page has no name"
done
# Each page names the project's version, the one zanto-cli --version prints.
version=$("$prefix/bin/zanto-cli" --version 2>/dev/null | awk '{print $2}')
[ -n "$version" ] || fail "zanto-cli --version printed no version"
[ "$changelog_version" = "$version" ] || fail "changelog names $changelog_version, not $version"
for page in zanto zanto-cli zanto-board-sim; do
  [ -f "$tmp/$page.txt" ] || continue
  grep -qF "$version" "$tmp/$page.txt" || fail "man $page lacks version $version"
done
# The options of zanto-cli --help: its lines that start with one (not the prose that names the
# options of other programs).
cli_options() { "$prefix/bin/zanto-cli" --help 2>/dev/null | grep -E '^ +-' | grep -oE -- '--[a-z][a-z-]+' | sort -u; }
if [ -f "$tmp/zanto-cli.txt" ]; then
  for opt in $(cli_options); do
    grep -q -- "$opt" "$tmp/zanto-cli.txt" || fail "man zanto-cli lacks $opt"
  done
  # Each option's text whole, as --help gives it.
  grep -qF "that command's options)" "$tmp/zanto-cli.txt" || fail "man zanto-cli: the --help line is cut"
fi

# Every option and command of zanto-cli --help is completed.
comp=$prefix/share/bash-completion/completions/zanto-cli
complete_words() {  # complete_words WORD...: what the completion offers for the last word
  bash -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1));
           _zanto_cli; printf "%s\n" "${COMPREPLY[@]}"' _ "$comp" "$@"
}
offered=$(complete_words "$prefix/bin/zanto-cli" --)
for opt in $(cli_options); do
  grep -qx -- "$opt" <<<"$offered" || fail "completion does not offer $opt"
done
commands=$(complete_words "$prefix/bin/zanto-cli" "")
for cmd in $("$prefix/bin/zanto-cli" --help 2>/dev/null |
  awk 'tolower($0) ~ /^commands:/ { on = 1; next } on && /^$/ { exit } on { print $1 }'); do
  grep -qx -- "$cmd" <<<"$commands" || fail "completion does not offer the command $cmd"
done
devices=$(complete_words "$prefix/bin/zanto-cli" --device 24C)
grep -qx 24C02 <<<"$devices" || fail "completion does not offer the device 24C02: $devices"

# The installed command line finds zanto.ini in ../share/zanto, from any current folder.
(cd "$tmp" && "$prefix/bin/zanto-cli" devices >"$tmp/devices.txt" 2>"$tmp/devices.err") ||
  fail "installed zanto-cli devices failed: $(cat "$tmp/devices.err")"
grep -q '24C02' "$tmp/devices.txt" || fail "installed zanto-cli devices lists no 24C02"
# Called through a link elsewhere (as /usr/local/bin links do), it still finds its own files.
mkdir -p "$tmp/elsewhere" && ln -s "$prefix/bin/zanto-cli" "$tmp/elsewhere/zanto-cli"
"$tmp/elsewhere/zanto-cli" devices >/dev/null 2>&1 || fail "zanto-cli through a link did not find zanto.ini"

# The installed board and command line talk to each other.
"$prefix/bin/zanto-board-sim" --chip 24C02 --com 7 >/dev/null 2>"$tmp/sim.err" &
sim_pid=$!
for _ in $(seq 400); do [ -e "$XDG_RUNTIME_DIR/zanto/COM7" ] && break; sleep 0.05; done
"$prefix/bin/zanto-cli" --port 7 identify >"$tmp/id.txt" 2>/dev/null || fail "installed identify failed"
grep -q '^MOXTEL' "$tmp/id.txt" || fail "installed identify: $(cat "$tmp/id.txt")"
kill "$sim_pid" 2>/dev/null
wait "$sim_pid" 2>/dev/null

# The installed window finds zanto.ini: its main window opens (the missing-file box would be
# titled シリアルＥＥＰＲＯＭプログラマー メッセージ).
if command -v Xvfb >/dev/null && command -v xwininfo >/dev/null; then
  # A display the server itself finds free (never one another test's server holds).
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$tmp/display" >/dev/null 2>&1 &
  xvfb_pid=$!
  for _ in $(seq 200); do [ -s "$tmp/display" ] && break; sleep 0.05; done
  display=:$(head -1 "$tmp/display")
  [ "$display" != : ] || fail "Xvfb named no display"
  for _ in $(seq 100); do DISPLAY=$display xwininfo -root >/dev/null 2>&1 && break; sleep 0.05; done
  (cd / && DISPLAY=$display QT_QPA_PLATFORM=xcb exec "$prefix/bin/zanto") >"$tmp/gui.log" 2>&1 &
  gui_pid=$!
  found=
  for _ in $(seq 600); do
    tree=$(DISPLAY=$display xwininfo -root -tree 2>/dev/null)
    if grep -q '"Serial EEPROM Programmer' <<<"$tree"; then found=1; break; fi
    sleep 0.05
  done
  [ -n "$found" ] || fail "installed zanto did not open its main window: $(grep -o '"[^"]*"' <<<"$tree" | head)"
  grep -q 'メッセージ' <<<"$tree" && fail "installed zanto showed a message box"
  kill "$gui_pid" 2>/dev/null
  wait "$gui_pid" 2>/dev/null
  gui_pid=
else
  echo "install_test: no Xvfb/xwininfo, the window check is skipped" >&2
fi

[ "$failures" -eq 0 ] && echo "install: all checks passed"
exit $((failures > 0))
