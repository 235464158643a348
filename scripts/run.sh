#!/usr/bin/env bash
# Starts the desktop program if it was built, else the command-line demo of the simulation.
set -euo pipefail
cd "$(dirname "$0")/.."
if [ -x build/src/gui/quelm ]; then
    if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
        exec xvfb-run -a -s "-screen 0 1280x1024x24" build/src/gui/quelm "$@"
    fi
    exec build/src/gui/quelm "$@"
fi
exec build/quelm-demo "$@"
