#!/usr/bin/env bash
# Runs a command with DISPLAY set to a private virtual X display (Xvfb, Mesa's software
# renderer), then stops the server. Usage: scripts/with-xvfb.sh COMMAND [ARGS...]
set -euo pipefail

fifo=$(mktemp -u)
mkfifo "$fifo"
# -noreset: without it the server resets whenever its last client leaves, and the next
# client fails to open the display now and then.
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 1280x1024x24 3>"$fifo" >/dev/null 2>&1 &
xvfb_pid=$!
read -r display_number <"$fifo"
rm -f "$fifo"
trap 'kill "$xvfb_pid" 2>/dev/null; wait "$xvfb_pid" 2>/dev/null || true' EXIT

export DISPLAY=":$display_number"
export LIBGL_ALWAYS_SOFTWARE=1
unset SDL_VIDEODRIVER
"$@"
