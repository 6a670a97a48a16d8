#!/usr/bin/env bash
# Speed of the two programs, held against what the machine needs at least
# for the same job:
#
#   bench/run.sh
#   KRVCRE=/old/build/bin/krvcre KRVPRT=/old/build/bin/krvprt bench/run.sh
#
# builds a Release build of this tree in build-bench/ (its own build
# directory; the ship file generator comes from it in every case), then for
# each job prints the instructions counted by callgrind, the system calls
# counted by strace -f -c, and the wall time as a ratio to the job's floor:
# the median over RUNS (default 15, at least 15) interleaved runs,
# program, floor, program, floor, ...  The jobs and their floors:
#
#   krvcre 777, three answers from a pipe, output to /dev/null, in an empty
#     directory                 head -c 247808 /dev/zero > file && sync file,
#                               in an empty directory
#   deity printout of that world, output to /dev/null
#                               cat of a file of the printout's size to /dev/null
#   deity printout with SHIPS (default 1000000) ships, output into a file
#                               cat of that same output into a file
#
# and then krvmap and krvdump on the same world, each held against the deity
# printout (the yardstick their speed is set by) in the same way:
#
#   krvmap's deity picture at 8 pixels, into a file (replacing the last one)
#                               the deity printout into a file (likewise)
#   krvmap's deity page (-o FILE.html), into a file
#                               the deity printout into a file (to take no
#                               more than 1.5 times as long)
#   the same picture to /dev/null (-o -)
#                               the deity printout to /dev/null
#   krvdump all to /dev/null    the deity printout to /dev/null
#   krvdump --secrets all | krvload --replace over a copy of the world
#                               the deity printout into a file
#   krvload --replace of the document of SHIPS ships, from a file
#                               krvdump writing that document into a file
#
# and krvmap's contact sheet of 16 trial worlds (krvcre N -s=tN for N = 1 ...
# 16), into a file, held against 4 deity printouts into a file, one after the
# other: the sheet is to take less time than those 4.
#
# Then the deity page's size (to stay under 400 KB) and, where chromium and
# python3-selenium are installed, how long chromium takes from the start of
# loading that page to its first drawn map (bench/page_first_map.py): a
# figure, not a target.
#
# A job with a goal prints it beside its ratio (the most the ratio may be),
# and the peak memory of krvload's two jobs follows the tables, held against
# its bound.
#
# KRVCRE, KRVPRT and KRVLOAD name other builds of the programs, so that an old build
# can be measured in the same sitting.  Needs valgrind and strace.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
runs=${RUNS:-15}
ships=${SHIPS:-1000000}
build=${BENCH_BUILD:-$root/build-bench}
[ "$runs" -ge 15 ] || { echo "bench/run.sh: RUNS must be at least 15" >&2; exit 2; }
for tool in valgrind strace; do
  command -v "$tool" >/dev/null || { echo "bench/run.sh: $tool is needed (apt-get install $tool)" >&2; exit 2; }
done

echo "Release build in $build ..."
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DKRV_BENCHMARKS=ON >/dev/null
cmake --build "$build" --target krvcre krvprt krvmap krvdump krvload krv_ship_file_generator >/dev/null
krvcre=$(realpath "${KRVCRE:-$build/bin/krvcre}")
krvprt=$(realpath "${KRVPRT:-$build/bin/krvprt}")
krvmap=$(realpath "$build/bin/krvmap")
krvdump=$(realpath "$build/bin/krvdump")
krvload=$(realpath "${KRVLOAD:-$build/bin/krvload}")
generator=$build/bin/krv_ship_file_generator

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
answers=$work/answers
keys=$work/keys
printf 'Highland\nWarden\ntide5\n' >"$answers"
printf '0tide5\n' >"$keys"
secret=$work/secret
printf 'tide5\n' >"$secret"

# The world of creation number 777, its deity printout, and the same world
# with the crowded ship file and its printout.
world=$work/world
mkdir "$world"
(cd "$world" && "$krvcre" 777 <"$answers" >/dev/null)
(cd "$world" && "$krvprt" <"$keys" >"$work/printout.txt" 2>/dev/null)
crowded=$work/crowded
cp -r "$world" "$crowded"
# The world the round trip replaces, again and again with the same bytes.
loaded=$work/loaded
cp -r "$world" "$loaded"
"$generator" "$ships" "$crowded/DATA/krvship"
(cd "$crowded" && "$krvprt" <"$keys" >"$work/crowded.txt" 2>/dev/null)
# Its ships as krvdump writes them, and a copy of it for krvload to replace
# them in, again and again with the same bytes.
(cd "$crowded" && "$krvdump" ships >"$work/ships.json")
ships_world=$work/ships-world
cp -r "$crowded" "$ships_world"
# 16 trial worlds for the contact sheet, beside the world's DATA, so that the
# sheet and the printouts it is held against run in the same directory.
trials=$world
for n in $(seq 1 16); do (cd "$trials" && "$krvcre" "$n" -s="t$n" >/dev/null || [ $? -eq 1 ]); done
trial_files=()
for n in $(seq 1 16); do trial_files+=("t$n"); done

