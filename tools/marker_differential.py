#!/usr/bin/env python3
"""Runs glorp on random marker-heavy scripts in several ways and compares.

  tools/marker_differential.py GLORP [--old OLD_GLORP] [--count N]
                               [--seed S] [--jobs J] [--out DIR]

Each script is run by GLORP three ways: as it stands, with GLORP_NO_PAIR=1
(every marker on the stacks) and with GLORP_NO_FOLD=1 GLORP_NO_PAIR=1 (no
closed form either), and, with --old, by a second binary as it stands. The
runs agree when their standard output, standard error and exit status are
the same bytes. The scripts are what makes markers hard to keep exact:
nests up to 30 deep cut short by a division by a count that reaches zero
on a late pass, reads whose words are declared later in the stretch (so
that a read takes more words on a later pass, a "_Qo_" among them),
marker words declared as variables and read into, unclosed and stray
markers, and input that ends during a stretch. A script runs as a path
argument, as the path typed at the prompt, or as the words of -e, and one
in ten with standard output on /dev/full.

Each script is made from the seed and its number alone. A run that takes
longer than the time limit is killed and not compared (the old binary may
be slower on the same steps); a script whose runs all time out is counted.
Every difference is kept under --out (default /tmp/glorp_marker_diff): the
script, its input, how it was run, and each way's output, errors and
status. Exit status 0 when every script agrees.
"""
import argparse
import collections
import multiprocessing
import os
import random
import resource
import subprocess
import sys
import tempfile

# Declared at the start; LATE names may be declared only on the way.
NAMES = ["a", "b", "c", "d"]
LATE = ["v", "w"]
MARKER_NAMES = ["_Glorp_", "_Qo_", "owo", "uwu", "_yan_", "=", "(p)", "+"]
DECLARE = ["_yan_", "_shyan_", "_cheh_"]
SOUP = ["_Glorp_", "_Qo_", "_Glorp_", "_Qo_", "uwu", "owo", "_yan_",
        "_shyan_", "=", "+", "-", "*", "a", "b", "n", "v", "w", "1",
        "2", "0", "(p)", "(q)"]
INPUT_LINES = ["1", "2", "0", "-3", "x", "", "7", " 5 ", "abc"]


def Words_of(rng, depth, budget):
    """A list of words: statements and nests, depth nests deep at most."""
    words = []
    for _ in range(rng.randint(0, 4)):
        kind = rng.random()
        if kind < 0.45 and depth > 0 and budget[0] > 0:
            budget[0] -= 1
            inner = Words_of(rng, depth - 1, budget)
            closed = rng.random() < 0.9
            words += ["_Glorp_"] + inner + (["_Qo_"] if closed else [])
        elif kind < 0.50:
            # A countdown: the division fails once z has reached zero.
            words += ["z", "-", "1", "n", "/", "z"]
        elif kind < 0.52:
            # A read whose word may be declared later on.
            name = rng.choice(LATE + MARKER_NAMES)
            tail = rng.choice([[], ["(P:)"], ["_Qo_"], ["_Glorp_"],
                               ["_yan_", "v", "=", "_Qo_"]])
            words += ["uwu", name] + tail
        elif kind < 0.62:
            name = rng.choice(LATE + MARKER_NAMES)
            words += [rng.choice(DECLARE), name, "=",
                      rng.choice(["1", "2", "x", "_Qo_", "_Glorp_", "0"])]
        elif kind < 0.72:
            words += ["owo", rng.choice(NAMES + NAMES + ["(o)", "_Qo_", "w"])]
        elif kind < 0.80:
            words += [rng.choice(NAMES), rng.choice("+-*/"),
                      rng.choice(NAMES + ["1", "2", "_Qo_", "_Glorp_"])]
        elif kind < 0.84:
            words += [rng.choice(["_Qo_", "_Glorp_", "_Glorp_"])]
        elif kind < 0.90:
            words += [rng.choice(NAMES), "+", "1"]
        else:
            words += [rng.choice(SOUP) for _ in range(rng.randint(1, 4))]
    return words


def Deep_nest(rng):
    """Up to 30 pairs in one another around a countdown that ends the run."""
    depth = rng.randint(5, 30)
    words = []
    for level in range(depth):
        words.append("_Glorp_")
        if rng.random() < 0.2:
            words += Words_of(rng, 1, [1])
    words += ["z", "-", "1", "n", "/", "z"]
    if rng.random() < 0.3:
        words += Words_of(rng, 1, [1])
    words += ["_Qo_"] * depth
    return words


def Make_case(seed, index):
    rng = random.Random(f"{seed}:{index}")
    words = ["_yan_", "z", "=", str(rng.randint(1, 60)), "_yan_", "n", "=",
             "1"]
    for name in NAMES[:2]:
        words += ["_yan_", name, "=", "1"]
    for name in NAMES[2:]:
        words += ["_shyan_", name, "=", "s"]
    for name in rng.sample(LATE + MARKER_NAMES, rng.randint(0, 3)):
        words += [rng.choice(DECLARE), name, "=", rng.choice(["1", "x"])]
    if rng.random() < 0.25:
        words += Deep_nest(rng)
    else:
        words += Words_of(rng, rng.randint(1, 8), [rng.randint(1, 12)])
    if rng.random() < 0.15:
        words.append(rng.choice(["_Glorp_", "_Qo_", "+", "uwu", "owo"]))
    lines = [rng.choice(INPUT_LINES) for _ in range(rng.randint(0, 12))]
    return " ".join(words), "\n".join(lines) + ("\n" if lines and
                                                rng.random() < 0.8 else "")


