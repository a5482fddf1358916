# Helpers of the benchmarks (sourced, not run by run_all): test files, alternating timed runs
# and peak memory.

# 44100 Hz 16-bit stereo WAV files: two tones and some noise, one second of it repeated.
make_wav() {  # name seconds
  python3 - "$1" "$2" <<'PY'
import math, random, struct, sys
name, seconds = sys.argv[1], int(sys.argv[2])
rng = random.Random(1)
frames = []
for i in range(44100):
    left = 0.35 * math.sin(2 * math.pi * 440 * i / 44100) + 0.1 * (rng.random() - 0.5)
    right = 0.35 * math.sin(2 * math.pi * 1250 * i / 44100) + 0.1 * (rng.random() - 0.5)
    frames.append(struct.pack('<hh', int(left * 32767), int(right * 32767)))
second = b''.join(frames)
size = len(second) * seconds
fmt = struct.pack('<HHIIHH', 1, 2, 44100, 44100 * 4, 4, 16)
with open(name, 'wb') as f:
    f.write(b'RIFF' + struct.pack('<I', 36 + size) + b'WAVE' + b'fmt ' + struct.pack('<I', 16) + fmt)
    f.write(b'data' + struct.pack('<I', size))
    for _ in range(seconds):
        f.write(second)
PY
}

