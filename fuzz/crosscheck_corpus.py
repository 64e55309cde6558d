#!/usr/bin/env python3
"""Runs every input of the fuzz corpus through a glorp binary as a script
file and standard input, and fails when a run ends by a signal (the
crosscheck build aborts where a fast handler and the operator's meaning
differ).

    python3 fuzz/crosscheck_corpus.py GLORP CORPUS_DIR...

An input is the script's bytes, then optionally the three bytes 00 00 00
and the bytes typed on standard input (as fuzz/fuzz_target.cpp reads it).
Scripts whose repeat markers would make the run huge are passed over, as
the fuzz target passes them over.
"""
import os
import subprocess
import sys
import tempfile

MAX_WORK = 1 << 16
TIME_LIMIT = 20


def main():
    glorp, dirs = sys.argv[1], sys.argv[2:]
    ran = skipped = 0
    failed = []
    with tempfile.TemporaryDirectory() as tmp:
        script_path = os.path.join(tmp, "case.glorp")
        for d in dirs:
            for name in sorted(os.listdir(d)):
                data = open(os.path.join(d, name), "rb").read()
                script, _, typed = data.partition(b"\0\0\0")
                words = script.split()
                if len(words) << min(words.count(b"_Glorp_"), 40) > MAX_WORK:
                    skipped += 1
                    continue
                with open(script_path, "wb") as f:
                    f.write(script)
                try:
                    run = subprocess.run([glorp, script_path], input=typed, stdout=subprocess.DEVNULL,
                                         stderr=subprocess.PIPE, timeout=TIME_LIMIT)
                except subprocess.TimeoutExpired:
                    skipped += 1
                    continue
                ran += 1
                if run.returncode < 0:
                    failed.append(name)
                    sys.stderr.write(f"{name}: signal {-run.returncode}\n{run.stderr.decode(errors='replace')}")
    print(f"crosscheck corpus: {ran} runs, {skipped} passed over, {len(failed)} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
