#!/usr/bin/env python3
"""Runs a command and writes "seconds kilobytes" to OUT: its wall-clock time to the
microsecond, from starting it to its end, and its peak resident memory (by time, of the
package time).

    measure.py OUT COMMAND [ARG ...]

Like time -f "%e %M" -o OUT, which gives the time in hundredths of a second only, too
coarse for runs of a few dozen milliseconds. The command inherits stdin, stdout and
stderr; the exit status is the command's.
"""
import os
import sys
import time


def main():
    if len(sys.argv) < 3:
        sys.exit("usage: measure.py OUT COMMAND [ARG ...]")
    out, cmd = sys.argv[1], sys.argv[2:]
    # The peak memory comes from time: a process started from this one would report at
    # least this interpreter's own memory. Starting time costs about a millisecond, which
    # is counted with the command.
    timed = ["/usr/bin/time", "-f", "%M", "-o", out + ".kb", "--"] + cmd
    t0 = time.perf_counter()
    pid = os.posix_spawn(timed[0], timed, os.environ)
    _, status = os.waitpid(pid, 0)
    seconds = time.perf_counter() - t0
    with open(out + ".kb") as f:
        kilobytes = f.read().split()[-1]
    with open(out, "w") as f:
        f.write(f"{seconds:.4f} {kilobytes}\n")
    sys.exit(os.waitstatus_to_exitcode(status) if os.WIFEXITED(status) else 1)


main()
