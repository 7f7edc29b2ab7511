#!/usr/bin/env bash
# Makes the program's own pictures and sounds (nothing here comes from any other
# product). Needs g++, Qt 6 Gui and python3; writes into assets/images and assets/sound.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC tools/draw_pictures.cpp -o "$tmp/draw" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/draw" images
python3 tools/make_sounds.py sound
