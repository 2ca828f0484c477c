#!/usr/bin/env bash
# Rebuilds the demo catalogue: every scene of assets/catalogue-src/scenes/ composed and turned
# low-poly, the catalogue build into assets/catalogue/, then the contact sheet and the table of
# docs/catalogue.md.
# Usage: make_demo_catalogue.sh BUILD_BIN_DIR ART_DIR   (ART_DIR holds node_modules/ of the art packages)
set -euo pipefail
cd "$(dirname "$0")/../.."
BIN="$1"
ART="$2"
CATALOG="$BIN/shardlume-catalog"
SRC=assets/catalogue-src
WORK="$(mktemp -d)"
trap 'rm -rf "$WORK"' EXIT

cp "$SRC/catalogue.json" "$WORK/"
# One process a folder, three at a time (the machine is shared).
find "$SRC/scenes" -mindepth 1 -maxdepth 1 -type d -printf '%f\n' | sort |
  xargs -P 3 -I{} "$CATALOG" compose "$SRC/scenes/{}" -o "$WORK/{}" --art "$ART"
"$CATALOG" build "$WORK" -o assets/catalogue
"$CATALOG" sheet assets/catalogue -o docs/catalogue-sheet.png --cell 80 --columns 22
python3 tools/shardlume_catalog/catalogue_table.py "$SRC" docs/catalogue.md
du -sh --apparent-size assets/catalogue
