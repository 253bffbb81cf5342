# Sourced by the end-to-end scripts. start_window PROGRAM [ARGS...] starts the program in
# the background and waits up to 60 s for its window: sets `pid` and `window`, and makes
# sure the program does not outlive the script. Calls the script's own fail() if no
# window appears.
start_window() {
    "$@" &
    pid=$!
    trap 'kill "$pid" 2>/dev/null || true' EXIT
    # Only a window on the screen: import grabs the X server while it waits for the window
    # it captures to be mapped, so capturing before the program has mapped it would hang.
    window=$(timeout 60 xdotool search --sync --onlyvisible --pid "$pid" | head -n 1) || true
    [ -n "$window" ] || fail "no window appeared"
}

# close_window XCLOSE-BINARY: sends the window the close request that a window manager
# sends and checks that the program then ends with status 0.
close_window() {
    "$1" "$window"
    local status=0
    wait "$pid" || status=$?
    trap - EXIT
    [ "$status" -eq 0 ] || fail "exit status $status after the close request"
    echo "closed with status 0"
}
