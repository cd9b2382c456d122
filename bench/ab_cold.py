#!/usr/bin/env python3
"""Two or more builds of the command-line tool side by side on one file, each run right
after a process that took and touched a lot of memory and ended, as a run of the R peer
leaves the machine in bench/against_r.sh: on a virtual machine the memory that process
gave back comes back cold, and the first touch of fresh pages is then much of a run's
time. Runs alternate between the commands; prints the median and least wall time and the
median CPU time of each.

    bench/ab_cold.py FILE ROUNDS CMD[:VAR=VALUE,...] CMD[:VAR=VALUE,...] ...

  FILE    a genotype file; each command runs
          analyse FILE --only diversity,heterozygosity,distance,differentiation --format tsv
  ROUNDS  runs of each command
  CMD     the program, optionally with environment variables for its runs

HOG_MB (default 500) and HOG_MS (default 1000) set the memory the process before each run
takes and how long it holds it.
"""
import os
import statistics
import subprocess
import sys
import time

HOG = """
import sys, time
b = bytearray(int(sys.argv[1]) << 20)
b[::4096] = b'\\x01' * len(range(0, len(b), 4096))
time.sleep(int(sys.argv[2]) / 1000)
"""


def main():
    if len(sys.argv) < 4:
        sys.exit(__doc__)
    path, rounds = sys.argv[1], int(sys.argv[2])
    commands = []
    for label in sys.argv[3:]:
        program, _, assignments = label.partition(":")
        env = dict(os.environ)
        for a in filter(None, assignments.split(",")):
            name, _, value = a.partition("=")
            env[name] = value
        commands.append((label, program, env))
    args = ["analyse", path, "--only", "diversity,heterozygosity,distance,differentiation", "--format", "tsv"]
    hog = [sys.executable, "-c", HOG, os.environ.get("HOG_MB", "500"), os.environ.get("HOG_MS", "1000")]
    wall = {label: [] for label, _, _ in commands}
    cpu = {label: [] for label, _, _ in commands}
    with open(os.devnull, "w") as null:
        for _ in range(rounds):
            for label, program, env in commands:
                subprocess.run(hog, check=True)
                t0 = time.perf_counter()
                pid = os.posix_spawnp(program, [program] + args, env,
                                      file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
                _, status, usage = os.wait4(pid, 0)
                wall[label].append(time.perf_counter() - t0)
                cpu[label].append(usage.ru_utime + usage.ru_stime)
                if status != 0:
                    sys.exit(f"{label}: exit status {status}")
    for label, _, _ in commands:
        print(f"{label:50s} wall median {statistics.median(wall[label]) * 1000:7.1f} ms"
              f"  least {min(wall[label]) * 1000:7.1f} ms  CPU median {statistics.median(cpu[label]) * 1000:7.1f} ms")


if __name__ == "__main__":
    main()
