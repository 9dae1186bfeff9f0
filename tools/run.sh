#!/usr/bin/env bash
# Installs what is missing, builds, and starts Pryx (under a virtual display when there is none).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
bash "$root/tools/deps.sh"
bash "$root/tools/build.sh"
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  exec xvfb-run -a -s "-screen 0 1920x1080x24" "$root/build/bin/Pryx" "$@"
fi
exec "$root/build/bin/Pryx" "$@"
