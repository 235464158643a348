#!/usr/bin/env bash
# Takes the screenshots of the README and of docs/screenshots on a virtual X screen.
# Needs the normal build (build/src/gui/quelm-screenshots), xvfb and ImageMagick.
set -euo pipefail
cd "$(dirname "$0")/.."
xvfb-run -a -s "-screen 0 1280x1024x24" build/src/gui/quelm-screenshots docs docs/screenshots
