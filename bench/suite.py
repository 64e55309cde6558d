#!/usr/bin/env python3
"""Times glorp on the generated workloads against baselines measured in the
same run, checks every run's output, and prints the table (also written to
OUT_DIR/results.md).

    suite.py OUT_DIR GLORP [--tiny]

BENCH_ONLY=key,key... runs only the rows whose key starts with one of them
(startup, dispatch, big_script, distinct_words, check_words, output, text_cut, text_pad,
bigint_add, bigint_square, variables, input, fifo_script, and the statement
rows stmt_counter, stmt_int_var, stmt_mixed, stmt_text_append, stmt_int_str,
stmt_fraction, stmt_redeclare, stmt_read_int, stmt_read_long, stmt_cut_utf8,
stmt_print_bigint, stmt_read_pipe: BENCH_ONLY=stmt runs them all; the loop
rows loop_count_pipe, loop_count_null, loop_power, loop_product,
loop_counter, loop_mixed: BENCH_ONLY=loop), and the
peers table's rows peers_counter, peers_int_var_10, peers_text_append and
peers_mixed (BENCH_ONLY=peers), where glorp, lua5.4 and luajit -joff run the
same statements pinned to one core (BENCH_CPU=n chooses it).

OUT_DIR holds what gen.py wrote, plus the compiled timed_run, gmp_direct
and closed_form. Exits 1 when any run failed or wrote the wrong output; a missed
target is reported in the table, not in the exit status.
"""
import datetime
import json
import os
import shutil
import statistics
import subprocess
import sys

PROMPT = b"File directory: "
MARKER = b"33333333333333\n"


# glorp with repeat stretches run pass by pass: for the rows that time a
# statement, not the closed form of a loop around it.
UNFOLDED = {"GLORP_NO_FOLD": "1"}

class Failed(Exception):
    pass


class Bench:
    def __init__(self, out_dir, glorp, tiny):
        self.dir = out_dir
        self.glorp = glorp
        self.tiny = tiny
        self.runner = os.path.join(out_dir, "timed_run")
        self.gmp = os.path.join(out_dir, "gmp_direct")
        with open(os.path.join(out_dir, "manifest.json")) as f:
            manifest = json.load(f)
        self.w = manifest["workloads"]
        self.params = manifest["params"]
        self.stmt = manifest["stmt_rows"]
        self.failures = []

    def rounds(self, full):
        return (3 if full >= 20 else 1) if self.tiny else full

    def timed(self, runs, command, stdin=None, expected=None, save=None, env=None, null=False, status=0):
        """Runs command `runs` times; returns [(seconds, peak_kib, bytes,
        page_faults)]. With null, standard output is /dev/null."""
        # A hung run must not hold up CI: no single run here takes a minute.
        args = [self.runner, "-n", str(runs), "-t", "20" if self.tiny else "120"]
        if null:
            args.append("-d")
        if stdin:
            args += ["-i", stdin]
        if expected:
            args += ["-e", expected]
        if save:
            args += ["-o", save]
        if status:
            args += ["-s", str(status)]
        proc = subprocess.run(args + ["--"] + command, capture_output=True, text=True,
                              env=dict(os.environ, **(env or {})))
        results = [tuple(float(x) for x in line.split()) for line in proc.stdout.splitlines()]
        if proc.returncode != 0:
            raise Failed(proc.stderr.strip() or "timed_run exited with %d" % proc.returncode)
        return results

    def glorp_command(self, name, expected=None, env=None):
        w = self.w[name]
        return Command(self, [self.glorp], stdin=w["input"], expected=expected or w["expected"], env=env)

    def statement_command(self, name):
        """glorp on a statement row: the statement's own cost, so repeat
        stretches are run pass by pass, not computed in closed form."""
        return self.glorp_command(name, env=UNFOLDED)

    def cat(self, path):
        return Command(self, ["cat", path], expected=path)

    def series(self, rounds, commands, slow=0.5, slow_rounds=3):
        """Runs the commands in turn, round after round, so that a change in
        the machine's load hits them alike; fewer rounds when one is slow."""
        results = [[] for _ in commands]
        done = 0
        while done < rounds:
            for command, result in zip(commands, results):
                result.append(command.once())
            done += 1
            if done == 1 and max(r[0][0] for r in results) > slow:
                rounds = min(rounds, slow_rounds)
        return results


