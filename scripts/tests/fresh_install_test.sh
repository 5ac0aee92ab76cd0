#!/usr/bin/env bash
# scripts/setup lists its packages without installing anything, and the fresh-machine check catches
# a build that used a package the list lacks (here Qt's OpenGL development files, which Qt Charts
# needs but only recommends).
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
check=${ZELMO_FRESH_INSTALL_CHECK:-$root/../shared/tools/check-fresh-install}
if [ ! -f "$check" ]; then
  echo "no fresh-install check beside the repository; skipped"
  exit 77
fi
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "FAILED: $*" >&2; exit 1; }

list=$("$root/scripts/setup" --list)
grep -qx libqt6opengl6-dev <<<"$list" || fail "--list lacks libqt6opengl6-dev"
if grep -qv '^[a-z0-9][a-z0-9.+-]*$' <<<"$list"; then fail "--list printed more than package names"; fi

# A build whose cache names Qt's OpenGL CMake package.
mkdir -p "$tmp/build"
opengl_dir=$(dirname "$(dpkg -L libqt6opengl6-dev | grep -m1 '/cmake/Qt6OpenGL/Qt6OpenGLConfig.cmake$')")
echo "Qt6OpenGL_DIR:PATH=$opengl_dir" > "$tmp/build/CMakeCache.txt"

bash "$check" "$tmp/build" "$root/scripts/setup" >"$tmp/ok.log" 2>&1 || { cat "$tmp/ok.log"; fail "the project's setup was refused"; }

grep -v 'libqt6opengl6-dev' "$root/scripts/setup" > "$tmp/setup"
chmod +x "$tmp/setup"
if bash "$check" "$tmp/build" "$tmp/setup" >"$tmp/bad.log" 2>&1; then
  fail "a setup without libqt6opengl6-dev was accepted"
fi
grep -q 'libqt6opengl6-dev' "$tmp/bad.log" || { cat "$tmp/bad.log"; fail "the missing package was not named"; }
echo "fresh-install check: 2 passed, 0 failed"
