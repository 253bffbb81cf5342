#!/usr/bin/env bash
# End-to-end: tavro-view --watch on a file that changes the ways programs and editors
# change files, checked on screenshots of the window. The file is a square of one colour
# (red, green or blue), so the colour in the window's middle tells which version shows.
#   - rewritten in place: the new version shows;
#   - the view is kept: after two wheel notches farther, a rewrite shows the square as
#     small as the zoomed view, not in the first view;
#   - replaced by a rename over it (an atomic save), and moved away with a new file
#     written under its name (an editor's save with a backup): the new version shows;
#   - written slowly, in pieces 50 ms apart over about 0.5 s (less than the quiet moment
#     of 150 ms between pieces): only the whole file is read, with no line on stderr for
#     a part of it;
#   - cut short (a PLY file that ends before its vertices): its one usual line on stderr,
#     and the last good version stays on screen;
#   - removed: nothing is said and the last version stays; written again: it shows.
# It prints the time from each change to the first screenshot that shows it (a screenshot
# takes about 80 ms of that; the viewer itself waits the quiet moment, 150 ms, then reads
# and draws the small file in a few ms), and the
# wake-ups of the idle process's threads (voluntary and involuntary context switches)
# over 5 s while it watches.
#
# Usage: scripts/with-xvfb.sh tests/e2e/watch_file.sh TAVRO-VIEW XCLOSE-BINARY OUTPUT-FOLDER
# Needs a display of its own (its window is screenshotted; no window manager).
set -euo pipefail
viewer=$1 xclose=$2 out=$3
rm -rf "$out"
mkdir -p "$out"
fail() { echo "FAIL: $*" && exit 1; }

file=$out/watched.ply
errors=$out/stderr.txt

# square R G B: a unit square of that colour (0 to 255 per channel), as ASCII PLY.
square() {
    local c="$1 $2 $3"
    printf 'ply\nformat ascii 1.0\nelement vertex 4\nproperty float x\nproperty float y\nproperty float z\n'
    printf 'property uchar red\nproperty uchar green\nproperty uchar blue\nelement face 2\n'
    printf 'property list uchar int vertex_indices\nend_header\n'
    printf '0 0 0 %s\n1 0 0 %s\n1 1 0 %s\n0 1 0 %s\n3 0 1 2\n3 0 2 3\n' "$c" "$c" "$c" "$c"
}

# The window's middle pixel as "R G B".
middle() {
    import -window "$window" "$out/shot.png"
    convert "$out/shot.png" -format '%[fx:int(255*p{160,120}.r)] %[fx:int(255*p{160,120}.g)] %[fx:int(255*p{160,120}.b)]' info:
}

# The colour name of "R G B": the one strong channel, or "none".
colour_of() {
    awk '{ if ($1 > 80 && $2 < 40 && $3 < 40) print "red"
           else if ($2 > 80 && $1 < 40 && $3 < 40) print "green"
           else if ($3 > 80 && $1 < 40 && $2 < 40) print "blue"
           else print "none" }' <<<"$1"
}

now_ms() { echo $(($(date +%s%N) / 1000000)); }

# shows COLOUR SINCE_MS WHAT: waits up to 10 s for the middle to show COLOUR; prints the
# time since SINCE_MS.
shows() {
    local colour=$1 since=$2 what=$3 seen=
    for _ in $(seq 1 400); do
        seen=$(colour_of "$(middle)")
        if [ "$seen" = "$colour" ]; then
            echo "$what: $colour after $(($(now_ms) - since)) ms"
            return
        fi
        sleep 0.02
    done
    fail "$what: the window shows $seen, not $colour"
}

# stays COLOUR WHAT: the middle shows COLOUR now and still 0.6 s later.
stays() {
    [ "$(colour_of "$(middle)")" = "$1" ] || fail "$2: the window does not show $1"
    sleep 0.6
    [ "$(colour_of "$(middle)")" = "$1" ] || fail "$2: the window no longer shows $1"
    echo "$2: $1 stays"
}

# Pixels brighter than black in the last screenshot.
lit() { convert "$out/shot.png" -threshold 5% -format '%[fx:int(mean*w*h)]' info:; }

