#!/usr/bin/env bash
# Draws the about box's illustration into forms/images/illustration.png with the project's own Qt.
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-artwork -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELT_BUILD_TESTS=OFF -DZELT_BUILD_BENCH=OFF
cmake --build build-artwork --target zelt_draw_illustration
QT_QPA_PLATFORM=offscreen ./build-artwork/zelt_draw_illustration forms/images/illustration.png