def Limit_child():
    if MEMORY:
        resource.setrlimit(resource.RLIMIT_AS, (MEMORY << 20, MEMORY << 20))


def Run(binary, script, path, mode, output, input_text, extra_env):
    env = dict(os.environ)
    for key in ("GLORP_NO_PAIR", "GLORP_NO_FOLD"):
        env.pop(key, None)
    env.update(extra_env)
    if mode == "words":
        argv, stdin = [binary, "-e", script], input_text
    elif mode == "prompt":
        argv, stdin = [binary], path + "\n" + input_text
    else:
        argv, stdin = [binary, path], input_text
    # Output that cannot be written: standard output on /dev/full.
    full = open("/dev/full", "wb") if output == "full" else None
    try:
        done = subprocess.run(argv, input=stdin.encode(),
                              stdout=full or subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env,
                              timeout=TIMEOUT, preexec_fn=Limit_child)
    except subprocess.TimeoutExpired:
        return None
    finally:
        if full:
            full.close()
    return (done.stdout or b"", done.stderr, done.returncode)


def Check(index):
    script, input_text = Make_case(SEED, index)
    rng = random.Random(f"{SEED}:{index}:mode")
    mode = rng.choice(["argument", "argument", "prompt", "words"])
    output = "full" if rng.random() < 0.1 else "pipe"
    with tempfile.NamedTemporaryFile("w", suffix=".glorp", delete=False,
                                     dir=WORK) as f:
        f.write(script)
        path = f.name
    try:
        ways = [("default", GLORP, {}),
                ("no-pair", GLORP, {"GLORP_NO_PAIR": "1"}),
                ("no-fold-no-pair", GLORP,
                 {"GLORP_NO_PAIR": "1", "GLORP_NO_FOLD": "1"})]
        if OLD:
            ways.append(("old", OLD, {}))
        results = [(name, Run(b, script, path, mode, output, input_text,
                              env))
                   for name, b, env in ways]
    finally:
        os.unlink(path)
    finished = [(name, r) for name, r in results if r is not None]
    if not finished:
        return index, "timeout", None
    first = finished[0][1]
    differ = [name for name, r in finished[1:] if r != first]
    if not differ:
        verdict = "agree" if len(finished) == len(results) else "slow"
        return index, verdict, first[2]
    where = os.path.join(OUT, str(index))
    os.makedirs(where, exist_ok=True)
    with open(os.path.join(where, "script.glorp"), "w") as f:
        f.write(script)
    with open(os.path.join(where, "input"), "w") as f:
        f.write(input_text)
    with open(os.path.join(where, "mode"), "w") as f:
        f.write(f"{mode}, output to {output}\n")
    for name, r in results:
        if r is None:
            continue
        for part, data in (("stdout", r[0]), ("stderr", r[1]),
                           ("status", str(r[2]).encode())):
            with open(os.path.join(where, f"{name}.{part}"), "wb") as f:
                f.write(data)
    return index, "differ:" + ",".join(differ), None


def Start(settings):
    global GLORP, OLD, SEED, OUT, WORK, TIMEOUT, MEMORY
    GLORP, OLD, SEED, OUT, WORK, TIMEOUT, MEMORY = settings


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("glorp")
    parser.add_argument("--old")
    parser.add_argument("--count", type=int, default=1000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--out", default="/tmp/glorp_marker_diff")
    parser.add_argument("--timeout", type=float, default=5.0)
    # AddressSanitizer reserves more address space than any limit allows.
    parser.add_argument("--memory", type=int, default=4096,
                        help="address-space limit of one run in MiB (4096; 0: none)")
    args = parser.parse_args()
    work = tempfile.mkdtemp(prefix="glorp_marker_")
    settings = (os.path.abspath(args.glorp),
                os.path.abspath(args.old) if args.old else None, args.seed,
                args.out, work, args.timeout, args.memory)
    counts = collections.Counter()
    statuses = collections.Counter()
    differences = []
    with multiprocessing.Pool(args.jobs, Start, (settings,)) as pool:
        for index, verdict, status in pool.imap_unordered(
                Check, range(args.count), chunksize=16):
            counts[verdict.split(":")[0]] += 1
            if status is not None:
                statuses[status] += 1
            if verdict.startswith("differ"):
                differences.append((index, verdict))
    os.rmdir(work)
    print(f"scripts {args.count}: agree {counts['agree']}, "
          f"differ {counts['differ']}, some timed out {counts['slow']}, "
          f"all timed out {counts['timeout']}")
    print("exit statuses: " + ", ".join(
        f"{s}: {n}" for s, n in sorted(statuses.items())))
    for index, verdict in sorted(differences)[:20]:
        print(f"  script {index}: {verdict} (in {args.out}/{index})")
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(main())
