#!/usr/bin/env bash
# Imports every SVG of a few large public icon sets (from the npm registry) the way the game does.
# Each file must import or fail with a message: a crash, a hang (10 s) or any other exit is a fault.
# With --digest FILE, FILE gets one line per picture, "HASH built|failed PIECES PACKAGE-VERSION/PATH",
# sorted by path: two runs through two builds compare with diff.
# A PACKAGE that names a local folder takes that folder's pictures instead of a download.
# At the end the refusals are counted by reason, with values, names and numbers taken out.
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
downloads=()
for package in "${packages[@]}"; do
  if [ -d "$package" ]; then
    mkdir -p "$work/local"
    cp -r "$package" "$work/local/"
  else
    downloads+=("$package")
  fi
done
[ ${#downloads[@]} -eq 0 ] || (cd "$work" && npm pack --silent "${downloads[@]}" >/dev/null)
for archive in "$work"/*.tgz; do
  [ -e "$archive" ] || continue
  mkdir -p "${archive%.tgz}"
  tar xzf "$archive" -C "${archive%.tgz}"
done
lines="$work/digest.lines"
reasons="$work/reasons"
: >"$lines"
: >"$reasons"

# One refusal's reason with what varies from picture to picture taken out: the picture's own path,
# the value a message repeats, quoted text, ids and numbers.
reason_kind() {
  local message="$1" file="$2"
  message="${message//"$file"/FILE}"
  printf '%s\n' "$message" | sed -E \
    -e 's/ with value .*: ([^:]*)$/ with value ...: \1/' -e 't value' \
    -e 's/ with value .*$/ with value .../' -e ':value' \
    -e 's/the [[:alnum:]:]+ at line/the ... at line/; s/an earlier [[:alnum:]:]+$/an earlier .../' \
    -e 's/"[^"]*"/"..."/g' \
    -e "s/'[^']*'/'...'/g" \
    -e 's/(^|[^[:alnum:]_-])[0-9]+(\.[0-9]+)?/\1N/g'
}

# Why the game refuses a picture, as inspect says it: its last "import failed" or "build failed" line.
record_reason() {
  local file="$1" output="$2" line=""
  line="$(printf '%s\n' "$output" | grep -E ': (import|build) failed: ' | tail -n 1)" || true
  [ -n "$line" ] || line="$file: refused without a message"
  reason_kind "${line#"$file: "}" "$file" >>"$reasons"
}

ok=0 failed=0 faults=0
while IFS= read -r -d '' file; do
  status=0
  output=""
  if [ -n "$digest" ]; then
    # The archive's name carries the package's version, so a newer release shows as other paths.
    line="$(timeout 10 "$tool" digest "$file" 2>/dev/null)" || status=$?
    [ "$status" -gt 1 ] || echo "${line%% /*} ${file#"$work"/}" >>"$lines"
    # The digest carries no reason: ask for it, for the refused pictures only.
    [ "$status" -ne 1 ] || output="$(timeout 10 "$tool" inspect "$file" 2>/dev/null)" || true
  else
    output="$(timeout 10 "$tool" inspect "$file" 2>/dev/null)" || status=$?
  fi
  case $status in
    0) ok=$((ok + 1)) ;;
    1) failed=$((failed + 1)); record_reason "$file" "$output" ;;
    *) faults=$((faults + 1)); echo "FAULT (exit $status): $file" ;;
  esac
done < <(find "$work" -name '*.svg' -print0)
if [ -n "$digest" ]; then
  LC_ALL=C sort -k4 "$lines" >"$digest"
  echo "corpus: digests of $(wc -l <"$digest") files in $digest"
fi
if [ "$failed" -gt 0 ]; then
  echo "corpus: refusals by reason:"
  LC_ALL=C sort "$reasons" | uniq -c | sort -k1,1nr -k2 | sed -E 's/^ *([0-9]+) /  \1  /'
fi
echo "corpus: $ok imported, $failed refused with a message, $faults faults"
[ "$faults" -eq 0 ]