class Command:
    """One command to time: its standard input and the output it must write.
    With save, the first run's output is kept and checked by verify, and
    then is what later runs must write."""

    def __init__(self, bench, argv, stdin=None, expected=None, env=None, save=None, verify=None, after=None,
                 null=False, status=0):
        self.b, self.argv, self.stdin, self.expected, self.env = bench, argv, stdin, expected, env
        self.save, self.verify, self.after, self.null, self.status = save, verify, after, null, status

    def once(self):
        try:
            return self.run_once()
        finally:
            if self.after:
                self.after()

    def run_once(self):
        if self.null:
            return self.b.timed(1, self.argv, stdin=self.stdin, env=self.env, null=True, status=self.status)[0]
        if self.save and not self.expected:
            result = self.b.timed(1, self.argv, stdin=self.stdin, save=self.save, env=self.env, status=self.status)
            with open(self.save, "rb") as f:
                self.verify(f.read())
            self.expected = self.save
            return result[0]
        return self.b.timed(1, self.argv, stdin=self.stdin, expected=self.expected, env=self.env,
                            status=self.status)[0]


def seconds(results):
    return [r[0] for r in results]


def peak(results):
    return max(r[1] for r in results)


def faults(results):
    return min(r[3] for r in results)


def fmt_time(s):
    if s < 1e-3:
        return "%.0f µs" % (s * 1e6)
    if s < 1:
        return "%.2f ms" % (s * 1e3)
    return "%.3f s" % s


def fmt_bytes(n):
    return "%.1f MB" % (n / 1e6) if n >= 1e6 else "%.0f kB" % (n / 1e3)


def fmt_kib(k):
    return "%.1f MiB" % (k / 1024) if k >= 1024 else "%d KiB" % k


def residue(digits, m):
    r = 0
    for i in range(0, len(digits), 18):
        chunk = digits[i:i + 18]
        r = (r * 10 ** len(chunk) + int(chunk)) % m
    return r


def last_line_length(path):
    with open(path, "rb") as f:
        line = f.read().rstrip(b"\n").rsplit(b"\n", 1)[-1]
    return len(line) - (len(PROMPT) if line.startswith(PROMPT) else 0)


class Row:
    def __init__(self, name, runs, glorp, baseline="", ratio="", target="", met=None, note=""):
        self.name, self.runs, self.glorp = name, runs, glorp
        self.baseline, self.ratio, self.target, self.met, self.note = baseline, ratio, target, met, note


