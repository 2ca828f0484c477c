#!/usr/bin/env bash
# Imports every SVG of a few large public icon sets (from the npm registry) the way the game does.
# Each file must import or fail with a message: a crash, a hang (10 s) or any other exit is a fault.
set -euo pipefail
tool="${1:?usage: corpus.sh path/to/shardlume-svg [package ...]}"
shift
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(simple-icons @mdi/svg bootstrap-icons feather-icons @tabler/icons)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "${packages[@]}" >/dev/null)
for archive in "$work"/*.tgz; do
  mkdir -p "${archive%.tgz}"
  tar xzf "$archive" -C "${archive%.tgz}"
done
ok=0 failed=0 faults=0
while IFS= read -r -d '' file; do
  status=0
  timeout 10 "$tool" inspect "$file" >/dev/null 2>&1 || status=$?
  case $status in
    0) ok=$((ok + 1)) ;;
    1) failed=$((failed + 1)) ;;
    *) faults=$((faults + 1)); echo "FAULT (exit $status): $file" ;;
  esac
done < <(find "$work" -name '*.svg' -print0)
echo "corpus: $ok imported, $failed refused with a message, $faults faults"
[ "$faults" -eq 0 ]
