#!/usr/bin/env bash
# The reliability campaign over the data files. It prints figures and exits non-zero when any
# of them is not 0:
#   crash  a writer process is killed (SIGKILL) at random moments while it writes records of
#          each kind into a multi-megabyte Players.ini or Courses.ini: torn files (not a state
#          the writes pass through), torn records (a round's date without its score or course),
#          lost records (a write that returned but is not in the file), temporary files left
#          after one further save, failed saves;
#   race   several writer processes released at the same moment on one file, many times, adding
#          rounds, adding and deleting shown rounds, writing courses; in a folder the writers
#          may use, in one they may write in but not list (the lock file is theirs all the
#          same), and with the lock failing for half of the writes (the save's testing seam):
#          lost records (a write or delete that returned but is not in the file), and with a
#          working lock refused writes;
#   history  a writer killed at random moments while New Round moves rounds of a full player
#          into History.ini, while Delete Player removes players with a history, or while an
#          import adds thirty rounds at a time to a full player's record: rounds
#          lost, rounds shown twice, records in no state the writes pass through, acknowledged
#          writes missing, failed saves;
#   readfault  reads of a small (under 256 KiB) and a large Players.ini fail with EIO from a
#          random offset on (a preloaded shim), in a writer that lists the roster and tries a
#          New Round: short rosters shown (fewer players than the file holds, and no read
#          problem told), unreported faults, writes after a failed read, files changed; and
#          with the offset past the file's end, where nothing fails, clean trials failed;
#   inplace  another program rewrites the small and the large Players.ini in place (truncated,
#          then written at once or in chunks with pauses), or appends to it right after each
#          of our saves, adding a marker each time, while our writer adds rounds: rosters lost,
#          markers lost (saved before one of our writes began, missing at the end), partial
#          bases (a write of ours whose content was not a whole file); refused writes are
#          counted, not failed;
#   fuzz   libFuzzer over the profile parser and a write round trip: findings.
#
# Usage: tools/soak.sh [--ci] [--trials N] [--megabytes M] [--race-trials N] [--writers N]
#                      [--readfault-trials N] [--readfault-megabytes M] [--inplace-seconds S]
#                      [--fuzz-seconds S] [--seed S]
#                      [--only crash|history|race|readfault|inplace|fuzz]
#   --ci   small counts for CI (a few minutes on two cores); without it a longer run.
set -euo pipefail
cd "$(dirname "$0")/.."

# The read faults' large file is past the size from which a file is read in parts on several
# threads (8 MiB), in CI as well.
trials=150 megabytes=8 race_trials=200 writers=4 readfault_trials=300 readfault_megabytes=10
inplace_seconds=60 fuzz_seconds=600 seed=$RANDOM only=""
while [ $# -gt 0 ]; do
  case "$1" in
    --ci) trials=12 megabytes=3 race_trials=40 readfault_trials=40 inplace_seconds=12
          fuzz_seconds=60 ;;
    --trials) trials="$2"; shift ;;
    --megabytes) megabytes="$2"; shift ;;
    --race-trials) race_trials="$2"; shift ;;
    --writers) writers="$2"; shift ;;
    --readfault-trials) readfault_trials="$2"; shift ;;
    --readfault-megabytes) readfault_megabytes="$2"; shift ;;
    --inplace-seconds) inplace_seconds="$2"; shift ;;
    --fuzz-seconds) fuzz_seconds="$2"; shift ;;
    --seed) seed="$2"; shift ;;
    --only) only="$2"; shift ;;
    *) echo "soak: unknown argument $1" >&2; exit 2 ;;
  esac
  shift
done

bash tools/deps.sh soak
cmake --preset soak >/dev/null
cmake --build --preset soak
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz

# One run at a time: a second would remove the first one's work files.
mkdir -p build
exec 9>build/.soak.lock
flock -n 9 || { echo "soak: another run of tools/soak.sh is going on" >&2; exit 2; }

soak=build/soak/tests/soak/linksmere_soak
fuzzer=build/fuzz/tests/soak/linksmere_profile_fuzz
run="$PWD/build/soak-run"
rm -rf "$run"
mkdir -p "$run"
chmod 0755 "$run" # the race writers run as an unprivileged user
figures="$run/figures.txt"
: >"$figures"
failed=0

# Runs one campaign step; its figure line goes to the summary, a non-zero exit marks failure.
step() {
  local status=0
  "$@" | tee -a "$figures" || status=$?
  if [ "$status" -ne 0 ]; then
    failed=1
    [ "$status" -eq 1 ] || echo "soak: $* stopped with exit $status" | tee -a "$figures"
  fi
}

echo "soak: seed $seed"
if [ -z "$only" ] || [ "$only" = crash ]; then
  for kind in new-player new-round delete-round delete-player write-course delete-course; do
    step "$soak" crash --kind "$kind" --dir "$run" --trials "$trials" \
      --megabytes "$megabytes" --seed "$seed"
  done
fi

if [ -z "$only" ] || [ "$only" = history ]; then
  for kind in move-round delete-player import; do
    step "$soak" history --kind "$kind" --dir "$run" --trials "$trials" --seed "$seed"
  done