def run_rows(b):
    rows = {}
    mins = {}
    only = [k for k in os.environ.get("BENCH_ONLY", "").split(",") if k]

    def attempt(key, fn):
        if only and not any(key.startswith(k) for k in only):
            return None
        print("  %s ..." % key, file=sys.stderr, flush=True)
        try:
            return fn()
        except Failed as e:
            b.failures.append("%s: %s" % (key, e))
            print("  FAILED %s: %s" % (key, e), file=sys.stderr)
            return None

    # Start-up first: the dispatch row quotes it.
    def startup():
        n = b.rounds(30)
        base, g = b.series(n, [Command(b, ["/bin/true"], expected="/dev/null"), b.glorp_command("startup")])
        mins["startup"] = min(seconds(g))
        diff = min(seconds(g)) - min(seconds(base))
        return Row("start-up", n, g, "/bin/true " + fmt_time(min(seconds(base))),
                   "%+.2f ms" % (diff * 1e3), "<= +2 ms", diff <= 2e-3)
    rows["startup"] = attempt("startup", startup)

    def dispatch():
        n = b.rounds(11)
        g, = b.series(n, [b.glorp_command("dispatch")])
        stmts = b.w["dispatch"]["statements"]
        t = min(seconds(g))
        ns = t * 1e9 / stmts
        note = ""
        if "startup" in mins:
            note = "%.2f ns/stmt after start-up" % ((t - mins["startup"]) * 1e9 / stmts)
        return Row("dispatch", len(g), g, "%d statements" % stmts, "%.2f ns/stmt" % ns, "<= 5 ns/stmt",
                   ns <= 5, note)
    rows["dispatch"] = attempt("dispatch", dispatch)

    # A script split against wc -w reading it, and its peak RSS against
    # the bound of the file and 32 bytes a word.
    def split_row(key, label, words_said, target, time_bound):
        w = b.w[key]
        wc = Command(b, ["wc", "-w"], stdin=w["script"], env={"LC_ALL": "C.UTF-8"})
        base, g = b.series(b.rounds(5), [wc, b.glorp_command(key)])
        ratio = min(seconds(g)) / min(seconds(base))
        limit = w["script_bytes"] + 32 * w["words"]
        rss = peak(g) * 1024
        note = "%.1f MB, %d words (%s); peak %.0f MiB of %.0f MiB allowed (%.1f B/word beside the file)" % (
            w["script_bytes"] / 1e6, w["words"], words_said(w), rss / 2**20, limit / 2**20,
            (rss - w["script_bytes"]) / w["words"])
        return Row(label, len(g), g, "wc -w " + fmt_time(min(seconds(base))), "%.2fx" % ratio,
                   target, ratio <= time_bound and rss <= limit, note)
    rows["big_script"] = attempt("big_script", lambda: split_row(
        "big_script", "big script", lambda w: "%d distinct" % w["distinct"], "<= 1.5x, RSS <= file + 32 B/word", 1.5))
    rows["distinct_words"] = attempt("distinct_words", lambda: split_row(
        "distinct_words", "distinct words", lambda w: "all distinct", "RSS <= file + 32 B/word", float("inf")))

    # --check of the same script against a run of it: the check walks
    # every word, and its "did you mean" must stay cheap.
    def check_row():
        w = b.w["distinct_words"]
        findings = []

        def verify(out):
            # Words near a keyword ("acheha") are warned of; nothing else.
            lines = out.decode().splitlines()
            if any(": warning: " not in line for line in lines):
                raise Failed("check_words: a finding that is no warning")
            findings.append(len(lines))

        # A report with warnings and no error ends with status 1, one with
        # no findings with 0; the first check says which this one is.
        argv = [b.glorp, "--check", w["script"]]
        status = subprocess.run(argv, stdout=subprocess.DEVNULL).returncode
        if status not in (0, 1):
            raise Failed("check_words: the check ended with status %d" % status)
        check = Command(b, argv, save=os.path.join(b.dir, "check_words.out"), verify=verify, status=status)
        c, r = b.series(b.rounds(5), [check, b.glorp_command("distinct_words")])
        ratio = min(seconds(c)) / min(seconds(r))
        return Row("check of distinct words", len(c), c, "the run " + fmt_time(min(seconds(r))), "%.2fx" % ratio,
                   "<= 2x", ratio <= 2, "%d words, %d warnings" % (w["words"], findings[0]))
    rows["check_words"] = attempt("check_words", check_row)

    def output():
        w = b.w["output"]
        base, g = b.series(b.rounds(15), [b.cat(w["expected"]), b.glorp_command("output")])
        ratio = min(seconds(g)) / min(seconds(base))
        return Row("output", len(g), g, "cat " + fmt_time(min(seconds(base))), "%.2fx" % ratio, "<= 2x cat",
                   ratio <= 2, "%s, %d prints" % (fmt_bytes(w["output_bytes"]), w["prints"]))
    rows["output"] = attempt("output", output)

    # Text: each cut or pad script against copying the bytes it produces,
    # and per operation after the time of the script that only builds and
    # prints the same text, run in the same rounds.
    text_keys = [k for k in b.w if k.startswith("text_cut_") or k.startswith("text_pad_")]
    per_op = {}
    for key in text_keys:
        def text(key=key):
            w = b.w[key]
            build = "text_build_" + key.split("_", 2)[2]
            base, built, g = b.series(b.rounds(11), [b.cat(w["produced"]), b.glorp_command(build), b.glorp_command(key)])
            ratio = min(seconds(g)) / min(seconds(base))
            ns = (min(seconds(g)) - min(seconds(built))) * 1e9 / w["ops"]
            per_op[key] = ns
            return Row(key.replace("_", " ", 2), len(g), g, "copy %s %s" % (
                fmt_bytes(os.path.getsize(w["produced"])), fmt_time(min(seconds(base)))),
                "%.2fx" % ratio, "", None, "%.1f ns/op" % ns)
        rows[key] = attempt(key, text)
    for key in text_keys:
        row = rows[key]
        if row is None or b.w[key]["size"] != "long":
            continue
        family = key.rsplit("_", 1)[0] + "_"
        short = [k for k in text_keys if k.startswith(family) and b.w[k]["size"] == "short"]
        if short and short[0] in per_op:
            s, label = per_op[short[0]], short[0].rsplit("_", 1)[1]
            row.target = "per op <= 2x %s + 10 ns" % label
            row.met = per_op[key] <= 2 * s + 10
            row.note += " (%s: %.1f ns/op)" % (label, s)

    def verify_add(data, w):
        head = PROMPT + MARKER * w["markers"]
        if not data.startswith(head):
            raise Failed("gmp_direct add: wrong start of output")
        a, b_, rest = data[len(head):].split(b"\n")
        if rest:
            raise Failed("gmp_direct add: extra output")
        for m, ra, rb in w["checks"]:
            if residue(a.decode(), m) != ra or residue(b_.decode(), m) != rb:
                raise Failed("gmp_direct add: wrong residue mod %d" % m)

    def verify_square(data, w):
        if not data.startswith(PROMPT) or not data.endswith(b"\n"):
            raise Failed("gmp_direct square: wrong output")
        x = data[len(PROMPT):-1].decode()
        for m, r in w["checks"]:
            if residue(x, m) != r:
                raise Failed("gmp_direct square: wrong residue mod %d" % m)

    def bigint(key, label, mode, count, verify, note):
        def fn():
            w = b.w[key]
            saved = os.path.join(b.dir, key + ".gmp.out")
            if os.path.exists(saved):
                os.remove(saved)
            gmp = Command(b, [b.gmp, mode, str(count)], save=saved, verify=lambda data: verify(data, w))
            # glorp must write what GMP wrote, once that has been checked.
            glorp = b.glorp_command(key, expected=saved)
            base, g = b.series(b.rounds(5), [gmp, glorp])
            ratio = min(seconds(g)) / min(seconds(base))
            return Row(label, len(g), g, "GMP " + fmt_time(min(seconds(base))), "%.2fx" % ratio,
                       "<= 1.5x GMP", ratio <= 1.5, note(w, saved))
        return fn
    rows["bigint_add"] = attempt("bigint_add", bigint(
        "bigint_add", "big integers: add", "add", b.w["bigint_add"]["pairs"], verify_add,
        lambda w, saved: "%d additions to %d digits, then print" % (w["additions"], last_line_length(saved))))
    rows["bigint_square"] = attempt("bigint_square", bigint(
        "bigint_square", "big integers: square", "square", b.w["bigint_square"]["squares"], verify_square,
        lambda w, saved: "%d squarings to %d digits, then print" % (w["squares"], last_line_length(saved))))

    def bytes_row(key, note):
        def fn():
            w = b.w[key]
            base, g = b.series(b.rounds(11), [b.cat(w["expected"]), b.glorp_command(key)])
            ratio = min(seconds(g)) / min(seconds(base))
            return Row(key, len(g), g, "cat %s %s" % (fmt_bytes(w["output_bytes"]), fmt_time(min(seconds(base)))),
                       "%.2fx" % ratio, "<= 3x writing its bytes", ratio <= 3, note(w))
        return fn
    rows["variables"] = attempt("variables", bytes_row(
        "variables", lambda w: "%d variables, %d operator statements" % (w["variables"], w["operators"])))
    rows["input"] = attempt("input", bytes_row("input", lambda w: "%d prompted reads" % w["reads"]))

    # The same script read through a FIFO that cat fills, and from its file,
    # both started by the same shell.
    def fifo_script():
        w = b.w["fifo_script"]
        fifo = w["fifo"]
        if not os.path.exists(fifo):
            os.mkfifo(fifo)

        def release_writer():
            # A cat still waiting to open the FIFO (glorp failed before
            # opening it) opens it now, and ends when its write fails.
            fd = os.open(fifo, os.O_RDONLY | os.O_NONBLOCK)
            os.close(fd)
        through_fifo = Command(b, ["sh", "-c", 'cat "$1" > "$2" & exec "$0"', b.glorp, w["script"], fifo],
                               stdin=w["fifo_input"], expected=w["expected"], after=release_writer)
        from_file = Command(b, ["sh", "-c", 'exec "$0"', b.glorp], stdin=w["input"], expected=w["expected"])
        base, g = b.series(b.rounds(11), [from_file, through_fifo])
        ratio = min(seconds(g)) / min(seconds(base))
        return Row("fifo script", len(g), g, "from the file " + fmt_time(min(seconds(base))), "%.2fx" % ratio,
                   "<= 2x the file", ratio <= 2, "%s through a FIFO" % fmt_bytes(w["script_bytes"]))
    rows["fifo_script"] = attempt("fifo_script", fifo_script)

    stmt_keys = stmt_rows(b, attempt, rows)
    loop_keys = loop_rows(b, attempt, rows)
    order = ["dispatch", "big_script", "distinct_words", "check_words", "output"] + text_keys + [
        "bigint_add", "bigint_square", "startup", "variables", "input", "fifo_script"] + stmt_keys + loop_keys
    return [rows[k] for k in order if rows.get(k) is not None], peer_rows(b, attempt)


