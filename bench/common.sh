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
