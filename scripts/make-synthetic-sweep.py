#!/usr/bin/env python3
"""Writes a synthetic sweep file: records in the format `gep-lab sweep` writes,
with plausible but made-up runs, for measuring `gep-lab summary` on many
executions without computing them.

    scripts/make-synthetic-sweep.py --executions 100000 --output big.jsonl

Every record passes the reader's checks (first_success matches best_fitness,
successful_runs matches the runs). The runs are drawn from a fixed pool, so
the file is quick to write; the output is the same for the same arguments.
"""
import argparse
import random
import sys

GENERATIONS = 100
RUNS = 100
MAX_FITNESS = 128
CHROMOSOME = "MAcI3MAMA3A3O3Na1uca13auac3111aauu31ua1uaua3uu"
EXPRESSION = "M(A(3, M(3, A(a, 1), 3)), c, I(A(O(3, a), 3), M(N(u), a, 1), A(u, c)))"


def synthetic_run(rng):
    """(first_success or None, best fitness per generation) of one made-up run."""
    fitness = rng.choice([1] * 3 + list(range(100, 125, 4)))
    solve_at = rng.randrange(5, GENERATIONS) if rng.random() < 0.19 else None
    best = []
    for generation in range(GENERATIONS):
        if solve_at is not None and generation >= solve_at:
            fitness = MAX_FITNESS
        elif fitness == 1 and rng.random() < 0.5:
            fitness = 100
        elif 1 < fitness < 124 and rng.random() < 0.15:
            fitness += 4
        best.append(fitness)
    return solve_at, best


def run_json(first_success, best):
    first = "null" if first_success is None else str(first_success)
    return '{"first_success":%s,"best_fitness":[%s],"restarts":0}' % (first, ",".join(map(str, best)))


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executions", type=int, default=100000)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--output", default="-", help="file to write, '-' for standard output")
    parser.add_argument("--version", default="synthetic", dest="build",
                        help="the build the records claim to come from")
    parser.add_argument("--no-provenance", action="store_true",
                        help="leave out version and cpu_seconds, as older builds did")
    args = parser.parse_args()

    rng = random.Random(20261213)
    pool = [synthetic_run(rng) for _ in range(2000)]
    texts = [run_json(*run) for run in pool]

    out = sys.stdout if args.output == "-" else open(args.output, "w", encoding="ascii", newline="\n")
    with out:
        for seed in range(args.first_seed, args.first_seed + args.executions):
            picks = rng.choices(range(len(pool)), k=RUNS)
            solved = [i for i, pick in enumerate(picks) if pool[pick][0] is not None]
            if solved:
                run = solved[0]
                winner = '{"run":%d,"generation":%d,"chromosome":"%s","expression":"%s"}' % (
                    run, pool[picks[run]][0], CHROMOSOME, EXPRESSION)
            else:
                winner = "null"
            line = '{"seed":%d,"successful_runs":%d,"success_rate":%s,"runs":[%s],"first_winner":%s,' \
                   '"elapsed_seconds":%.3f' % (seed, len(solved), repr(len(solved) / RUNS),
                                               ",".join(texts[p] for p in picks), winner,
                                               rng.uniform(0.15, 0.3))
            if not args.no_provenance:
                line += ',"version":"%s","cpu_seconds":%.3f' % (args.build, rng.uniform(0.15, 0.3))
            out.write(line + "}\n")


if __name__ == "__main__":
    main()
