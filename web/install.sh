#!/usr/bin/env bash
# Installs what the playground's build and tests need, when missing:
# Debian's Emscripten and Chromium, the deb-src entry that `apt-get source
# gmp` reads, and the page's npm packages (web/package-lock.json).
set -euo pipefail
cd "$(dirname "$0")"
SUDO=$([ "$(id -u)" = 0 ] || echo sudo)
missing=""
command -v emcc >/dev/null || missing="$missing emscripten"
command -v chromium >/dev/null || missing="$missing chromium"
command -v node >/dev/null || missing="$missing nodejs"
command -v npm >/dev/null || missing="$missing npm"
command -v dpkg-source >/dev/null || missing="$missing dpkg-dev"
command -v m4 >/dev/null || missing="$missing m4"
# The source entry mirrors the binary one of Debian's own sources file.
src_list=/etc/apt/sources.list.d/glorp-deb-src.sources
need_update=""
if ! grep -rqs '^Types:.*deb-src\|^deb-src' /etc/apt/sources.list /etc/apt/sources.list.d/; then
  uris=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
  . /etc/os-release
  $SUDO tee "$src_list" >/dev/null <<SRC
Types: deb-src
URIs: ${uris:-http://deb.debian.org/debian}
Suites: ${VERSION_CODENAME:-bookworm}
Components: main
Signed-By: /usr/share/keyrings/debian-archive-keyring.gpg
SRC
  need_update=1
fi
if [ -n "$missing" ] || [ -n "$need_update" ]; then
  echo "Installing:$missing" >&2
  $SUDO apt-get update >&2
  [ -z "$missing" ] || $SUDO env DEBIAN_FRONTEND=noninteractive apt-get install -y $missing >&2
fi
if [ ! -d node_modules ] || [ package-lock.json -nt node_modules ]; then
  if [ -f package-lock.json ]; then npm ci --no-audit --no-fund >&2; else npm install --no-audit --no-fund >&2; fi
  touch node_modules
fi
