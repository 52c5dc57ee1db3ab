#!/usr/bin/env bash
# Starts the program on a virtual display and saves pictures of its windows into docs/:
# "main-window.png" as it opens, "main-window-rows.png" with three clips added through its own
# open dialog, typed in as a user would, "main-window-folder.png" with thirty files of one
# folder, "settings-dialog.png", and "progress-window.png" converting a file with a long name.
# Needs Xvfb, xdotool and imagemagick's import.
set -euo pipefail
cd "$(dirname "$0")/.."

for tool in Xvfb xdotool import; do
    command -v "$tool" >/dev/null || { echo "screenshots.sh needs $tool" >&2; exit 1; }
done
cmake --build build --target tarnwick sample_clip conversion_bench >/dev/null

work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT

# A display of its own: Xvfb picks a free number and says which.
Xvfb -displayfd 1 -screen 0 1280x1024x24 >"$work/display" 2>/dev/null &
pids+=($!)
for _ in $(seq 100); do [ -s "$work/display" ] && break; sleep 0.1; done
export DISPLAY=":$(cat "$work/display")"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config"
mkdir -p "$HOME" "$work/clips"
for name in Holiday Concert Interview; do cp build/samples/sample.mp4 "$work/clips/$name.mp4"; done

# Starts the program with the files given and waits for its main window ($window).
start() {
    build/bin/tarnwick "$@" >"$work/program.log" 2>&1 &
    pids+=($!)
    window=$(xdotool search --sync --name '^Tarnwick ver')
}

# No window manager here to take Alt+F4: the program is left by its File menu's Exit, and the
# next one starts once it has gone.
quit() {
    xdotool windowfocus --sync "$window"
    xdotool key alt+f e
    wait "${pids[-1]}" 2>/dev/null || true
}

start
sleep 2 # the splash goes at the first tick of its clock once the window shows
import -window "$window" docs/main-window.png

xdotool windowfocus --sync "$window"
xdotool key --window "$window" alt+a
dialog=$(xdotool search --sync --name '^Open$')
xdotool windowfocus --sync "$dialog"
xdotool type --delay 10 "$work/clips/"
xdotool key Return
sleep 1
xdotool type --delay 10 '"Holiday.mp4" "Concert.mp4" "Interview.mp4"'
xdotool key Return
sleep 2
# Back in the main window, whose list has the focus and the first row selected.
xdotool windowfocus --sync "$window"
sleep 0.5
import -window "$window" docs/main-window-rows.png
quit

# Thirty files of one folder, handed over at the start as a file manager would: the Source
# column keeps every file's name and gives up the middle of the folder instead.
folder="$HOME/Videos/Family films/Summer by the lake 2026/Camera of the second day"
mkdir -p "$folder"
files=()
for i in $(seq -w 1 30); do
    cp build/samples/sample.mp4 "$folder/Lake day $i.mp4"
    files+=("$folder/Lake day $i.mp4")
done
start "${files[@]}"
# Thirty probes, then the add's summary beside the buttons.
sleep 8
import -window "$window" docs/main-window-folder.png

# The settings dialog of the preset in use (File, Settings).
xdotool windowfocus --sync "$window"
xdotool key alt+f t
dialog=$(xdotool search --sync --name '^Settings$')
sleep 1
import -window "$dialog" docs/settings-dialog.png
xdotool windowfocus --sync "$dialog"
xdotool key Escape
quit

# A run of a file with a long name: the output label keeps the name and its extension.
long="$HOME/Videos/Family films/The whole family at the lake on the longest day of the summer.mp4"
build/bin/conversion_bench --write-clips "$work/long" 120 >/dev/null 2>&1
cp "$work/long/clip720.mp4" "$long"
start "$long"
sleep 3
xdotool windowfocus --sync "$window"
xdotool key alt+f s
progress=$(xdotool search --sync --onlyvisible --name "^Progress$")
sleep 3
import -window "$progress" docs/progress-window.png
xdotool windowfocus --sync "$progress"
xdotool key Escape
sleep 2
quit
echo "Saved docs/main-window.png, main-window-rows.png, main-window-folder.png," \
    "settings-dialog.png and progress-window.png"
