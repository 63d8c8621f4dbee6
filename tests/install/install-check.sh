#!/usr/bin/env bash
# The game as installed: what `cmake --install` and the Debian package put where, and whether the
# launcher plays from there as it does from the build tree.
#   install-check.sh tree ROOT           ROOT/bin, ROOT/share hold what they should
#   install-check.sh plays ROOT WORK     ROOT's launcher replays as the build tree's does
#   install-check.sh deb DIR WORK        the package in DIR: its fields, dependencies and files
#   install-check.sh dpkg DIR WORK       it installs, runs and purges in a private root
# The environment names the rest: FT_BUILD_LAUNCHER, FT_BUILT_ASSETS, FT_SOURCE, FT_APP_ID,
# FT_ICON_SIZES, FT_VERSION.
set -euo pipefail

fail() {
  echo "FAIL: $*" >&2
  exit 1
}

# Width and height of a PNG, from its header.
png_size() {
  local bytes
  bytes=($(od -An -tu1 -j16 -N8 "$1"))
  echo "$(((bytes[0] << 24) | (bytes[1] << 16) | (bytes[2] << 8) | bytes[3]))x$(((bytes[4] << 24) | (bytes[5] << 16) | (bytes[6] << 8) | bytes[7]))"
}

# Every picture the game names (assets/sizes.txt), at both densities.
pictures() {
  sed 's/#.*//' "$FT_SOURCE/assets/sizes.txt" | awk 'NF { print $1 }'
}

