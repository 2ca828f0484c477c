#!/usr/bin/env bash
# install_desktop.sh BINARY ASSETS: registers the game for the current user as the handler of
# shardlume:// links, with a desktop entry under $XDG_DATA_HOME/applications (no root needed).
set -euo pipefail

if [ $# -ne 2 ]; then
  echo "usage: install_desktop.sh BINARY ASSETS" >&2
  exit 2
fi
binary="$(realpath "$1")"
assets="$(realpath "$2")"
if [ ! -x "$binary" ]; then
  echo "install-desktop: $binary is not a program" >&2
  exit 1
fi
if [ ! -d "$assets" ]; then
  echo "install-desktop: $assets is not a folder" >&2
  exit 1
fi

# An argument of Exec: quoted, with the characters special inside the quotes escaped, then the
# backslashes escaped once more for the file's string syntax, and % doubled.
exec_argument() {
  local s="$1"
  s="${s//\\/\\\\}"
  s="${s//\"/\\\"}"
  s="${s//\`/\\\`}"
  s="${s//\$/\\\$}"
  s="${s//\\/\\\\}"
  s="${s//%/%%}"
  printf '"%s"' "$s"
}

applications="${XDG_DATA_HOME:-$HOME/.local/share}/applications"
mkdir -p "$applications"
entry="$applications/shardlume.desktop"
tmp="$(mktemp "$applications/.shardlume.desktop.XXXXXX")"
trap 'rm -f "$tmp"' EXIT
{
  echo "[Desktop Entry]"
  echo "Type=Application"
  echo "Name=Shardlume"
  echo "Comment=Turn a cloud of pieces until the picture forms"
  echo "Exec=env $(exec_argument "SHARDLUME_ASSETS=$assets") $(exec_argument "$binary") %u"
  echo "Terminal=false"
  echo "Categories=Game;LogicGame;"
  echo "MimeType=x-scheme-handler/shardlume;"
} >"$tmp"
chmod 0644 "$tmp"
mv "$tmp" "$entry"
trap - EXIT
echo "install-desktop: wrote $entry"

if command -v update-desktop-database >/dev/null 2>&1; then
  update-desktop-database "$applications" || echo "install-desktop: update-desktop-database failed" >&2
fi
if command -v xdg-mime >/dev/null 2>&1; then
  xdg-mime default shardlume.desktop x-scheme-handler/shardlume ||
    echo "install-desktop: xdg-mime could not make it the handler" >&2
else
  echo "install-desktop: no xdg-mime here; the desktop picks the handler from the entry's MimeType"
fi