def verify_power(data, w):
    """Checks a reference's output for the nest of x * 3: the marker lines,
    then 3^(2^pairs + 1), checked by its residues."""
    head = PROMPT + MARKER * ((1 << w["pairs"]) - 1)
    if not data.startswith(head) or not data.endswith(b"\n"):
        raise Failed("closed_form: wrong marker lines")
    x = data[len(head):-1].decode()
    for m, r in w["checks"]:
        if residue(x, m) != r:
            raise Failed("closed_form: wrong residue mod %d" % m)


def loop_rows(b, attempt, rows):
    """The loop rows: nests whose passes step alike, pinned to one core,
    glorp and its reference in the same rounds. The references write the
    same bytes (closed_form.c): the final value worked out at once and the
    marker lines in large writes, or GMP's product in a loop. Adds them to
    rows; returns their keys in order."""
    pin, pinned = pinning()
    closed = os.path.join(b.dir, "closed_form")
    keys = []

    def glorp(key, expected=None, null=False, env=None):
        w = b.w[key]
        return Command(b, pin + [b.glorp], stdin=w["input"], expected=None if null else expected or w["expected"],
                       null=null, env=env)

    def reference(argv, expected=None, null=False, save=None, verify=None):
        return Command(b, pin + [closed] + argv, expected=None if null else expected, null=null, save=save,
                       verify=verify)

    def row(key, fn):
        rows[key] = attempt(key, fn)
        keys.append(key)

    def ratio_row(label, g, base, base_label, target, bound, note=""):
        ratio = min(seconds(g)) / min(seconds(base))
        return Row(label, len(g), g, "%s %s" % (base_label, fmt_time(min(seconds(base)))), fmt_ratio(ratio),
                   target, ratio <= bound, "; ".join(x for x in (note, pinned) if x))

    def count(null):
        def fn():
            w = b.w["loop_count"]
            argv = ["count", str(w["pairs"]), "0"]
            # The output is checked through the pipe first: to /dev/null it cannot be.
            if null:
                b.series(1, [reference(argv, expected=w["expected"]), glorp("loop_count")])
            base, g = b.series(b.rounds(11), [reference(argv, expected=w["expected"], null=null),
                                               glorp("loop_count", null=null)])
            where = "/dev/null" if null else "a pipe"
            return ratio_row("loops: x + 1 in %d pairs, to %s" % (w["pairs"], where), g, base, "closed form",
                             "<= 5x" if null else "<= 1.3x", 5 if null else 1.3, fmt_bytes(w["output_bytes"]))
        return fn
    row("loop_count_pipe", count(False))
    row("loop_count_null", count(True))

    # The product row runs unfolded (GLORP_NO_FOLD=1): it measures each
    # x * 3 done in the number's own limbs against GMP's own loop; folded it
    # is one power, which the power row measures.
    def product(key, mode, target, bound, judge_faults, env=None):
        def fn():
            w = b.w[key]
            saved = os.path.join(b.dir, key + ".gmp.out")
            if os.path.exists(saved):
                os.remove(saved)
            base, g = b.series(b.rounds(5), [
                reference([mode, str(w["pairs"])], save=saved, verify=lambda data: verify_power(data, w)),
                glorp(key, expected=saved, env=env)])
            r = ratio_row("loops: x * 3 in %d pairs%s" % (w["pairs"], ", unfolded" if env else ""), g, base, "GMP %s" % mode, target, bound,
                          "%d digits" % last_line_length(saved))
            f_glorp, f_gmp = faults(g), faults(base)
            r.note = "page faults %d, GMP's %d (%s); " % (f_glorp, f_gmp, fmt_ratio(f_glorp / max(f_gmp, 1))) + r.note
            if judge_faults:
                r.target += ", faults <= 2x"
                r.met = r.met and f_glorp <= 2 * f_gmp
            return r
        return fn
    row("loop_power", product("loop_power", "pow", "<= 2x", 2, False))
    row("loop_product", product("loop_product", "mul", "<= 1.02x", 1.02, True, env={"GLORP_NO_FOLD": "1"}))

    def counter():
        w = b.w["loop_counter"]
        base, g = b.series(b.rounds(15), [Command(b, pin + ["cat", w["expected"]], expected=w["expected"]),
                                           glorp("loop_counter")])
        return ratio_row("loops: a counter printed", g, base, "cat", "<= 1.3x", 1.3,
                         "%s, %d prints" % (fmt_bytes(w["output_bytes"]), w["prints"]))
    row("loop_counter", counter)

    def mixed():
        w = b.w["loop_mixed"]
        plain, g = b.series(b.rounds(5), [glorp("loop_mixed", env={"GLORP_NO_FOLD": "1"}), glorp("loop_mixed")])
        speedup = min(seconds(plain)) / min(seconds(g))
        return Row("loops: 256 mixed statements in %d pairs" % w["pairs"], len(g), g,
                   "unfolded " + fmt_time(min(seconds(plain))), "%s faster" % fmt_ratio(speedup), ">= 20x faster",
                   speedup >= 20, "%d statements; %s" % (w["statements"], pinned))
    row("loop_mixed", mixed)
    return keys


