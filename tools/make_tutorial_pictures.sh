#!/usr/bin/env bash
# Makes the tutorial's three pictures and their flat pictures in assets/tutorial/ from our procedural
# scenes: a scene drawn to PNG, turned low-poly, then the pieces rendered flat by our own renderer.
# Usage: tools/make_tutorial_pictures.sh [BUILD_BIN]   (default build/bin; run ./x build first)
set -euo pipefail
cd "$(dirname "$0")/.."
BIN="${1:-build/bin}"
OUT=assets/tutorial
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT
mkdir -p "$OUT"

# name scene seed triangles: small and bold, so each reads at a glance while it turns.
while read -r name scene seed triangles; do
  "$BIN/shardlume-catalog" scene "$scene" -o "$WORK/$name.png" --width 480 --height 480 --seed "$seed"
  "$BIN/shardlume-catalog" lowpoly "$WORK/$name.png" -o "$OUT/$name.svg" --triangles "$triangles" --seed "$seed"
  "$BIN/shardlume-svg" render "$OUT/$name.svg" -o "$OUT/$name.png" --width 512
done <<'LIST'
horizontal balloons 7 260
vertical mountains 3 300
diagonal sea 5 320
LIST
