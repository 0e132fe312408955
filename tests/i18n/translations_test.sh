#!/usr/bin/env bash
# lupdate over the sources against a copy of translations/zanto_en.ts: every text the program
# marks for translation has its English text there (no unfinished entry), the file in the tree
# is what lupdate makes of it (no entry the sources no longer have), and every English text
# keeps the %1.. places of its Japanese one. Usage: translations_test.sh LUPDATE SOURCE_DIR
set -uo pipefail
lupdate=$1
src=$2
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cp "$src/translations/zanto_en.ts" "$tmp/zanto_en.ts"
(cd "$src" && "$lupdate" -locations none -no-obsolete -source-language ja_JP -target-language en_US \
  src -ts "$tmp/zanto_en.ts") >"$tmp/lupdate.log" 2>&1 || { cat "$tmp/lupdate.log" >&2; fail "lupdate failed"; }
grep -q 'Found [1-9]' "$tmp/lupdate.log" || fail "lupdate found no texts: $(cat "$tmp/lupdate.log")"

# Each unfinished entry with the text it lacks.
awk '/<source>/ { s = $0 } /type="unfinished"/ { print "  untranslated:" s }' "$tmp/zanto_en.ts" >"$tmp/unfinished"
if [ -s "$tmp/unfinished" ]; then
  fail "texts without an English translation (run lupdate as in this test, then translate):"
  cat "$tmp/unfinished" >&2
fi
if ! cmp -s "$src/translations/zanto_en.ts" "$tmp/zanto_en.ts"; then
  fail "translations/zanto_en.ts is not what lupdate makes of the sources:"
  diff "$src/translations/zanto_en.ts" "$tmp/zanto_en.ts" | head -20 >&2
fi

# The same %N places in both languages (a lost %1 drops a number, an added one shows "%2").
awk '
  function places(t,   out, rest) { out = ""; rest = t
    while (match(rest, /%[1-9]/)) { out = out substr(rest, RSTART, 2) " "; rest = substr(rest, RSTART + 2) }
    return out }
  /<source>/ { s = $0; sp = places($0) }
  /<translation>/ { tp = places($0); n = split(sp, a, " "); m = split(tp, b, " ")
    for (i = 1; i <= n; i++) { found = 0; for (j = 1; j <= m; j++) if (a[i] == b[j]) found = 1
      if (!found) print "  " a[i] " missing in:" $0 }
    for (j = 1; j <= m; j++) { found = 0; for (i = 1; i <= n; i++) if (a[i] == b[j]) found = 1
      if (!found) print "  " b[j] " not in the source of:" $0 } }
' "$src/translations/zanto_en.ts" >"$tmp/places"
if [ -s "$tmp/places" ]; then fail "English texts whose %N places differ:"; cat "$tmp/places" >&2; fi

[ "$failures" -eq 0 ] && echo "translations: all checks passed"
exit $((failures > 0))
