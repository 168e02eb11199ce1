#!/usr/bin/env python3
"""Writes a synthetic sweep file: records in the format `gep-lab sweep` writes,
with plausible but made-up runs, for measuring `gep-lab summary` on many
executions without computing them.

    scripts/make-synthetic-sweep.py --executions 100000 --output big.jsonl

Every record passes the reader's checks (first_success matches best_fitness,
successful_runs matches the runs). The runs are drawn from a fixed pool, so
the file is quick to write; the output is the same for the same arguments.

    scripts/make-synthetic-sweep.py --executions 20 --vary head=5,7,9 --interleave

writes the same seeds once per variant, each record with its "settings"
(every setting, the classic ones included), the runs and generations those
settings give and a success rate of its own; several --vary lists give their
cross product, the first varying slowest. --interleave alternates the
variants line by line instead of writing one variant after the other.
"""
import argparse
import itertools
import json
import random
import sys

GENERATIONS = 100
RUNS = 100
MAX_FITNESS = 128
CHROMOSOME = "MAcI3MAMA3A3O3Na1uca13auac3111aauu31ua1uaua3uu"
EXPRESSION = "M(A(3, M(3, A(a, 1), 3)), c, I(A(O(3, a), 3), M(N(u), a, 1), A(u, c)))"


CLASSIC = {"runs": 100, "generations": 100, "population": 100, "head": 15, "mutations": 200,
           "is_transpositions": 10, "root_transpositions": 10, "recombinations": 50,
           "functions": "AAAOOONNNIIIXXXDDDRRRMMM"}


def synthetic_run(rng, generations=GENERATIONS, success=0.19):
    """(first_success or None, best fitness per generation) of one made-up run."""
    fitness = rng.choice([1] * 3 + list(range(100, 125, 4)))
    solve_at = rng.randrange(min(5, generations - 1), generations) if rng.random() < success else None
    best = []
    for generation in range(generations):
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


def with_text(runs):
    """Each run with its JSON text, made once."""
    return [(first, best, run_json(first, best)) for first, best in runs]


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--executions", type=int, default=100000)
    parser.add_argument("--first-seed", type=int, default=1)
    parser.add_argument("--output", default="-", help="file to write, '-' for standard output")
    parser.add_argument("--version", default="synthetic", dest="build",
                        help="the build the records claim to come from")
    parser.add_argument("--no-provenance", action="store_true",
                        help="leave out version and cpu_seconds, as older builds did")
    parser.add_argument("--vary", action="append", default=[], metavar="NAME=V1,V2,...",
                        help="one variant per value, records with settings")
    parser.add_argument("--interleave", action="store_true", help="alternate the variants line by line")
    args = parser.parse_args()

    rng = random.Random(20261213)
    out = sys.stdout if args.output == "-" else open(args.output, "w", encoding="ascii", newline="\n")
    with out:
        if not args.vary:
            pool = with_text([synthetic_run(rng) for _ in range(2000)])
            write_variant(out, args, rng, pool, RUNS, CHROMOSOME, None, range(args.first_seed, args.first_seed + args.executions))
            return
        lists = []
        for item in args.vary:
            name, _, values = item.partition("=")
            lists.append([(name, value if name == "functions" else int(value)) for value in values.split(",")])
        variants = []
        for index, combination in enumerate(itertools.product(*lists)):
            settings = dict(CLASSIC, **dict(combination))
            # A success rate of its own for each variant, so that the curves differ.
            success = 0.08 + 0.3 * ((index * 7919) % 11) / 10
            variant_rng = random.Random(1000 + index)
            pool = with_text([synthetic_run(variant_rng, settings["generations"], success) for _ in range(500)])
            chromosome = "A" + "u" * (3 * settings["head"])
            variants.append((settings, pool, chromosome))
        seeds = range(args.first_seed, args.first_seed + args.executions)
        if args.interleave:
            for seed in seeds:
                for settings, pool, chromosome in variants:
                    write_variant(out, args, rng, pool, settings["runs"], chromosome, settings, [seed])
        else:
            for settings, pool, chromosome in variants:
                write_variant(out, args, rng, pool, settings["runs"], chromosome, settings, seeds)


def write_variant(out, args, rng, pool, runs, chromosome, settings, seeds):
    texts = [text for _, _, text in pool]
    settings_text = "" if settings is None else ',"settings":' + json.dumps(settings, separators=(",", ":"))
    for seed in seeds:
        picks = rng.choices(range(len(pool)), k=runs)
        solved = [i for i, pick in enumerate(picks) if pool[pick][0] is not None]
        if solved:
            run = solved[0]
            winner = '{"run":%d,"generation":%d,"chromosome":"%s","expression":"%s"}' % (
                run, pool[picks[run]][0], chromosome, EXPRESSION)
        else:
            winner = "null"
        line = '{"seed":%d%s,"successful_runs":%d,"success_rate":%s,"runs":[%s],"first_winner":%s,' \
               '"elapsed_seconds":%.3f' % (seed, settings_text, len(solved), repr(len(solved) / runs),
                                           ",".join(texts[p] for p in picks), winner,
                                           rng.uniform(0.15, 0.3))
        if not args.no_provenance:
            line += ',"version":"%s","cpu_seconds":%.3f' % (args.build, rng.uniform(0.15, 0.3))
        out.write(line + "}\n")


if __name__ == "__main__":
    main()
