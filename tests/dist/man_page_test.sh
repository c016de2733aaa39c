#!/usr/bin/env bash
# The man page formats without a warning, and names every option the game's --help lists
# (an option added to the game but not to the page fails here).
set -euo pipefail
groff=$1 page=$2 game=$3

warnings=$("$groff" -man -ww -z "$page" 2>&1)
if [ -n "$warnings" ]; then
  echo "$page: groff warns:"; echo "$warnings"; exit 1
fi

text=$("$groff" -man -Tutf8 -P-cbou "$page" 2>/dev/null | sed 's/\xe2\x80\x90/-/g')
missing=0
for option in $("$game" --help | grep -oE '^ +(-[a-z],)?--[a-z-]+' | grep -oE -- '--[a-z-]+'); do
  if ! grep -qF -- "$option" <<<"$text"; then
    echo "$page: $option is not described"; missing=1
  fi
done
exit $missing
