#!/usr/bin/env python3
"""Times gep builds side by side: each runs the whole experiment, the builds
alternating (and their order reversing each round), so that a shared,
drifting machine weighs on all of them alike. Prints the median and minimum
wall and CPU time of each build.

    scripts/compare-builds.py [--rounds N] OLD_GEP NEW_GEP [MORE...]
"""
import argparse
import os
import resource
import statistics
import subprocess
import tempfile
import time


def run(binary, workdir):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    start = time.perf_counter()
    with open(os.path.join(workdir, "answers.txt")) as answers, open(os.path.join(workdir, "console.txt"), "w") as out:
        subprocess.run([binary], stdin=answers, stdout=out, cwd=workdir, check=False)
    wall = time.perf_counter() - start
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    return wall, (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=40)
    parser.add_argument("binaries", nargs="+")
    args = parser.parse_args()
    binaries = [os.path.abspath(b) for b in args.binaries]
    with tempfile.TemporaryDirectory() as workdir:
        with open(os.path.join(workdir, "answers.txt"), "w") as answers:
            answers.write("results.txt\ny\n")
        times = {b: [] for b in binaries}
        for b in binaries:  # warm up
            run(b, workdir)
        for i in range(args.rounds):
            for b in binaries if i % 2 == 0 else binaries[::-1]:
                os.remove(os.path.join(workdir, "results.txt"))
                times[b].append(run(b, workdir))
        for b, t in times.items():
            wall = [x[0] * 1000 for x in t]
            cpu = [x[1] * 1000 for x in t]
            print(f"{b}: wall median {statistics.median(wall):.1f} ms, min {min(wall):.1f}; "
                  f"CPU median {statistics.median(cpu):.1f} ms, min {min(cpu):.1f}")


if __name__ == "__main__":
    main()