# The peers: other interpreters running the same statements, each program
# a numeric for loop around the row's body on locals (gen.py writes them).
# LuaJIT with its compiler on is the horizon beyond interpreters: shown,
# not a target. glorp runs these rows pass by pass (UNFOLDED), as an
# interpreter; computed in closed form they would time no statement.
# C at -O2 is the horizon past that: the same statements as a C program
# (gen.py writes it, run.sh builds it with cc -O2), which the compiler may
# work out before it runs, as it does a loop of x = x + 1.
PEERS = [("lua5.4", ["lua5.4"]), ("luajit -joff", ["luajit", "-joff"]), ("luajit", ["luajit"]), ("C -O2", None)]


def peer_command(argv, peer, size):
    """The command that runs a peer on the small or large program of a row:
    the Lua interpreter on its file, or the C program built from it."""
    return argv + [peer[size]] if argv else [peer["c_" + size]]


def peer_present(argv, b):
    """Whether a peer can run: its interpreter is installed, or the C
    programs were built."""
    if argv:
        return bool(shutil.which(argv[0]))
    return all(os.access(b.stmt[key]["peer"]["c_" + size], os.X_OK) for key, _ in PEER_ROWS for size in ("small", "large"))
PEER_ROWS = [("stmt_counter", "x + 1"), ("stmt_int_var_10", "acc + k"), ("stmt_text_append", "s + ab"),
             ("stmt_mixed", "mixed body of 20")]


