#!/usr/bin/env bash
# Builds the program (Release) and starts it.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zelt_install_packages

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=Release -DZELT_BUILD_TESTS=OFF -DZELT_BUILD_BENCH=OFF
cmake --build build-release --parallel "$(zelt_jobs)"
exec ./build-release/zelt "$@"