# Where a run of a job happens: a fresh empty directory for each run of the
# creator, the world's own directory for the printouts.
run_dir() { if [ "$1" = fresh ]; then mktemp -d "$work/run.XXXXXX"; else echo "$1"; fi; }

# The jobs and their floors, run in the current directory.
job_creator() { "$krvcre" 777 <"$answers" >/dev/null; }
floor_creator() { head -c 247808 /dev/zero >file && sync file; }
job_printout() { "$krvprt" <"$keys" >/dev/null 2>/dev/null; }
floor_printout() { cat "$work/printout.txt" >/dev/null; }
job_crowded() { "$krvprt" <"$keys" >"$work/out.txt" 2>/dev/null; }
floor_crowded() { cat "$work/crowded.txt" >"$work/out.txt"; }
job_picture_file() { "$krvmap" -o "$work/map.png" <"$keys" 2>/dev/null; }
floor_picture_file() { "$krvprt" <"$keys" >"$work/printout-copy.txt" 2>/dev/null; }
job_page_file() { "$krvmap" -o "$work/page.html" <"$keys" 2>/dev/null; }
floor_page_file() { "$krvprt" <"$keys" >"$work/printout-copy.txt" 2>/dev/null; }
job_picture_null() { "$krvmap" -o - <"$keys" >/dev/null 2>/dev/null; }
floor_picture_null() { "$krvprt" <"$keys" >/dev/null 2>/dev/null; }
job_dump() { "$krvdump" >/dev/null; }
floor_dump() { "$krvprt" <"$keys" >/dev/null 2>/dev/null; }
job_load() { "$krvdump" --secrets all <"$secret" 2>/dev/null | "$krvload" --replace; }
floor_load() { "$krvprt" <"$keys" >"$work/printout-copy.txt" 2>/dev/null; }
job_load_ships() { "$krvload" --replace "$work/ships.json"; }
floor_load_ships() { "$krvdump" ships >"$work/ships-copy.json"; }
job_sheet() { "$krvmap" -t "${trial_files[@]}" -o "$work/sheet.png" 2>/dev/null; }
floor_sheet() { local k; for k in 1 2 3 4; do "$krvprt" <"$keys" >"$work/printout-copy.txt" 2>/dev/null; done; }

# Microseconds from bash's own clock, so no process is started for timing.
now_us() { local t=$EPOCHREALTIME; echo "${t/./}"; }