def pinning():
    """The taskset prefix that keeps a run on one core, and what it says:
    the core is BENCH_CPU, or the last one this process may use."""
    cpus = sorted(os.sched_getaffinity(0))
    if not shutil.which("taskset") or not cpus:
        return [], "not pinned (no taskset)"
    cpu = os.environ.get("BENCH_CPU") or str(cpus[-1])
    return ["taskset", "-c", cpu], "pinned to CPU %s with taskset" % cpu


def peer_rows(b, attempt):
    """For each peer row, ns a statement of glorp and of every peer that is
    installed, all timed in the same rounds, pinned to the same core, by the
    same small/large difference as the statement rows. Returns the rows
    ([label, statements more, rounds, {program: ns}]), the programs, which
    peers are installed, and the notes under the table."""
    pin, pinned = pinning()
    programs = ["glorp"] + [name for name, _ in PEERS]
    present = {name: peer_present(argv, b) for name, argv in PEERS}
    notes = [pinned]
    notes += ["%s: not installed, skipped" % name for name, ok in present.items() if not ok]
    out = []
    for key, label in PEER_ROWS:
        def fn(key=key, label=label):
            entry = b.stmt[key]
            commands = []
            for size in ("small", "large"):
                w = b.w[entry[size]]
                commands.append(Command(b, pin + [b.glorp], stdin=w["input"], expected=w["expected"], env=UNFOLDED))
            names = ["glorp"]
            for name, argv in PEERS:
                if present[name]:
                    names.append(name)
                    peer = entry["peer"]
                    commands += [Command(b, pin + peer_command(argv, peer, size), stdin="/dev/null",
                                         expected=peer[size + "_expected"]) for size in ("small", "large")]
            results = b.series(b.rounds(5), commands, slow=1.5)
            ns = {name: (min(seconds(results[2 * i + 1])) - min(seconds(results[2 * i]))) * 1e9 / entry["extra"]
                  for i, name in enumerate(names)}
            return [label, entry["extra"], len(results[0]), ns]
        r = attempt("peers_" + key[len("stmt_"):], fn)
        if r is not None:
            out.append(r)
    return out, programs, present, notes


