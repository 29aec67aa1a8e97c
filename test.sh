#!/usr/bin/env bash
# Builds the program, its tests and benchmarks with warnings as errors, and runs the tests headless.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
zelt_install_packages

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DZELT_WERROR=ON
cmake --build build-test --parallel "$(zelt_jobs)"
ctest --test-dir build-test --output-on-failure --parallel "$(zelt_jobs)" --timeout 300
