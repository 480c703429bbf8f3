#!/usr/bin/env bash
# Builds everything, registers the freshly built automation servers in the
# user's class registry, and starts the toolbox.
#
# The host's window and the launcher come later; until then this runs two
# demonstrations headless: scripts/demo.lua on the host's own test workbook,
# and scripts/toolbox_demo.lua on the toolbox workbook, typing into its tool
# sheets as a pupil would and printing the answers.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release
cmake --build build -j "$(nproc)"

# Building registers nothing: this records sheethost as "Excel.Application"
# and libvek.so as "vek.romvek" in the user's class registry.
build/platform/automation/regserver build/platform/sheethost/app/sheethost
build/platform/automation/regserver build/toolbox/core/libvek.so

# The test workbook is sealed; its password goes to the host on standard input.
tests=platform/sheethost/app/tests
build/platform/sheethost/app/sheethost --headless --run scripts/demo.lua "build/$tests/test_workbook.wb" \
  < "$tests/workbook_password"

# The toolbox workbook, opened as the launcher will open it, with the toolbox
# created and bound to the host, its tools answering typed problems.
build/platform/sheethost/app/sheethost --headless --run scripts/toolbox_demo.lua build/bin/veldrapeson.dll \
  < workbook/password