tree() {
  local root=$1 share=$1/share/footprint-trails name
  # What must be there: kind, path under ROOT.
  local table=(
    "launcher bin/footprint-trails"
    "licence share/doc/footprint-trails/copyright"
    "desktop-entry share/applications/$FT_APP_ID.desktop"
    "metainfo share/metainfo/$FT_APP_ID.metainfo.xml"
  )
  for name in $(pictures); do
    table+=("picture-1x share/footprint-trails/$name" "picture-2x share/footprint-trails/2x/$name")
  done
  for name in "$FT_SOURCE"/assets/sounds/*.synth; do
    table+=("sound share/footprint-trails/$(basename "${name%.synth}").mp3")
  done
  for name in "$FT_SOURCE"/assets/particles/*.plist; do
    table+=("particle share/footprint-trails/$(basename "$name")")
  done
  for size in $FT_ICON_SIZES; do
    table+=("icon-${size} share/icons/hicolor/${size}x${size}/apps/$FT_APP_ID.png")
  done
  local row kind path
  for row in "${table[@]}"; do
    read -r kind path <<<"$row"
    [ -f "$root/$path" ] || fail "no $kind: $path"
    case $kind in
      launcher) [ -x "$root/$path" ] || fail "$path is not executable" ;;
      picture-* | sound | particle)
        cmp -s "$root/$path" "$FT_BUILT_ASSETS/${path#share/footprint-trails/}" ||
          fail "$path differs from the built one" ;;
      icon-*)
        [ "$(png_size "$root/$path")" = "${kind#icon-}x${kind#icon-}" ] ||
          fail "$path is $(png_size "$root/$path"), not ${kind#icon-}x${kind#icon-}" ;;
    esac
  done
  # Nothing of the build besides: no build files among the assets, no other programs.
  local stray
  stray=$(find "$share" -type f ! -name '*.png' ! -name '*.mp3' ! -name '*.plist')
  [ -z "$stray" ] || fail "not assets: $stray"
  [ "$(ls "$root/bin")" = footprint-trails ] || fail "bin/ holds $(ls "$root/bin" | tr '\n' ' ')"
  echo "installed tree complete: ${#table[@]} files checked"
}

# Runs LAUNCHER in WORK/NAME on SCRIPT with the view ARGS; what it wrote stays there.
replay() {
  local launcher=$1 dir=$2 script=$3
  shift 3
  mkdir -p "$dir"
  (cd "$dir" && HOME="$dir/home" XDG_DATA_HOME="$dir/share" SDL_VIDEODRIVER=dummy \
    SDL_AUDIODRIVER=dummy "$launcher" --headless "$@" --replay "$script" --trace trace.txt \
    --data-dir data 2>stderr.txt) || fail "$launcher on $script: status $? ($(cat "$dir/stderr.txt"))"
}

# The same files with the same bytes in both folders (the data folder aside).
same_outputs() {
  local expected=$1 got=$2 file
  for file in $(cd "$expected" && ls ./*.png ./*.json trace.txt); do
    cmp -s "$expected/$file" "$got/$file" || fail "$got/$file differs from the build tree's"
  done
}

plays() {
  local root=$1 work=$2
  local launcher=$root/bin/footprint-trails
  rm -rf "$work"
  mkdir -p "$work"
  # The README's tour with a dump of its last scene, at 1x; the title at 2x.
  sed '/ quit$/i 16.3 dump end.json' "$FT_SOURCE/docs/screenshots/tour.replay" >"$work/tour.replay"
  printf '2.5 screenshot title-2x.png\n2.5 dump title-2x.json\n2.6 quit\n' >"$work/title-2x.replay"
  local run name view size
  for run in "tour --window 1024x768" "title-2x --window 2048x1536"; do
    read -r name view size <<<"$run"
    replay "$FT_BUILD_LAUNCHER" "$work/built-$name" "$work/$name.replay" "$view" "$size"
    replay "$launcher" "$work/installed-$name" "$work/$name.replay" "$view" "$size"
    same_outputs "$work/built-$name" "$work/installed-$name"
  done
  # The installed launcher reads its own assets, not the build tree's: without its title picture
  # the title is missing.
  local status=0
  mv "$root/share/footprint-trails/Title.png" "$work/Title.png"
  (replay "$launcher" "$work/no-title" "$work/title-2x.replay" --window 1024x768) || status=$?
  mv "$work/Title.png" "$root/share/footprint-trails/Title.png"
  [ "$status" -eq 0 ] || exit "$status"
  grep -q "Title.png" "$work/no-title/trace.txt" ||
    fail "a launcher without its installed Title.png did not miss it"
  echo "installed launcher plays as the build tree's, from its own assets"
}

# Each dependency's first alternative is installed here at a version it accepts.
dependencies_met() {
  local depends=$1 item name op version have
  IFS=, read -ra items <<<"$depends"
  for item in "${items[@]}"; do
    item=${item%%|*}
    read -r name op version <<<"$(echo "$item" | tr -d '()')"
    have=$(dpkg-query -W -f='${Version}' "$name" 2>/dev/null) || fail "dependency $name is not a package here"
    [ -z "$op" ] || dpkg --compare-versions "$have" "$op" "$version" ||
      fail "dependency $item: $have installed"
  done
}

deb() {
  local deb=$1 work=$2
  [ "$(dpkg-deb -f "$deb" Package)" = footprint-trails ] || fail "package name"
  [ "$(dpkg-deb -f "$deb" Version)" = "$FT_VERSION" ] || fail "package version"
  local depends
  depends=$(dpkg-deb -f "$deb" Depends)
  local lib
  for lib in libsdl2-2.0-0 libsdl2-mixer-2.0-0; do
    [[ ", $depends," == *", $lib "* ]] || fail "Depends lacks $lib: $depends"
  done
  dependencies_met "$depends"
  rm -rf "$work"
  mkdir -p "$work"
  dpkg -x "$deb" "$work/root"
  tree "$work/root/usr"
  plays "$work/root/usr" "$work/runs"
}

dpkg_cycle() {
  local deb=$1 work=$2 root=$2/root
  rm -rf "$work"
  mkdir -p "$root/var/lib/dpkg/updates" "$root/var/lib/dpkg/info"
  touch "$root/var/lib/dpkg/status"
  # A private root holds none of the libraries: their presence here is checked in `deb`.
  local private=(dpkg "--root=$root" --force-not-root --log=/dev/null)
  "${private[@]}" --force-depends -i "$deb" >"$work/install.txt" 2>&1 ||
    fail "dpkg -i: $(cat "$work/install.txt")"
  "${private[@]}" -s footprint-trails | grep -q "^Status: install ok installed" ||
    fail "not installed after dpkg -i"
  HOME="$work/home" SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy \
    "$root/usr/bin/footprint-trails" --headless --data-dir "$work/data" \
    --replay <(printf '1 quit\n') 2>"$work/run.txt" || fail "the installed game: $(cat "$work/run.txt")"
  "${private[@]}" --purge footprint-trails >"$work/remove.txt" 2>&1 ||
    fail "dpkg --purge: $(cat "$work/remove.txt")"
  local left
  left=$(cd "$root" && find . -mindepth 1 ! -path './var' ! -path './var/lib' ! -path './var/lib/dpkg*')
  [ -z "$left" ] || fail "left after purge: $left"
  echo "the package installs, runs and purges without a trace"
}

# The one package in folder $1.
package_in() {
  local debs=("$1"/*.deb)
  [ ${#debs[@]} -eq 1 ] && [ -f "${debs[0]}" ] || fail "not one package in $1: ${debs[*]}"
  echo "${debs[0]}"
}

case "${1:-}" in
  tree) tree "$2" ;;
  plays) plays "$2" "$3" ;;
  deb) deb "$(package_in "$2")" "$3" ;;
  dpkg) dpkg_cycle "$(package_in "$2")" "$3" ;;
  *) fail "usage: install-check.sh tree|plays|deb|dpkg ..." ;;
esac