# Below a twentieth of a nanosecond a statement (a fifth of a cycle) a
# peer's loop has not run statement by statement: the compiler worked
# out its end before it ran, and a ratio to it would be noise.
COMPUTED_AWAY_NS = 0.05


def ratio_cell(ns, p):
    if p not in ns or ns["glorp"] <= 0:
        return ""
    if ns[p] < COMPUTED_AWAY_NS:
        return "computed away" if p == "C -O2" else ""
    return fmt_ratio(ns["glorp"] / ns[p])


def peer_table(peers):
    rows, programs, present, notes = peers
    header = ["statement", "statements more", "runs"] + ["%s ns/stmt" % p for p in programs] + [
        "glorp / %s" % p for p in programs[1:]]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for label, extra, runs, ns in rows:
        cells = [label, str(extra), str(runs)]
        cells += ["%.2f" % ns[p] if p in ns else "skipped (not installed)" for p in programs]
        cells += [ratio_cell(ns, p) for p in programs[1:]]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines) + "\n\n" + "; ".join(notes) + "."


def stmt_rows(b, attempt, rows):
    """The statement rows: the time of one statement of a kind, as the
    difference between the script whose body runs 2^(p+1) times and the one
    whose body runs 2^p times, over the statements the larger runs more,
    against x + 1 timed in the same rounds. Adds them to rows; returns
    their keys in order."""
    row_scripts = b.stmt

    def pair(key, runner=None):
        entry = row_scripts[key]
        make = runner or b.statement_command
        return [make(entry["small"]), make(entry["large"])]

    def per(key, small, large):
        return (min(seconds(large)) - min(seconds(small))) * 1e9 / row_scripts[key]["extra"]

    def measure(keys, runners=None):
        """The ns a statement of each key, timed in the same rounds, and the
        runs of the larger script of the row's own key (the second, or the
        counter's when it is alone)."""
        runners = runners or [None] * len(keys)
        commands = [c for key, runner in zip(keys, runners) for c in pair(key, runner)]
        results = b.series(b.rounds(5), commands, slow=1.5)
        ns = [per(key, results[2 * i], results[2 * i + 1]) for i, key in enumerate(keys)]
        return ns, results[3 if len(keys) > 1 else 1]

    def row(key, label, target, judge, unit="stmt", refs=(), note=lambda ns: "", runners=None):
        def fn():
            keys = ["stmt_counter"] + ([key] if key != "stmt_counter" else []) + list(refs)
            ns, g = measure(keys, runners)
            if key == "stmt_counter":
                return Row(label, len(g), g, "%d statements more" % row_scripts[key]["extra"], "%.2f ns/stmt" % ns[0],
                           target, judge(ns), "")
            text = "%s/%s" % (fmt_ns(ns[1]), unit)
            extra = note(ns)
            return Row(label, len(g), g, "x + 1 %.2f ns/stmt" % ns[0], fmt_ratio(ns[1] / ns[0]), target,
                       judge(ns), text + ("; " + extra if extra else ""))
        rows[key] = attempt(key, fn)
        return key

    def twice_counter(ns):
        return ns[1] <= 2 * ns[0]

    pipe_input = lambda key: Command(b, ["sh", "-c", 'cat "$1" | "$0"', b.glorp, b.w[key]["input"]],
                                     expected=b.w[key]["expected"])
    file_input = lambda key: Command(b, ["sh", "-c", 'exec "$0" < "$1"', b.glorp, b.w[key]["input"]],
                                     expected=b.w[key]["expected"])
    cut_chars = row_scripts["stmt_cut_utf8"]["chars"]
    return [
        row("stmt_counter", "stmt: x + 1", "<= 2.5 ns/stmt", lambda ns: ns[0] <= 2.5),
        row("stmt_int_var_10", "stmt: acc + k, 10 variables", "<= 2x x + 1", twice_counter),
        row("stmt_int_var_20k", "stmt: acc + k, %d variables" % row_scripts["stmt_int_var_20k"]["variables"],
            "<= 2x x + 1", twice_counter),
        row("stmt_mixed", "stmt: mixed body of 20", "<= 2x x + 1", twice_counter),
        row("stmt_text_append", "stmt: s + ab", "<= 2x x + 1", twice_counter),
        row("stmt_int_str", "stmt: n + s", "<= 2x x + 1", twice_counter),
        row("stmt_fraction", "stmt: x / 7 x * 7", "<= 4x x + 1", lambda ns: ns[1] <= 4 * ns[0]),
        row("stmt_redeclare", "stmt: _yan_ x = 5", "<= 2x x + 1", twice_counter),
        row("stmt_read_int", "stmt: t + n, n read as text", "<= 2x x + 1", twice_counter),
        row("stmt_read_long", "stmt: t + n, %d-digit text" % row_scripts["stmt_read_long"]["digits"], "<= 2x x + 1",
            twice_counter, refs=["stmt_read_long_parsed"],
            note=lambda ns: "after a prompted read (n an integer): %s/stmt" % fmt_ns(ns[2])),
        row("stmt_cut_utf8", "stmt: cut of %d non-ASCII characters" % cut_chars, "<= 200 ns/cut",
            lambda ns: ns[1] <= 200, unit="cut", refs=["stmt_cut_ascii"],
            note=lambda ns: "pure ASCII: %s/cut (non-ASCII %s ASCII)" % (fmt_ns(ns[2]), fmt_ratio(ns[1] / ns[2]))),
        row("stmt_print_bigint", "stmt: owo x, %d-digit integer" % row_scripts["stmt_print_text"]["digits"],
            "<= 2x printing a text", lambda ns: ns[1] <= 2 * ns[2], unit="print", refs=["stmt_print_text"],
            note=lambda ns: "the same digits as a text: %s/print (%s)" % (fmt_ns(ns[2]), fmt_ratio(ns[1] / ns[2]))),
        row("stmt_read_pipe", "stmt: uwu s from a pipe", "pipe <= 1.5x file", lambda ns: ns[1] <= 1.5 * ns[2],
            unit="read", refs=["stmt_read_pipe"], runners=[None, pipe_input, file_input],
            note=lambda ns: "from the file: %s/read (pipe %s file)" % (fmt_ns(ns[2]), fmt_ratio(ns[1] / ns[2]))),
    ]


