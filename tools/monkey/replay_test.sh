#!/usr/bin/env bash
# The same seed gives the same run, and the launcher playing the soak's replay script ends on
# exactly the scene the soak ended on.
# Usage: replay_test.sh MONKEY LAUNCHER WORK_DIR
set -euo pipefail
monkey=$1 launcher=$2 work=$3
rm -rf "$work" && mkdir -p "$work/home"
for run in first second; do
  "$monkey" --seed 5 --events 4000 --record "$work/$run.txt" --failure "$work/failure" \
    > "$work/$run.out"
done
# The two scripts differ only in where they ask the launcher to dump.
cmp <(grep -v " dump " "$work/first.txt") <(grep -v " dump " "$work/second.txt")
cmp "$work/first.txt.json" "$work/second.txt.json"
read -r -a options <<< "$(sed -n 's/^# launcher options: //p' "$work/first.txt")"
# In the script's folder, where its dump is written.
(cd "$work" && HOME="$work/home" XDG_DATA_HOME= SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
  "$launcher" "${options[@]}" --data-dir "$work/data" --replay "$work/first.txt" 2> "$work/launcher.log")
cmp "$work/first.txt.json" "$work/first.txt.replay.json"
echo "the replay ends on the soak's scene"
