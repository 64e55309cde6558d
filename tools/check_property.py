#!/usr/bin/env python3
"""Holds glorp --check to its word: random scripts with reads, each checked
and then run with several sets of input lines, the findings compared with
what the runs did.

  tools/check_property.py GLORP [--count N] [--seed S] [--jobs J] [--out DIR] [--progress P]

A script is made from the seed and its number alone. Its words stand one
to a line, so a finding's line names its word. Each run goes through
--trace, whose last line places the statement that failed. A script fails
the property when
  - contradiction: an `error:` finding that a run does not bear out. The
    run must end at the finding's word with exactly its quoted line, or
    end before at a word where a finding quotes the line the run wrote
    ("LINE" standing for any text), or break a condition the finding
    states ("if the line read at L:C is an integer"), or run out of input
    lines ("Error in uwu: no input": too few lines end any run early);
  - wrong line: such a run ends at the finding's word, with another line;
  - miss: every run that does not run out of input ends at the same word
    with the same line, and no `error:` finding says so (a `note:` that
    the check gave up counts as saying so).
Every failing script is kept under --out with its inputs, the check's
report and each run's output. Exit status 0 when no script fails.
"""
import argparse
import collections
import multiprocessing
import os
import random
import re
import shutil
import subprocess
import sys
import tempfile
import time

NAMES = ["x", "y", "s", "t", "n", "a"]
NUMBERS = ["0", "1", "2", "3", "5", "-1", "-3", "10", "007", "1_000", "٣",
           "9223372036854775807", "99999999999999999999", "-9223372036854775808",
           "3127756790022401605"]
TEXTS = ["ab", "abc", "hello", "(x)", "()", "ñandú", "a", "日本"]
PROMPTS = ["(N:)", "(>)", "()"]
OPERATORS = ["+", "-", "*", "/"]
DECLARE = ["_yan_", "_shyan_", "_cheh_"]

# The input sets every script is run with.
INPUTS = [
    ("empty", ""),
    ("integers", "".join(f"{n}\n" for n in [5, 3, 7, 2, 12, 1, 4, 9] * 6)),
    ("zero", "0\n" * 48),
    ("text", "abc\n" * 48),
    ("names", "".join(f"{n}\n" for n in NAMES * 8)),
    ("long", ("a" * 5000 + "\n") * 48),
    # Numbers past the largest fraction: a quotient of one is too large.
    ("digits", ("9" * 400 + "\n") * 48),
    ("few", "4\n"),
    ("mixed", "".join(f"{w}\n" for w in ["-2", "", "x", "7", "  8 ", "1.5", "y", "0"] * 6)),
]


def Operand(rng):
    r = rng.random()
    if r < 0.45:
        return rng.choice(NAMES)
    if r < 0.8:
        return rng.choice(NUMBERS)
    return rng.choice(TEXTS)


def Statement(rng, depth):
    r = rng.random()
    if r < 0.22:
        return [rng.choice(DECLARE), rng.choice(NAMES), "=", rng.choice(NUMBERS + TEXTS + NAMES)]
    if r < 0.48:
        return [rng.choice(NAMES), rng.choice(OPERATORS), Operand(rng)]
    if r < 0.62:
        words = ["uwu", rng.choice(NAMES)]
        if rng.random() < 0.5:
            words.append(rng.choice(PROMPTS))
        return words
    if r < 0.74:
        return ["owo", rng.choice(NAMES + ["(p)"])]
    if r < 0.86 and depth < 3:
        body = []
        for _ in range(rng.randint(0, 4)):
            body += Statement(rng, depth + 1)
        return ["_Glorp_"] + body + ["_Qo_"]
    if r < 0.88:
        return ["_wow_"]
    if r < 0.94:
        return [rng.choice(NAMES + NUMBERS + OPERATORS + ["=", "_Qo_", "_Glorp_", "uwu", "owo"])]
    return [rng.choice(OPERATORS)]


