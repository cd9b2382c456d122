#!/usr/bin/env python3
"""Runs a command and writes "seconds kilobytes" to OUT: its wall-clock time to the
microsecond, from starting it to its end, and its peak resident memory.

    measure.py OUT COMMAND [ARG ...]

Like time -f "%e %M" -o OUT, which gives the time in hundredths of a second only, too
coarse for runs of a few dozen milliseconds. The command inherits stdin, stdout and
stderr; the exit status is the command's.

The command is started straight from here, so that its time holds nothing but its own
process (starting the package time in between costs over a millisecond). Its peak memory
comes from the system's account of the child; that account starts from this interpreter's
memory, so where the command's peak is not above the interpreter's own, the command is
run a second time under time (package time) for its memory alone.
"""
import os
import resource
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: measure.py OUT COMMAND [ARG ...]")
    out, cmd = sys.argv[1], sys.argv[2:]
    t0 = time.perf_counter()
    pid = os.posix_spawnp(cmd[0], cmd, os.environ)
    _, status, usage = os.wait4(pid, 0)
    seconds = time.perf_counter() - t0
    kilobytes = usage.ru_maxrss  # kilobytes on Linux
    if kilobytes <= resource.getrusage(resource.RUSAGE_SELF).ru_maxrss:
        timed = ["/usr/bin/time", "-f", "%M", "-o", out + ".kb", "--"] + cmd
        with open(os.devnull, "wb") as null:
            pid = os.posix_spawn(timed[0], timed, os.environ, file_actions=[(os.POSIX_SPAWN_DUP2, null.fileno(), 1)])
            os.waitpid(pid, 0)
        with open(out + ".kb") as f:
            kilobytes = f.read().split()[-1]
    with open(out, "w") as f:
        f.write(f"{seconds:.4f} {kilobytes}\n")
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 1)


main()
