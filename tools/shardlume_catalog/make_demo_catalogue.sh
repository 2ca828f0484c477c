#!/usr/bin/env bash
# Rebuilds the demo catalogue: procedural scenes and the wallpapers of gnome-backgrounds turned
# low-poly into assets/catalogue-src/, then the catalogue build into assets/catalogue/.
# Usage: make_demo_catalogue.sh BUILD_BIN_DIR
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="$1"
CATALOG="$BIN/shardlume-catalog"
SRC=assets/catalogue-src
WALLPAPERS=/usr/share/backgrounds/gnome
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

# Triangle counts the pictures take in turn: easy to hard.
COUNTS=(300 500 700 900 1200 1500 2000 2500 3000 4500)

# scene FOLDER NAME SCENE SEED TRIANGLES
scene() {
  mkdir -p "$SRC/$1"
  "$CATALOG" scene "$3" -o "$WORK/$2.png" --width 960 --height 720 --seed "$4"
  "$CATALOG" lowpoly "$WORK/$2.png" -o "$SRC/$1/$2.svg" --triangles "$5" --seed "$4" >/dev/null
}

# photo FOLDER NAME WALLPAPER X Y W H TRIANGLES: a part of a wallpaper, scaled to 960 x 720
photo() {
  mkdir -p "$SRC/$1"
  dwebp -quiet "$WALLPAPERS/$3.webp" -crop "$4" "$5" "$6" "$7" -resize 960 720 -o "$WORK/$2.png"
  "$CATALOG" lowpoly "$WORK/$2.png" -o "$SRC/$1/$2.svg" --triangles "$8" --seed 1 >/dev/null
}

for folder in landscapes sea shapes city sky photos bonus; do rm -f "$SRC/$folder"/*.svg; done

for i in 0 1 2 3 4 5 6 7 8 9; do
  n=$((i + 1))
  scene landscapes "hills-$n" mountains "$((100 + i))" "${COUNTS[$i]}"
  scene sea "bay-$n" sea "$((200 + i))" "${COUNTS[$(((i + 3) % 10))]}"
  scene city "skyline-$n" city "$((400 + i))" "${COUNTS[$(((i + 6) % 10))]}"
  scene sky "balloons-$n" balloons "$((500 + i))" "${COUNTS[$(((i + 8) % 10))]}"
  if [ $((i % 2)) -eq 0 ]; then
    scene shapes "rings-$n" rings "$((300 + i))" "${COUNTS[$(((i + 1) % 10))]}"
  else
    scene shapes "mosaic-$n" mosaic "$((300 + i))" "${COUNTS[$(((i + 1) % 10))]}"
  fi
done
# Two at the import's limit.
scene landscapes hills-summit mountains 199 21844
scene sea bay-storm sea 299 21844
for i in 1 2 3; do scene bonus "gift-$i" balloons "$((900 + i))" 1500; done

# The Adwaita wallpapers (CC BY-SA 3.0, Jakub Steiner; see assets/catalogue-src/CREDITS).
photo photos adwaita-light adwaita-l 0 512 4096 3072 3000
photo photos adwaita-dark adwaita-d 0 512 4096 3072 3000
n=1
for x in 0 1200 2400; do
  for y in 0 2000; do
    photo photos "light-$n" adwaita-l "$x" "$y" 1600 1200 "${COUNTS[$((n + 1))]}"
    photo photos "dark-$n" adwaita-d "$x" "$y" 1600 1200 "${COUNTS[$((n + 2))]}"
    n=$((n + 1))
  done
done

"$CATALOG" build "$SRC" -o assets/catalogue
du -sh assets/catalogue "$SRC"
