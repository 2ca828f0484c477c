#!/usr/bin/env bash
# Imports every SVG of a few large public icon sets (from the npm registry) the way the game does.
# Each file must import or fail with a message: a crash, a hang (10 s) or any other exit is a fault.
# With --digest FILE, FILE gets one line per picture, "HASH built|failed PIECES PACKAGE-VERSION/PATH",
# sorted by path: two runs through two builds compare with diff.
set -euo pipefail
tool="${1:?usage: corpus.sh path/to/shardlume-svg [--digest FILE] [package ...]}"
shift
digest=""
if [ "${1:-}" = "--digest" ]; then
  digest="$(realpath -m "${2:?--digest needs a FILE}")"
  shift 2
fi
packages=("$@")
[ ${#packages[@]} -gt 0 ] || packages=(simple-icons @mdi/svg bootstrap-icons feather-icons @tabler/icons)
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
(cd "$work" && npm pack --silent "${packages[@]}" >/dev/null)
for archive in "$work"/*.tgz; do
  mkdir -p "${archive%.tgz}"
  tar xzf "$archive" -C "${archive%.tgz}"
done
lines="$work/digest.lines"
: >"$lines"
ok=0 failed=0 faults=0
while IFS= read -r -d '' file; do
  status=0
  if [ -n "$digest" ]; then
    # The archive's name carries the package's version, so a newer release shows as other paths.
    line="$(timeout 10 "$tool" digest "$file" 2>/dev/null)" || status=$?
    [ "$status" -gt 1 ] || echo "${line%% /*} ${file#"$work"/}" >>"$lines"
  else
    timeout 10 "$tool" inspect "$file" >/dev/null 2>&1 || status=$?
  fi
  case $status in
    0) ok=$((ok + 1)) ;;
    1) failed=$((failed + 1)) ;;
    *) faults=$((faults + 1)); echo "FAULT (exit $status): $file" ;;
  esac
done < <(find "$work" -name '*.svg' -print0)
if [ -n "$digest" ]; then
  LC_ALL=C sort -k4 "$lines" >"$digest"
  echo "corpus: digests of $(wc -l <"$digest") files in $digest"
fi
echo "corpus: $ok imported, $failed refused with a message, $faults faults"
[ "$faults" -eq 0 ]
