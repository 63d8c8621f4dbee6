#!/usr/bin/env bash
# A soak with every screen kept alive must fail on its memory rules (status 1, the rule named),
# not pass and not trip another rule first.
#   leak_test.sh MONKEY WORK_DIR
set -u
monkey=$1
work=$2
mkdir -p "$work"
out=$("$monkey" --seed 1 --events 40000 --keep-screens --failure "$work/leak" 2>&1)
status=$?
if [ "$status" -ne 1 ] || [[ $out != *"FAILED at event"*"keeps growing"* ]]; then
  echo "FAILED: a soak keeping every screen gave status $status:"
  echo "$out" | head -5
  exit 1
fi
[ -s "$work/leak.txt" ] || { echo "FAILED: no replay written"; exit 1; }
echo "$out" | grep -m1 "FAILED at event"