# Runs each named command line `runs` times, the commands in turn, and prints for each its
# median wall time and median CPU time (user + system, of the process and its children).
measure() {  # runs label command [label command]...
  python3 - "$@" <<'PY'
import os, resource, statistics, subprocess, sys, time
runs = int(sys.argv[1])
pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
walls = {label: [] for label, _ in pairs}
cpus = {label: [] for label, _ in pairs}
for _ in range(runs):
    for label, command in pairs:
        before = resource.getrusage(resource.RUSAGE_CHILDREN)
        start = time.perf_counter()
        subprocess.run(command, shell=True, check=True,
                       stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        walls[label].append(time.perf_counter() - start)
        after = resource.getrusage(resource.RUSAGE_CHILDREN)
        cpus[label].append(after.ru_utime - before.ru_utime + after.ru_stime - before.ru_stime)
for label, _ in pairs:
    print('%s %.4f %.4f' % (label, statistics.median(walls[label]), statistics.median(cpus[label])))
PY
}

# The peak resident memory of one command, in KiB. Through GNU time where it is there: a
# process's peak counts the memory of what forked it until its exec, and Python's is more than
# a small program's whole run.
peak_kib() {
  if [ -x /usr/bin/time ]; then
    local report
    report=$(/usr/bin/time -f 'peak %M' "$@" 2>&1 >/dev/null) || { echo -1; return; }
    sed -n 's/^peak //p' <<<"$report" | tail -n 1
    return
  fi
  python3 - "$@" <<'PY'
import os, subprocess, sys
child = subprocess.Popen(sys.argv[1:], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
_, status, usage = os.wait4(child.pid, 0)
print(usage.ru_maxrss if status == 0 else -1)
PY
}

field() { awk -v label="$1" -v column="$2" '$1 == label {print $column}'; }

# The previous release (1.1.0, commit 9ac365c) built once from its own sources (git archive) in
# the folder $2 (its log beside it); prints its program's path. $1 is this tree.
previous_release() {  # tree folder
  local commit=9ac365c program=$2/build/sndconv
  if [ ! -x "$program" ]; then
    echo "building 1.1.0 (commit $commit) in $2" >&2
    rm -rf "$2" && mkdir -p "$2/src"
    git -C "$1" archive "$commit" | tar -x -C "$2/src"
    { cmake -S "$2/src" -B "$2/build" -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF &&
      cmake --build "$2/build" -j "$(( $(nproc) < 4 ? $(nproc) : 4 ))" --target sndconv; } \
      >"$2/build.log" 2>&1 || { tail -n 20 "$2/build.log" >&2; return 1; }
  fi
  echo "$program"
}

# The machine's load as the figures were taken: a shared machine's figures are read with it.
load_line() {
  printf 'load average %s on %s processors\n' "$(cut -d' ' -f1-3 /proc/loadavg)" "$(nproc)"
}

# Paired runs: each round runs every command once, their order turned round from one round to
# the next. Prints, for each command, its median wall time, CPU time (user + system, with its
# children's) and peak resident memory (KiB: GNU time's, where it is there, of the shell that
# runs the command, which a command's exec makes the program's; else 0); then for each command
# after the first, the
# median of the rounds' ratios of the first's wall time to its own, with their lowest and
# highest, and the median ratio of CPU time:
#   run LABEL WALL CPU KIB
#   ratio LABEL MEDIAN LOWEST HIGHEST CPU_MEDIAN
paired() {  # rounds label command [label command]...
  python3 - "$@" <<'PY'
import os, statistics, subprocess, sys, tempfile, time
rounds = int(sys.argv[1])
gnu_time = '/usr/bin/time' if os.access('/usr/bin/time', os.X_OK) else None
memory = tempfile.NamedTemporaryFile(prefix='paired-', suffix='.kib')
pairs = list(zip(sys.argv[2::2], sys.argv[3::2]))
runs = {label: [] for label, _ in pairs}
for round_number in range(rounds):
    order = pairs if round_number % 2 == 0 else pairs[::-1]
    for label, command in order:
        # The memory of this process, which the child has until its exec, is not the child's.
        line = ['bash', '-c', command]
        if gnu_time:
            line = [gnu_time, '-f', '%M', '-o', memory.name] + line
        start = time.perf_counter()
        child = subprocess.Popen(line, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.perf_counter() - start
        if status != 0:
            sys.exit('paired: %s failed: %s' % (label, command))
        kib = 0
        if gnu_time:
            with open(memory.name) as report:
                kib = int(report.read().split()[-1])
        runs[label].append((wall, usage.ru_utime + usage.ru_stime, kib))
for label, _ in pairs:
    walls, cpus, kib = zip(*runs[label])
    print('run %s %.4f %.4f %d' % (label, statistics.median(walls), statistics.median(cpus),
                                   statistics.median(kib)))
first = pairs[0][0]
for label, _ in pairs[1:]:
    walls = [a[0] / b[0] for a, b in zip(runs[first], runs[label])]
    cpus = [a[1] / b[1] if b[1] > 0 else float('nan') for a, b in zip(runs[first], runs[label])]
    print('ratio %s %.3f %.3f %.3f %.3f' % (label, statistics.median(walls), min(walls),
                                            max(walls), statistics.median(cpus)))
PY
}

# A row of paired figures: the first command's against one other's, from paired's output.
ratio_row() {  # title results other-label other-name
  local ours theirs ratio
  ours=$(awk -v l="$(awk '$1 == "run" {print $2; exit}' <<<"$2")" '$1 == "run" && $2 == l' <<<"$2")
  theirs=$(awk -v l="$3" '$1 == "run" && $2 == l' <<<"$2")
  ratio=$(awk -v l="$3" '$1 == "ratio" && $2 == l' <<<"$2")
  printf '%-44s %.3fx %s (spread %.3f-%.3f), CPU %.2fx; %.3f s vs %.3f s, %.1f vs %.1f MiB\n' \
    "$1" "$(cut -d' ' -f3 <<<"$ratio")" "$4" "$(cut -d' ' -f4 <<<"$ratio")" \
    "$(cut -d' ' -f5 <<<"$ratio")" "$(cut -d' ' -f6 <<<"$ratio")" "$(cut -d' ' -f3 <<<"$ours")" \
    "$(cut -d' ' -f3 <<<"$theirs")" "$(bc -l <<<"$(cut -d' ' -f5 <<<"$ours") / 1024")" \
    "$(bc -l <<<"$(cut -d' ' -f5 <<<"$theirs") / 1024")"
}