fi

if [ -z "$only" ] || [ "$only" = race ]; then
  # Under /tmp, which the unprivileged writers can reach wherever the tree is.
  race_dir=$(mktemp -d /tmp/linksmere-race.XXXXXX)
  chmod 0755 "$race_dir"
  before=$failed failed=0
  for kind in new-round delete-round write-course; do
    for lock in works unreadable seam; do
      step "$soak" race --kind "$kind" --lock "$lock" --dir "$race_dir" --writers "$writers" \
        --trials "$race_trials" --seed "$seed"
    done
  done
  if [ "$failed" -eq 0 ]; then rm -rf "$race_dir"; else echo "soak: race files kept in $race_dir"; fi
  [ "$before" -eq 0 ] || failed=1
fi

if [ -z "$only" ] || [ "$only" = readfault ]; then
  for size in small large; do
    step "$soak" readfault --size "$size" --dir "$run" --trials "$readfault_trials" \
      --megabytes "$readfault_megabytes" --seed "$seed"
  done
fi

if [ -z "$only" ] || [ "$only" = inplace ]; then
  # One at a time: each runs on the clock, and a busy machine would blur its timings.
  for variant in rewrite append; do
    for size in small large; do
      step "$soak" inplace --variant "$variant" --size "$size" --dir "$run" \
        --seconds "$inplace_seconds" --megabytes "$megabytes" --seed "$seed"
    done
  done
fi

if [ -z "$only" ] || [ "$only" = fuzz ]; then
  # The seeds are plain files; each gets a few edit choices in front (see tests/soak/ProfileFuzz.cpp).
  corpus=build/fuzz/corpus findings=build/fuzz/findings
  mkdir -p "$corpus" "$findings"
  prefixes=('\x00\x00\x00\x00' '\x00\x00\x01\x81' '\x00\x01\x00\x00' '\x00\x02\x01\x00'
            '\x00\x03\x80\x00' '\x02\x00\x00\x80\x00\x81\x00\x00\x00\x91'
            '\x01\x00\x40\x4b\x01\x00\x10')
  for seedFile in tests/soak/corpus/*; do
    for i in "${!prefixes[@]}"; do
      { printf "${prefixes[$i]}"; cat "$seedFile"; } >"$corpus/seed-$(basename "$seedFile")-$i"
    done
  done
  log="$run/fuzz.log"
  rm -rf "$findings" && mkdir -p "$findings"
  export PROFILE_FUZZ_DIR="$run/fuzz-files"
  jobs=$(nproc)
  [ "$jobs" -le 4 ] || jobs=4
  # Fork mode goes on after a finding, so that one run shows every kind of fault it meets.
  ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1 \
    "$fuzzer" -fork="$jobs" -ignore_crashes=1 -ignore_timeouts=1 -ignore_ooms=1 \
    -max_total_time="$fuzz_seconds" -seed="$seed" -max_len=4096 -timeout=20 \
    -rss_limit_mb=4096 -dict=tests/soak/profile.dict -artifact_prefix="$findings/" \
    "$corpus" >"$log" 2>&1 || true
  rm -rf "$PROFILE_FUZZ_DIR"
  runs=$(sed -n 's/^#\([0-9]*\): cov.*/\1/p' "$log" | tail -1)
  artifacts=("$findings"/*)
  [ -e "${artifacts[0]}" ] || artifacts=()
  echo "fuzz  profile round trip  ${fuzz_seconds} s x $jobs  runs ${runs:-?}  findings ${#artifacts[@]}" |
    tee -a "$figures"
  if [ ${#artifacts[@]} -gt 0 ]; then
    failed=1
    # Each finding run once more on its own tells which check or sanitizer it trips.
    for a in "${artifacts[@]:0:300}"; do
      what=$(PROFILE_FUZZ_DIR="$run/fuzz-files" ASAN_OPTIONS=detect_leaks=0 "$fuzzer" "$a" 2>&1 |
        grep -m1 -E 'profile fuzz finding|ERROR: AddressSanitizer|runtime error|ERROR: libFuzzer' |
        sed -E 's/^.*(profile fuzz finding: |ERROR: AddressSanitizer: |runtime error: |ERROR: libFuzzer: )//;
                s/0x[0-9a-f]+//g' || true)
      printf '%s\t%s\n' "${what:-does not reproduce}" "$a"
    done | sort >"$run/fuzz-findings.txt"
    rm -rf "$run/fuzz-files"
    cut -f1 "$run/fuzz-findings.txt" | uniq -c | sort -rn | while read -r n what; do
      example=$(grep -m1 -F "$what" "$run/fuzz-findings.txt" | cut -f2)
      printf '      %4d x %s\n             e.g. %s %s\n' "$n" "$what" "$fuzzer" "$example"
    done | tee -a "$figures"
  fi
fi

echo
echo "soak figures (seed $seed):"
cat "$figures"
if [ "$failed" -ne 0 ]; then
  echo "soak: FAILED: a figure above is not 0 (work files kept in $run)"
  exit 1
fi
echo "soak: every figure is 0"