square 0 0 255 >"$file"
# shellcheck source=start_window.sh
source "$(dirname "$0")/start_window.sh"
# shellcheck disable=SC2016 # the inner shell expands its own arguments
start_window bash -c 'exec "$1" --size 320x240 --watch "$2" 2>"$3"' - "$viewer" "$file" "$errors"
shows blue "$(now_ms)" start

# Rewritten in place.
t=$(now_ms)
square 255 0 0 >"$file"
shows red "$t" "rewritten"

# The view is kept: zoomed out, the next version is as small as the zoomed view.
middle >/dev/null
first=$(lit)
xdotool mousemove --window "$window" 160 120 click 5 click 5
sleep 0.5
middle >/dev/null
zoomed=$(lit)
[ "$zoomed" -lt $((first * 3 / 4)) ] || fail "the wheel did not zoom out ($first, then $zoomed pixels)"
t=$(now_ms)
square 0 255 0 >"$file"
shows green "$t" "rewritten in the zoomed view"
after=$(lit)
[ $((after - zoomed)) -le $((zoomed / 20)) ] && [ $((zoomed - after)) -le $((zoomed / 20)) ] ||
    fail "the view changed: $zoomed pixels before the rewrite, $after after"
echo "view kept: $zoomed pixels before the rewrite, $after after (the first view had $first)"

# Replaced by a rename over it.
square 0 0 255 >"$out/new.obj"
t=$(now_ms)
mv "$out/new.obj" "$file"
shows blue "$t" "renamed over it"

# An editor's save: the file moved to a backup, a new one written under its name.
t=$(now_ms)
mv "$file" "$file~"
square 255 0 0 >"$file"
shows red "$t" "moved away and written anew"

# A slow writer: the file's bytes in ten pieces 50 ms apart; each part but the last is cut
# short and would be refused.
whole=$out/whole.ply
square 0 255 0 >"$whole"
size=$(stat -c %s "$whole")
content=$(cat "$whole"; echo .)
content=${content%.}  # with its last newline
t=$(now_ms)
: >"$file"
for i in $(seq 0 9); do  # bash's own printf: no process started between the pieces
    printf '%s' "${content:size * i / 10:size * (i + 1) / 10 - size * i / 10}" >>"$file"
    sleep 0.05
done
shows green "$t" "written slowly over 0.5 s"
[ ! -s "$errors" ] || fail "a part of the slowly written file was read: $(cat "$errors")"
echo "written slowly: no line on stderr"

# Cut short: its line, and the last good version stays.
head -c $((size - 30)) "$whole" >"$file"  # the last face and a half
for _ in $(seq 1 100); do
    [ -s "$errors" ] && break
    sleep 0.05
done
grep -qx "tavro-view: $file:[0-9]*: [^ ].*" "$errors" || fail "cut short: stderr says '$(cat "$errors")'"
[ "$(wc -l <"$errors")" -eq 1 ] || fail "cut short: $(wc -l <"$errors") lines on stderr"
echo "cut short: $(cat "$errors")"
stays green "cut short"

# Removed: nothing said, the last version stays; written again: shown.
cp "$errors" "$errors.before"
rm "$file"
stays green "removed"
cmp -s "$errors" "$errors.before" || fail "removed: stderr says '$(cat "$errors")'"
t=$(now_ms)
square 255 0 0 >"$file"
shows red "$t" "written again after removal"

# Idle: the context switches over 5 s, of the whole process and of the watching thread
# (named tavro-watch), which must sleep through them.
switches() {
    local status
    for status in /proc/"$pid"/task/*/status; do
        awk -v only="$1" '/^Name:/ { name = $2 } /^(voluntary|nonvoluntary)_ctxt_switches/ { n += $2 }
                          END { if (only == "" || name == only) print n + 0; else print 0 }' "$status"
    done | awk '{ n += $1 } END { print n }'
}
sleep 1
process=$(switches "") watcher=$(switches tavro-watch)
sleep 5
process=$(($(switches "") - process)) watcher=$(($(switches tavro-watch) - watcher))
echo "idle while watching: $process wake-ups of the process in 5 s, $watcher of the watching thread" \
    "($(ls /proc/"$pid"/task | wc -l) threads)"
[ "$watcher" -eq 0 ] || fail "the watching thread woke $watcher times while nothing changed"

close_window "$xclose"
