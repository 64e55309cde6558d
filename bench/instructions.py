#!/usr/bin/env python3
"""Counts the instructions a statement of each statement row takes: callgrind
on the row's small and large script, the difference of their totals over
the statements the larger one runs more. Instruction counts do not move
with the machine's load, so two binaries compare on a busy machine.

    instructions.py OUT_DIR GLORP [ROW-PREFIX...]

OUT_DIR holds what `gen.py --instr` wrote. A prefix matches a row's key
with or without its stmt_ (counter, stmt_int_var, ...); none means every
row. Every run's output is compared with the expected bytes. Prints the
table and writes it to OUT_DIR/instructions.md; exits 1 when a run failed.
INSTR_JOBS=n runs n at a time (default 4).
"""
import concurrent.futures
import datetime
import json
import os
import re
import subprocess
import sys


def count(glorp, workload):
    """The instructions one run of glorp on the workload takes, or an error text."""
    with open(workload["input"], "rb") as stdin:
        # Stretches pass by pass: the statement's own cost, not a loop's
        # closed form.
        proc = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", glorp],
                              stdin=stdin, capture_output=True, env=dict(os.environ, GLORP_NO_FOLD="1"))
    with open(workload["expected"], "rb") as f:
        expected = f.read()
    if proc.returncode != 0:
        return None, "exit status %d: %s" % (proc.returncode, proc.stderr.decode(errors="replace")[-300:])
    if proc.stdout != expected:
        return None, "wrong output (%d bytes, %d expected)" % (len(proc.stdout), len(expected))
    found = re.search(rb"Collected : (\d+)", proc.stderr)
    if not found:
        return None, "no instruction count in callgrind's report"
    return int(found.group(1)), None


def main():
    out_dir, glorp = sys.argv[1], sys.argv[2]
    prefixes = sys.argv[3:]
    with open(os.path.join(out_dir, "manifest.json")) as f:
        manifest = json.load(f)
    rows = manifest["stmt_rows"]
    keys = [k for k in rows if not prefixes or any(k.startswith(p) or k.startswith("stmt_" + p) for p in prefixes)]
    if not keys:
        print("instructions: no statement row matches %s" % " ".join(prefixes), file=sys.stderr)
        return 1
    names = [rows[k][size] for k in keys for size in ("small", "large")]
    jobs = int(os.environ.get("INSTR_JOBS", "4"))
    print("instructions: %d runs under callgrind, %d at a time" % (len(names), jobs), file=sys.stderr, flush=True)
    with concurrent.futures.ThreadPoolExecutor(jobs) as pool:
        counts = dict(zip(names, pool.map(lambda n: count(glorp, manifest["workloads"][n]), names)))

    failures = []
    lines = ["| row | statements more | small script Ir | large script Ir | Ir/stmt |", "|---|---|---|---|---|"]
    for k in keys:
        entry = rows[k]
        (small, e1), (large, e2) = counts[entry["small"]], counts[entry["large"]]
        if e1 or e2:
            failures += ["%s: %s" % (entry[s], e) for s, e in (("small", e1), ("large", e2)) if e]
            lines.append("| %s | %d | | | failed |" % (k, entry["extra"]))
            continue
        lines.append("| %s | %d | %d | %d | %.1f |" % (k, entry["extra"], small, large,
                                                      (large - small) / entry["extra"]))
    text = "\n".join(["Instructions (callgrind Ir) of %s, %s" % (
        glorp, datetime.datetime.now().astimezone().strftime("%Y-%m-%d %H:%M %Z")), ""] + lines)
    if failures:
        text += "\n\nFAILED:\n" + "\n".join("- " + f for f in failures)
    print(text)
    with open(os.path.join(out_dir, "instructions.md"), "w") as f:
        f.write(text + "\n")
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