median() { sort -n | awk '{ v[NR] = $1 } END { if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }

instructions() {  # program args... (stdin given by the caller); a pipeline's processes added up
  valgrind --tool=callgrind --trace-children=yes --callgrind-out-file=/dev/null "$@" 2>&1 >/dev/null |
    sed -n 's/.*Collected : *\([0-9]*\).*/\1/p' | awk '{ total += $1 } END { printf "%.0f\n", total }'
}
system_calls() {  # program args...
  local trace=$work/strace.out
  strace -f -c -o "$trace" "$@" >/dev/null 2>&1
  awk '$NF == "total" { print $4 }' "$trace"
}

# measure NAME DIRECTORY-KIND PROGRAM-ARGS...: prints one line for the job.
measure() {
  local name=$1 kind=$2; shift 2
  local count calls
  local dir
  dir=$(run_dir "$kind")
  count=$(cd "$dir" && instructions "$@" <"$stdin_file")
  dir=$(run_dir "$kind")
  calls=$(cd "$dir" && system_calls "$@" <"$stdin_file")

  local program_times=() floor_times=() ratios=() i t0 t1 p f
  for ((i = 0; i < runs; i++)); do
    dir=$(run_dir "$kind")
    pushd "$dir" >/dev/null
    t0=$(now_us); "job_$name"; t1=$(now_us)
    popd >/dev/null
    p=$((t1 - t0))
    dir=$(run_dir "$kind")
    pushd "$dir" >/dev/null
    t0=$(now_us); "floor_$name"; t1=$(now_us)
    popd >/dev/null
    f=$((t1 - t0))
    program_times+=("$p"); floor_times+=("$f")
    ratios+=("$(awk -v p="$p" -v f="$f" 'BEGIN { printf "%.3f", p / f }')")
    [ "$kind" = fresh ] && rm -rf "$work"/run.*
  done
  local mp mf mr
  mp=$(printf '%s\n' "${program_times[@]}" | median)
  mf=$(printf '%s\n' "${floor_times[@]}" | median)
  mr=$(printf '%s\n' "${ratios[@]}" | median)
  local verdict=""
  if [ -n "$goal" ]; then
    verdict=$(awk -v r="$mr" -v g="$goal" 'BEGIN { printf "  (goal %sx: %s)", g, (r <= g ? "met" : "missed") }')
  fi
  printf '%-34s %14s %10s %10.1f ms %10.1f ms %8.2fx%s\n' "$label" "$count" "$calls" \
    "$(awk -v v="$mp" 'BEGIN { print v / 1000 }')" "$(awk -v v="$mf" 'BEGIN { print v / 1000 }')" "$mr" "$verdict"
  goal=""
}
goal=""

echo
echo "krvcre: $krvcre"
echo "krvprt: $krvprt"
echo "deity printout: $(wc -c <"$work/printout.txt") bytes, sha256 $(sha256sum "$work/printout.txt" | cut -d' ' -f1)"
echo "with $ships ships: $(wc -c <"$work/crowded.txt") bytes"
echo "$runs interleaved runs of each job and its floor; wall times are medians, the ratio is the median of the runs' ratios"
echo
printf '%-34s %14s %10s %13s %13s %9s\n' job instructions syscalls wall floor ratio
label="krvcre 777"; stdin_file=$answers
measure creator fresh "$krvcre" 777
label="deity printout"; stdin_file=$keys
measure printout "$world" "$krvprt"
label="deity printout, $ships ships"; stdin_file=$keys; goal=2.5
measure crowded "$crowded" "$krvprt"

echo
echo "krvmap: $krvmap"
echo "krvdump: $krvdump"
echo "the same world; the yardstick is the deity printout, to the same kind of output"
echo
printf '%-34s %14s %10s %13s %13s %9s\n' job instructions syscalls wall printout ratio
label="krvmap picture into a file"; stdin_file=$keys
measure picture_file "$world" "$krvmap" -o "$work/map.png"
label="krvmap page into a file"; stdin_file=$keys
measure page_file "$world" "$krvmap" -o "$work/page.html"
label="krvmap picture to /dev/null"; stdin_file=$keys
measure picture_null "$world" "$krvmap" -o -
label="krvdump all to /dev/null"; stdin_file=/dev/null
measure dump "$world" "$krvdump"
echo
echo "krvload: $krvload"
echo "the round trip of the same world, held against the deity printout into a file; the document of"
echo "$ships ships ($(wc -c <"$work/ships.json") bytes) loaded from a file, held against krvdump writing it"
echo
printf '%-34s %14s %10s %13s %13s %9s\n' job instructions syscalls wall floor ratio
label="krvdump --secrets all | krvload"; stdin_file=$secret; goal=5
measure load "$loaded" /bin/sh -c '"$0" --secrets all 2>/dev/null | "$1" --replace' "$krvdump" "$krvload"
for file in "$world"/DATA/*; do
  cmp -s "$file" "$loaded/DATA/${file##*/}" || { echo "bench/run.sh: the round trip changed ${file##*/}" >&2; exit 1; }
done
label="krvload of $ships ships"; stdin_file=/dev/null; goal=4
measure load_ships "$ships_world" "$krvload" --replace "$work/ships.json"
cmp -s "$crowded/DATA/krvship" "$ships_world/DATA/krvship" || { echo "bench/run.sh: the load changed the ships" >&2; exit 1; }

echo
echo "the contact sheet of 16 trial worlds, held against 4 deity printouts into a file"
echo
printf '%-34s %14s %10s %13s %13s %9s\n' job instructions syscalls wall "4 printouts" ratio
label="krvmap -t, 16 trial worlds"; stdin_file=/dev/null
measure sheet "$trials" "$krvmap" -t "${trial_files[@]}" -o "$work/sheet.png"

echo
echo "the deity page: $(wc -c <"$work/page.html") bytes (the limit: 409600)"
# Debian's python3 first: its selenium is the one python3-selenium installs.
python=$(command -v /usr/bin/python3 || command -v python3)
"$python" "$root/bench/page_first_map.py" "$work/page.html" "$runs" ||
  echo "no figure for the page in chromium (chromium, chromium-driver and python3-selenium are needed)"

if [ -x /usr/bin/time ]; then
  echo
  for pair in "world:0 ships" "crowded:$ships ships"; do
    dir=$work/${pair%%:*}
    (cd "$dir" && /usr/bin/time -f %M -o "$work/rss" "$krvprt" <"$keys" >"$work/out.txt" 2>/dev/null)
    echo "krvprt peak memory with ${pair#*:}: $(cat "$work/rss") KB"
  done
  # krvload's bound: under 64 MB, whatever the document's size.
  (cd "$loaded" && "$krvdump" --secrets all <"$secret" 2>/dev/null >"$work/world.json")
  for pair in "loaded:world.json:the world's document" "ships_world:ships.json:$ships ships"; do
    IFS=: read -r dir document words <<<"$pair"
    (cd "${!dir}" && /usr/bin/time -f %M -o "$work/rss" "$krvload" --replace "$work/$document")
    kb=$(cat "$work/rss")
    echo "krvload peak memory with $words: $kb KB (bound 65536 KB: $([ "$kb" -lt 65536 ] && echo met || echo missed))"
  done
fi
