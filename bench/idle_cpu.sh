#!/bin/sh
# The engine's CPU share while the game only waits: on the title screen and at a page wait
# of the sample game, each over SECONDS (default 10), as a player's window under an X
# display of its own (Xvfb, SDL's software renderer, the disk audio driver writing to
# /dev/null, so the sound is mixed as on a real machine). The window is SCALE times 800 × 600
# (default 1, the first-start size on a 1920 × 1080 desktop); OPTIONS adds switches (-S: no
# sound, to tell the mixing's share from the window's). Xvfb has only Mesa's software
# rasterizer for OpenGL, so the engine draws with SDL's own software renderer there;
# SDL_RENDER_DRIVER=opengl measures the OpenGL path instead.
#
#   bench/idle_cpu.sh [BUILD] [SECONDS]       e.g. SCALE=3 SCREEN=3840x2160 bench/idle_cpu.sh
#
# Needs Xvfb and xdotool. Prints one line a place: "title 1.2 % of one core".
set -eu

build=${1:-build}
seconds=${2:-10}
scale=${SCALE:-1}
screen=${SCREEN:-1920x1080}
velmor=$(cd "$build/bin" && pwd)/velmor
bar=22 # the menu bar's rows at 1×

scratch=$(mktemp -d)
xvfb=
game=
finish() {
    if [ -n "$game" ]; then
        kill "$game" 2>/dev/null
        wait "$game" 2>/dev/null || true # it writes its settings on the way out
    fi
    [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null
    rm -rf "$scratch"
}
trap finish EXIT INT TERM

# The first free display number from 90.
n=90
while [ -e "/tmp/.X$n-lock" ]; do n=$((n + 1)); done
Xvfb ":$n" -screen 0 "${screen}x24" -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=":$n"
sleep 1

# A settings file that opens the window at the asked scale.
mkdir -p "$scratch/tessaly/velmor_trial"
printf '[velmor]\nWindowWidth=%d\nWindowHeight=%d\nOptions=%s\n' $((800 * scale)) \
    $(((600 + bar) * scale)) "${OPTIONS:-}" >"$scratch/tessaly/velmor_trial/velmor.ini"
XDG_DATA_HOME=$scratch SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE=/dev/null "$velmor" \
    >"$scratch/stderr" 2>&1 &
game=$!
window=$(xdotool search --sync --pid "$game" 2>/dev/null | head -n 1)

# A click at the game's X, Y (800 × 600 coordinates) in the window.
click() {
    xdotool mousemove --window "$window" $(($1 * scale)) $((($2 + bar) * scale)) click 1
    sleep 0.3
}

# The process's CPU seconds × 100 (user and system ticks; 100 a second on Linux).
ticks() {
    awk '{ print $14 + $15 }' "/proc/$game/stat"
}

measure() {
    before=$(ticks)
    sleep "$seconds"
    after=$(ticks)
    awk -v name="$1" -v t=$((after - before)) -v s="$seconds" -v hz="$(getconf CLK_TCK)" \
        'BEGIN { printf "%s %.1f %% of one core\n", name, 100 * t / hz / s }'
}

sleep 2
click 10 10 # the brand logo, clicked away
click 10 10
click 10 10
sleep 3 # the title fades in
measure title
click 648 316 # "はじめから"
sleep 8 # the first page types its text and waits
measure page-wait
