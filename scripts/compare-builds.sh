#!/usr/bin/env bash
# Times the same conversions with two builds of the program and prints, per conversion, the
# median of each build and the difference. Asserts nothing.
#
# Usage: scripts/compare-builds.sh [--instructions] BEFORE_BUILD AFTER_BUILD [rounds] [clip seconds] [preset:clip...]
#   BEFORE_BUILD, AFTER_BUILD: build trees holding bin/conversion_bench (Release).
#   Rounds default to 7, clip seconds to 10; the runs default to presets 0, 1, 14, 16, 17, 19
#   on the 720p clip and 5 on the 1080i clip (clip720.mp4, tv1080i.ts), which conversion_bench
#   writes first.
#   Without --instructions: wall and processor (user + system) time, the cores the conversion
#   kept busy (processor time over wall time) and its peak memory (resident set), the builds
#   interleaved round by round so that a change in the machine's load weighs on both alike.
#   With --instructions: the instructions each conversion executes, counted by valgrind's
#   callgrind, which the machine's load does not disturb (one round is enough; slow).
set -euo pipefail
instructions=0
if [ "${1:-}" = "--instructions" ]; then instructions=1; shift; fi
before=$1 after=$2 rounds=${3:-7} seconds=${4:-10}
shift $(($# < 4 ? $# : 4))
work=$(mktemp -d /tmp/tarnwick-compare-XXXXXX)
trap 'rm -rf "$work"' EXIT

"$after/bin/conversion_bench" --write-clips "$work/clips" "$seconds" 2>/dev/null
# preset:clip pairs; preset 5 on the interlaced clip takes the deinterlacer.
runs=("0:clip720.mp4" "1:clip720.mp4" "14:clip720.mp4" "16:clip720.mp4" "17:clip720.mp4"
      "19:clip720.mp4" "5:tv1080i.ts")
[ $# -gt 0 ] && runs=("$@")

for ((r = 1; r <= rounds; r++)); do
    for run in "${runs[@]}"; do
        preset=${run%%:*} clip=${run#*:}
        for side in before after; do
            tree=${!side}
            out="$work/out-$side-$preset"
            rm -rf "$out" && mkdir -p "$out"
            convert=("$tree/bin/conversion_bench" --convert "$preset" 1 "$out" "$work/clips/$clip")
            if [ $instructions = 1 ]; then
                valgrind --tool=callgrind --callgrind-out-file=/dev/null "${convert[@]}" \
                    >/dev/null 2>"$work/log" || echo "preset $preset $side: failed" >&2
                count=$(sed -n 's/.*Collected : \([0-9]*\).*/\1/p' "$work/log")
                echo "$preset $side $count 0 0 0" >>"$work/results"
            else
                /usr/bin/time -f "%e %U %S %M" -o "$work/time" "${convert[@]}" >/dev/null 2>&1 ||
                    echo "round $r preset $preset $side: failed" >&2
                echo "$preset $side $(cat "$work/time")" >>"$work/results"
            fi
        done
    done
done

python3 - "$work/results" "$rounds" "$seconds" "$instructions" <<'PY'
import statistics, sys
rows = [line.split() for line in open(sys.argv[1])]
counting = sys.argv[4] == "1"
print(f"{sys.argv[2]} round(s), {sys.argv[3]} s clips; medians")
if counting:
    print(f"{'preset':>6} {'instructions before':>20} {'after':>15} {'change':>8}")
else:
    print(f"{'preset':>6} {'wall before':>12} {'after':>6} {'change':>7} "
          f"{'cpu before':>11} {'after':>6} {'change':>7} "
          f"{'cores busy before':>18} {'after':>6} "
          f"{'MiB before':>11} {'after':>6} {'change':>7}")
for preset in dict.fromkeys(r[0] for r in rows):
    med = {}
    for side in ("before", "after"):
        sel = [r for r in rows if r[0] == preset and r[1] == side]
        wall = [float(r[2]) for r in sel]
        cpu = [float(r[3]) + float(r[4]) for r in sel]
        busy = [c / w for c, w in zip(cpu, wall) if w > 0] or [0]
        med[side] = (statistics.median(wall), statistics.median(cpu), statistics.median(busy),
                     statistics.median(float(r[5]) for r in sel) / 1024)
    (wb, cb, bb, mb), (wa, ca, ba, ma) = med["before"], med["after"]
    if counting:
        print(f"{preset:>6} {wb:20.0f} {wa:15.0f} {100 * (wa / wb - 1):+7.2f}%")
    else:
        print(f"{preset:>6} {wb:12.2f} {wa:6.2f} {100 * (wa / wb - 1):+6.1f}% "
              f"{cb:11.2f} {ca:6.2f} {100 * (ca / cb - 1):+6.1f}% "
              f"{bb:18.2f} {ba:6.2f} "
              f"{mb:11.1f} {ma:6.1f} {100 * (ma / mb - 1):+6.1f}%")
PY