def Script(seed, number):
    rng = random.Random(f"{seed}:{number}")
    words = []
    # Half the scripts declare every name first, so that more of them run
    # on past their first operators.
    if rng.random() < 0.5:
        for name in NAMES:
            words += [rng.choice(DECLARE[:2]), name, "=", rng.choice(NUMBERS[:6] + TEXTS)]
    for _ in range(rng.randint(1, 9)):
        words += Statement(rng, 0)
    return words


FINDING = re.compile(r"^[^:]*:(\d+):(\d+): (error|warning|note): (.*)$")
QUOTED = re.compile(r'the run ends here with "((?:[^"\\]|\\.)*)"')
CONDITIONS = re.compile(r"if the lines? read at ([0-9:, and]+) (?:is an integer|are integers)")
PLACE = re.compile(r"(\d+):\d+")
TRACE = re.compile(r"^(\d+):(\d+)\t([^\t]*)\t(.*)$")


def Unquoted(text):
    return re.sub(r"\\(.)", r"\1", text)


def Line_pattern(line):
    # "LINE" stands for the text of a line read, whatever it is.
    return re.compile("^" + ".*".join(re.escape(part) for part in line.split("LINE")) + "$", re.S)


class Run:
    def __init__(self, status, out, trace, words):
        self.status = status
        self.out = out
        self.error = None      # the error line, without its line end
        self.place = None      # the index of the word the error belongs to
        self.reads = collections.defaultdict(list)  # word index -> lines read there
        last = None
        for line in trace.split("\n"):
            m = TRACE.match(line)
            if not m:
                continue
            last = m
            index = int(m.group(1)) - 1
            what = m.group(4)
            read = re.match(r'read "((?:[^"\\]|\\.)*)"', what)
            if read:
                self.reads[index].append(Unquoted(read.group(1)))
        if status == 1 and last and last.group(4).startswith("error: "):
            # The trace shows the line's start; standard output has it whole.
            self.error = last.group(4)[len("error: "):]
            tail = out.decode("utf-8", "replace").rstrip("\n").split("\n")[-1]
            at = tail.rfind(self.error[:40])
            if at >= 0:
                self.error = tail[at:]
            index = int(last.group(1)) - 1
            shown = last.group(3).split(" ")
            # An operator statement is placed at its left word; the check
            # names the operator.
            if len(shown) >= 2 and shown[1] in OPERATORS and self.error.startswith("Error in " + shown[1]):
                index = (index + 1) % len(words)
            self.place = index


def Check_one(glorp, seed, number, workdir):
    words = Script(seed, number)
    path = os.path.join(workdir, f"s{number}.glorp")
    with open(path, "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")
    check = subprocess.run([glorp, "--check", path], stdin=subprocess.DEVNULL, capture_output=True, timeout=20)
    report = check.stdout.decode("utf-8", "replace")
    findings = []
    for line in report.split("\n"):
        m = FINDING.match(line)
        if m:
            findings.append((int(m.group(1)) - 1, m.group(3), m.group(4)))
    errors = []
    for index, kind, message in findings:
        if kind != "error":
            continue
        q = QUOTED.search(message)
        quoted = Unquoted(q.group(1)) if q else None
        conditions = [int(c.group(1)) - 1 for m in CONDITIONS.finditer(message) for c in PLACE.finditer(m.group(1))]
        errors.append((index, quoted, conditions, message))
    gave_up = any(kind == "note" or "the check stops here" in message for _, kind, message in findings)

    def Named_earlier(run):
        for index, kind, message in findings:
            if index != run.place:
                continue
            for q in QUOTED.finditer(message):
                if Line_pattern(Unquoted(q.group(1))).match(run.error):
                    return True
        return False

    runs = []
    faults = []
    seen = collections.Counter()  # what the script showed: runs that bore an error out, common failures
    for name, text in INPUTS:
        p = subprocess.run([glorp, "--trace", path], input=text.encode(), capture_output=True, timeout=20)
        run = Run(p.returncode, p.stdout, p.stderr.decode("utf-8", "replace"), words)
        runs.append((name, run))
        for index, quoted, conditions, message in errors:
            if run.error == "Error in uwu: no input":
                continue
            # A prompted read into an int ends the run on a line that is
            # no integer, there.
            if run.place in conditions:
                continue
            if run.place == index and run.error == quoted:
                seen["error borne out"] += 1
                continue
            if run.error is not None and Named_earlier(run):
                continue
            if run.place == index and run.error is not None:
                faults.append(("wrong line", name, message, run.error))
            else:
                faults.append(("contradiction", name, message, run.error or f"status {run.status}"))
    ended = [run for _, run in runs if run.error != "Error in uwu: no input"]
    if len(ended) >= 3 and all(r.error is not None for r in ended) and \
            len({(r.place, r.error) for r in ended}) == 1 and not gave_up:
        place, line = ended[0].place, ended[0].error
        seen["common failure"] += 1
        # A finding there that quotes the line, as an error or as what
        # some lines read lead to, says so.
        named = any(index == place and any(Line_pattern(Unquoted(q.group(1))).match(line)
                                           for q in QUOTED.finditer(message))
                    for index, _, message in findings)
        if not named:
            faults.append(("miss", "every input", f"{place + 1}: {line}", "no finding"))
    if faults:
        return number, words, report, runs, faults, seen
    os.unlink(path)
    return number, None, None, None, [], seen


