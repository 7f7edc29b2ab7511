#!/usr/bin/env bash
# Makes the program's own pictures and sounds (nothing here comes from any other
# product). Needs g++, Qt 6 Gui and python3; writes into assets/images and assets/sound,
# and the demo firm's logo into the sandbox's data.
set -euo pipefail
cd "$(dirname "$0")/.."
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
g++ -std=c++20 -fPIC tools/draw_pictures.cpp -o "$tmp/draw" $(pkg-config --cflags --libs Qt6Gui)
QT_QPA_PLATFORM=offscreen "$tmp/draw" images "$tmp/firm_logo.png"
python3 - "$tmp/firm_logo.png" ../sandbox/data/other/firm_logo.json <<'PY'
import base64, json, sys
data = base64.b64encode(open(sys.argv[1], "rb").read()).decode()
name = "firm/10001/2b7e9c41-5d3a-4f86-9a1c-7e2d4b6f8a90.png"  # the logo of other/firm_info.json
with open(sys.argv[2], "w") as f:
    json.dump({"name": name, "png_base64": data}, f, indent=2)
    f.write("\n")
PY
python3 tools/make_sounds.py sound
