#!/usr/bin/env bash
# Bad monkey options: each exits 2 before any event, with a message naming the fault.
#   options_test.sh MONKEY
set -u
monkey=$1
failed=0
check() {
  local expected=$1
  shift
  local out status
  out=$("$monkey" "$@" 2>&1)
  status=$?
  if [ "$status" -ne 2 ] || [[ $out != *"$expected"* ]]; then
    echo "FAILED: monkey $* gave status $status: $out"
    failed=1
  fi
}
check "--events: '9223372036854775808' is not a whole number" --events 9223372036854775808
check "--events: '18446744073709551616' is not a whole number" --events 18446744073709551616
check "--events: '0' is not a whole number from 1" --events 0
check "--events: '-5' is not a whole number" --events -5
check "--seed: '1x' is not a whole number" --seed 1x
check "--assets: '/nonexistent' is not a folder" --assets /nonexistent
check "--assets: '/dev/null' is not a folder" --assets /dev/null
check "--events needs a value" --events
exit "$failed"