def Worker(arguments):
    glorp, seed, start, stop, workdir = arguments
    results = []
    for number in range(start, stop):
        results.append(Check_one(glorp, seed, number, workdir))
    return results


def Keep(out, number, words, report, runs, faults):
    d = os.path.join(out, f"script_{number}")
    os.makedirs(d, exist_ok=True)
    with open(os.path.join(d, "script.glorp"), "w", encoding="utf-8") as f:
        f.write("\n".join(words) + "\n")
    with open(os.path.join(d, "check.txt"), "w", encoding="utf-8") as f:
        f.write(report)
    with open(os.path.join(d, "faults.txt"), "w", encoding="utf-8") as f:
        for fault in faults:
            f.write(" | ".join(fault) + "\n")
    for name, run in runs:
        with open(os.path.join(d, f"run_{name}.out"), "wb") as f:
            f.write(run.out)


def Summary(count, seconds, failing, kinds, seen, flush=False):
    print(f"{count} scripts, {len(INPUTS)} input sets each, {seconds:.1f} s: "
          f"{failing} failing; contradictions {kinds['contradiction']}, wrong lines {kinds['wrong line']}, "
          f"misses {kinds['miss']}; {seen['common failure']} scripts fail alike on every input, "
          f"{seen['error borne out']} runs end where an error finding says", flush=flush)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("glorp")
    parser.add_argument("--count", type=int, default=2000)
    parser.add_argument("--seed", default="1")
    parser.add_argument("--jobs", type=int, default=4)
    parser.add_argument("--progress", type=int, default=0,
                        help="also print the figures so far after every so many scripts")
    parser.add_argument("--out", default=os.path.join(tempfile.gettempdir(), "glorp_check_property"))
    args = parser.parse_args()
    shutil.rmtree(args.out, ignore_errors=True)
    started = time.monotonic()
    kinds = collections.Counter()
    seen = collections.Counter()
    failing = 0
    chunk = 50
    with tempfile.TemporaryDirectory() as workdir, multiprocessing.Pool(args.jobs) as pool:
        tasks = [(args.glorp, args.seed, s, min(s + chunk, args.count), workdir)
                 for s in range(0, args.count, chunk)]
        done = 0
        for results in pool.imap_unordered(Worker, tasks):
            for number, words, report, runs, faults, shown in results:
                seen.update(shown)
                if not faults:
                    continue
                failing += 1
                for kind, *_ in faults:
                    kinds[kind] += 1
                if failing <= 200:
                    Keep(args.out, number, words, report, runs, faults)
            done += len(results)
            if args.progress and done % args.progress < chunk and done < args.count:
                Summary(done, time.monotonic() - started, failing, kinds, seen, flush=True)
    Summary(args.count, time.monotonic() - started, failing, kinds, seen)
    if failing:
        print(f"the failing scripts are kept in {args.out}")
    return 1 if failing else 0


if __name__ == "__main__":
    sys.exit(main())