def fmt_ns(ns):
    if ns < 1e3:
        return "%.1f ns" % ns
    return "%.1f µs" % (ns / 1e3) if ns < 1e5 else "%.0f µs" % (ns / 1e3)


def fmt_ratio(r):
    return "%.2fx" % r if abs(r) < 100 else "%.0fx" % r


def machine():
    model = "unknown CPU"
    try:
        with open("/proc/cpuinfo") as f:
            for line in f:
                if line.startswith("model name"):
                    model = line.split(":", 1)[1].strip()
                    break
    except OSError:
        pass
    return "%d CPUs (nproc), %s" % (len(os.sched_getaffinity(0)), model)


def table(rows, tiny):
    header = ["workload", "runs", "glorp min", "glorp median", "baseline (min)", "ratio",
              "glorp peak RSS", "target", "met", "notes"]
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    for r in rows:
        t = seconds(r.glorp)
        met = "n/a (tiny)" if tiny and r.met is not None else {True: "yes", False: "**no**", None: ""}[r.met]
        cells = [r.name, str(r.runs), fmt_time(min(t)), fmt_time(statistics.median(t)), r.baseline,
                 r.ratio, fmt_kib(peak(r.glorp)), r.target, met, r.note]
        lines.append("| " + " | ".join(cells) + " |")
    return "\n".join(lines)


def main():
    out_dir, glorp = sys.argv[1], sys.argv[2]
    tiny = "--tiny" in sys.argv[3:]
    b = Bench(out_dir, glorp, tiny)
    load_before = os.getloadavg()[0]
    started = datetime.datetime.now().astimezone()
    rows, peers = run_rows(b)
    parts = [
        "Run of %s%s: %s" % (started.strftime("%Y-%m-%d %H:%M %Z"), " (tiny)" if tiny else "", machine()),
        "glorp: %s; load average %.1f before, %.1f after" % (glorp, load_before, os.getloadavg()[0]),
    ]
    if rows:
        parts += ["", table(rows, tiny)]
    if peers[0]:
        parts += ["", "Peers: ns a statement, the same statements in each program%s" % (
            " (tiny: too few to mean much)" if tiny else ""), "", peer_table(peers)]
    text = "\n".join(parts)
    if b.failures:
        text += "\n\nFAILED:\n" + "\n".join("- " + f for f in b.failures)
    print(text)
    with open(os.path.join(out_dir, "results.md"), "w") as f:
        f.write(text + "\n")
    return 1 if b.failures else 0


if __name__ == "__main__":
    sys.exit(main())
