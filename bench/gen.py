#!/usr/bin/env python3
"""Generates the benchmark workloads: glorp scripts, their standard input
(the path line, then any lines read), the exact output each must produce,
and manifest.json describing them for bench/suite.py.

Everything is deterministic (fixed seeds), and every expected output is
worked out here from the language's rules, independently of glorp.

    gen.py OUT_DIR [--tiny | --instr]

--instr writes only the statement rows, with fewer runs, for counting
instructions.
"""
import json
import os
import random
import re
import sys

if hasattr(sys, "set_int_max_str_digits"):
    sys.set_int_max_str_digits(0)  # the big integers are printed in full

PROMPT = b"File directory: "
MARKER = b"33333333333333\n"  # written by each _Qo_ that sends the position back

FULL = dict(
    dispatch_pairs=16,
    big_words=8_000_000,
    distinct_words=100_000_000,
    output_pairs=20,
    text_long=100_000, text_short=100, text_pairs=14,  # repeats of a 10-character unit
    add_pairs=17, squares=21,
    var_ints=8000, var_strs=2000, var_body=31_250, var_pairs=3,
    input_pairs=16,
    fifo_bytes=64 << 20,
    # Statement rows: nested pairs of the smaller script, by row.
    stmt_pairs=dict(counter=19, int_var_10=17, int_var_20k=17, mixed=17, text_append=16, int_str=17,
                    fraction=17, redeclare=19, read_int=16, read_long=11, read_long_parsed=11, cut_utf8=14,
                    cut_ascii=14, print_bigint=8, print_text=8, read_pipe=15),
    stmt_variables=20_000, read_digits=10_000, cut_repeats=100_000, print_squares=16,
    loop_count_pairs=24, loop_power_pairs=18, loop_product_pairs=20, loop_counter_pairs=16, loop_mixed_pairs=20,
)
TINY = dict(
    dispatch_pairs=10,
    big_words=60_000,
    distinct_words=60_000,
    output_pairs=12,
    text_long=1000, text_short=10, text_pairs=8,
    add_pairs=10, squares=14,
    var_ints=800, var_strs=200, var_body=625, var_pairs=3,
    input_pairs=10,
    fifo_bytes=512 << 10,
    stmt_pairs=dict(counter=8, int_var_10=6, int_var_20k=6, mixed=6, text_append=5, int_str=6, fraction=6,
                    redeclare=8, read_int=6, read_long=3, read_long_parsed=5, cut_utf8=3, cut_ascii=6,
                    print_bigint=3, print_text=5, read_pipe=5),
    stmt_variables=2000, read_digits=200, cut_repeats=1000, print_squares=10,
    loop_count_pairs=12, loop_power_pairs=8, loop_product_pairs=9, loop_counter_pairs=8, loop_mixed_pairs=8,
)

# For counting instructions (bench/instructions.sh): the statement rows
# alone, at their full sizes but with fewer runs of the body, as callgrind
# runs a program some 50 times slower; a row's count does not depend on
# how many runs it has.
INSTR = dict(FULL, stmt_pairs=dict(counter=10, int_var_10=10, int_var_20k=10, mixed=10, text_append=10, int_str=10,
                                   fraction=10, redeclare=10, read_int=10, read_long=5, read_long_parsed=5,
                                   cut_utf8=7, cut_ascii=7, print_bigint=5, print_text=5, read_pipe=8))

# Primes for checking big results without printing them in Python.
CHECK_PRIMES = [1_000_000_007, 998_244_353, (1 << 61) - 1]


def nest(body, pairs):
    """The words of body inside `pairs` nested repeat pairs: it runs 2^pairs times."""
    return ["_Glorp_"] * pairs + body + ["_Qo_"] * pairs


def nest_output(body_output, pairs):
    """What the nest writes when each run of the body writes body_output."""
    out = body_output
    for _ in range(pairs):
        out = out + MARKER + out
    return out


def marker_statements(pairs):
    """Loop iterations the markers take: each arrival at a pair runs its
    _Glorp_, its _Qo_ once sending back and once passed over."""
    return 3 * ((1 << pairs) - 1)


class Writer:
    def __init__(self, out_dir):
        self.dir = out_dir
        self.entries = {}
        self.stmt_rows = {}

    def path(self, name):
        return os.path.join(self.dir, name)

    def add(self, name, words_or_text, expected, lines=(), **info):
        script = self.path(name + ".glorp")
        text = words_or_text if isinstance(words_or_text, str) else " ".join(words_or_text) + "\n"
        data = text.encode("utf-8")
        with open(script, "wb") as f:
            f.write(data)
        stdin = self.path(name + ".in")
        with open(stdin, "wb") as f:
            f.write(script.encode() + b"\n")
            f.writelines(lines)
        out = self.path(name + ".out")
        with open(out, "wb") as f:
            f.write(expected)
        self.entries[name] = dict(script=script, input=stdin, expected=out,
                                  script_bytes=len(data), output_bytes=len(expected), **info)
        return self.entries[name]

    def file(self, name, data):
        p = self.path(name)
        with open(p, "wb") as f:
            f.write(data)
        return p


def gen_dispatch(w, p):
    pairs = p["dispatch_pairs"]
    group = "x + 1 y - 2 x * 1 y + 3 x - 1 y * 1 x + 2 y + 1".split()
    body = group * 2
    words = "_yan_ x = 5 _yan_ y = 7".split() + nest(body, pairs) + "owo x owo y".split()
    x, y = 5, 7
    for _ in range(1 << pairs):
        for i in range(0, len(body), 3):
            var, op, n = body[i], body[i + 1], int(body[i + 2])
            v = x if var == "x" else y
            v = v + n if op == "+" else v - n if op == "-" else v * n
            if var == "x":
                x = v
            else:
                y = v
    operators = (len(body) // 3) << pairs
    statements = 2 + operators + marker_statements(pairs) + 2
    expected = PROMPT + nest_output(b"", pairs) + b"%d\n%d\n" % (x, y)
    w.add("dispatch", words, expected, statements=statements, operators=operators)


# Words that the big script passes over; none is a keyword, a variable or
# an integer, except the few numbers, which stand alone.
FILLER = ["note", "(comment)", "日本語", "Grüße", "naïve", "данные", "ελληνικά", "λ", "→",
          "x1", "42", "3.14", "(·)", "emoji😀", "—", "done", "(step)", "ok", "末尾", "über"]
STR_WORDS = ["abc", "héllo", "日本", "ok", "Ω", "wörld", "😀x", "zz"]
SEPARATORS = [" ", "\n", "\t", "\u3000", "\u00a0", "\r\n"]
SEPARATOR_WEIGHTS = [84, 8, 2, 2, 3, 1]


def gen_big_script(w, p):
    rng = random.Random(20240601)
    n_ints, n_strs = 4096, 1024
    ints = [0] * n_ints
    strs = [""] * n_strs
    parts = []
    words = 0
    for i in range(n_ints):
        k = rng.randrange(100_000_000)
        ints[i] = k
        parts.append("_yan_ var%d = %d" % (i, k))
    for i in range(n_strs):
        s = STR_WORDS[i % len(STR_WORDS)] + "q"
        strs[i] = s
        parts.append("_shyan_ s%d = %s" % (i, s))
    words += 4 * (n_ints + n_strs)
    final_words = 2 * (n_ints + n_strs)
    randrange, random_ = rng.randrange, rng.random
    target = p["big_words"] - final_words
    while words < target:
        r = random_()
        if r < 0.36:
            n = randrange(3) + 1
            parts.append(" ".join(FILLER[randrange(len(FILLER))] for _ in range(n)))
            words += n
        elif r < 0.52:
            i, k = randrange(n_ints), randrange(100_000_000)
            ints[i] = k
            parts.append("_yan_ var%d = %d" % (i, k))
            words += 4
        elif r < 0.74:
            i, k = randrange(n_ints), randrange(100_000_000)
            ints[i] += k
            parts.append("var%d + %d" % (i, k))
            words += 3
        elif r < 0.92:
            i, k = randrange(n_ints), randrange(100_000_000)
            ints[i] -= k
            parts.append("var%d - %d" % (i, k))
            words += 3
        elif r < 0.94:
            i, j = randrange(n_ints), randrange(n_ints)
            ints[i] += ints[j]
            parts.append("var%d + var%d" % (i, j))
            words += 3
        elif r < 0.95:
            i = randrange(n_ints)
            ints[i] = -ints[i]
            parts.append("var%d * -1" % i)
            words += 3
        elif r < 0.965:
            i, word = randrange(n_strs), STR_WORDS[randrange(len(STR_WORDS))]
            strs[i] += word
            parts.append("s%d + %s" % (i, word))
            words += 3
        elif r < 0.97:
            i = randrange(n_strs)
            strs[i] += "  "
            parts.append("s%d + 2" % i)
            words += 3
        elif r < 0.985:
            i = randrange(n_strs)
            if len(strs[i]) > 1:
                if r < 0.9775:
                    strs[i] = strs[i][1:]
                    parts.append("s%d / 1" % i)
                else:
                    strs[i] = strs[i][:-1]
                    parts.append("s%d - 1" % i)
            else:
                strs[i] += "ab"
                parts.append("s%d + ab" % i)
            words += 3
        else:
            i = randrange(n_strs)
            word = STR_WORDS[randrange(len(STR_WORDS))]
            strs[i] = word
            parts.append("_shyan_ s%d = %s" % (i, word))
            words += 4
    parts.extend("owo var%d" % i for i in range(n_ints))
    parts.extend("owo s%d" % i for i in range(n_strs))
    words += final_words
    seps = rng.choices(SEPARATORS, SEPARATOR_WEIGHTS, k=len(parts))
    text = "".join(part + sep for part, sep in zip(parts, seps))
    # Python's split() cuts at the same white space for the characters used here.
    split = text.split()
    assert len(split) == words, (len(split), words)
    distinct = len(set(split))
    del split
    out = [PROMPT]
    out.extend(b"%d\n" % v for v in ints)
    out.extend(s.encode() + b"\n" for s in strs)
    w.add("big_script", text, b"".join(out), words=words, distinct=distinct)


def gen_distinct_words(w, p):
    """As many distinct six-letter words as asked, then owo (done): every
    word is met once, so the dictionary has an entry for each."""
    n = p["distinct_words"]
    letters = [bytes([c]) for c in range(ord("a"), ord("z") + 1)]
    suffixes = [a + b + c + d + b" " for a in letters for b in letters for c in letters for d in letters]
    name = "distinct_words"
    script = w.path(name + ".glorp")
    size = 0
    with open(script, "wb") as f:
        left = n
        for first in letters:
            for second in letters:
                if left == 0:
                    break
                prefix = first + second
                chunk = b"".join(prefix + s for s in suffixes[:left])
                f.write(chunk)
                size += len(chunk)
                left -= min(left, len(suffixes))
        f.write(b"owo (done)\n")
        size += len(b"owo (done)\n")
    with open(w.path(name + ".in"), "wb") as f:
        f.write(script.encode() + b"\n")
    expected = PROMPT + b"done\n"
    with open(w.path(name + ".out"), "wb") as f:
        f.write(expected)
    w.entries[name] = dict(script=script, input=w.path(name + ".in"), expected=w.path(name + ".out"),
                           script_bytes=size, output_bytes=len(expected), words=n + 2, distinct=n + 2)


def gen_output(w, p):
    pairs = p["output_pairs"]
    words = "_yan_ n = 1234567 n + 0".split() + nest("owo (Hello,_glorp!) owo n".split(), pairs)
    expected = PROMPT + nest_output(b"Hello,_glorp!\n1234567\n", pairs)
    w.add("output", words, expected, prints=2 << pairs)


TEXT_UNITS = {"ascii": "abcdefghij", "utf8": "aé日𝄞bü語😀cñ"}  # ten characters each


def size_label(n):
    for unit, name in ((1_000_000, "M"), (1000, "k")):
        if n >= unit and n % unit == 0:
            return "%d%s" % (n // unit, name)
    return str(n)


def gen_text(w, p):
    pairs = p["text_pairs"]
    runs = 1 << pairs
    markers = nest_output(b"", pairs)
    for variant, unit in TEXT_UNITS.items():
        for size_name, repeats in (("long", p["text_long"]), ("short", p["text_short"])):
            t = unit * repeats
            tb = t.encode()
            head = ["_shyan_", "t", "=", unit, "t", "*", str(repeats)]
            tag = variant + "_" + size_label(len(t))
            # Only builds and prints the text: the cost that the others share.
            w.add("text_build_" + tag, head + ["owo", "t"], PROMPT + tb + b"\n", chars=len(t))
            # Cuts: u is reset to the whole text, then cut at both ends.
            cut_body = "u * 0 u + t u / 1 u - 1".split()
            expected = PROMPT + markers + t[1:-1].encode() + b"\n"
            e = w.add("text_cut_" + tag, head + "_shyan_ u = x".split() + nest(cut_body, pairs) + ["owo", "u"],
                      expected, chars=len(t), ops=4 * runs, variant=variant, size=size_name)
            e["produced"] = w.file("text_cut_%s.produced" % tag, expected + tb)
            # Cut at the front, pad, cut at the back, pad: the length stays.
            pad_body = "t / 1 t + 1 t - 1 t + 1".split()
            final = (t + " " * runs)[runs:]
            expected = PROMPT + markers + final.encode() + b"\n"
            e = w.add("text_pad_" + tag, head + nest(pad_body, pairs) + ["owo", "t"],
                      expected, chars=len(t), ops=4 * runs, variant=variant, size=size_name)
            e["produced"] = w.file("text_pad_%s.produced" % tag, expected + tb + b" " * (2 * runs))


def gen_bigint(w, p):
    pairs, squares = p["add_pairs"], p["squares"]
    words = "_yan_ a = 0 _yan_ b = 1".split() + nest("a + b b + a".split(), pairs) + "owo a owo b".split()
    checks = []
    for m in CHECK_PRIMES:
        a, b = 0, 1
        for _ in range(1 << pairs):
            a = (a + b) % m
            b = (b + a) % m
        checks.append([m, a, b])
    # The expected bytes come from gmp_direct, checked against these residues.
    w.add("bigint_add", words, b"", pairs=pairs, additions=2 << pairs, markers=(1 << pairs) - 1, checks=checks)
    words = "_yan_ x = 3".split() + "x * x".split() * squares + "owo x".split()
    checks = [[m, pow(3, 1 << squares, m)] for m in CHECK_PRIMES]
    w.add("bigint_square", words, b"", squares=squares, checks=checks)


def gen_startup(w, p):
    w.add("startup", "owo (ready) done".split(), PROMPT + b"ready\n")


def gen_variables(w, p):
    rng = random.Random(777)
    n_ints, n_strs, pairs = p["var_ints"], p["var_strs"], p["var_pairs"]
    ints = [rng.randrange(10_000) for _ in range(n_ints)]
    strs = [STR_WORDS[i % len(STR_WORDS)] + "start" for i in range(n_strs)]
    words = []
    for i, v in enumerate(ints):
        words += ["_yan_", "v%d" % i, "=", str(v)]
    for i, s in enumerate(strs):
        words += ["_shyan_", "s%d" % i, "=", s]
    body = []
    adds = [0] * n_strs   # per text variable, within one pass of the body:
    cuts = [0] * n_strs   # never more cuts than additions so far
    for _ in range(p["var_body"]):
        r = rng.random()
        if r < 0.8:
            i = rng.randrange(n_ints)
            if r < 0.32:
                body.append(("v%d" % i, "+", str(rng.randrange(1, 1000))))
            elif r < 0.56:
                body.append(("v%d" % i, "-", str(rng.randrange(1, 1000))))
            elif r < 0.68:
                body.append(("v%d" % i, "+", "v%d" % rng.randrange(n_ints)))
            elif r < 0.72:
                body.append(("v%d" % i, "*", "2"))
            else:
                body.append(("v%d" % i, "*", "-1"))
        else:
            i = rng.randrange(n_strs)
            if r < 0.88 or cuts[i] >= adds[i]:
                if r < 0.84 or r >= 0.88:
                    body.append(("s%d" % i, "+", STR_WORDS[rng.randrange(len(STR_WORDS))]))
                else:
                    body.append(("s%d" % i, "+", str(rng.randrange(1, 4))))
                adds[i] += 1
            else:
                body.append(("s%d" % i, "/" if r < 0.94 else "-", "1"))
                cuts[i] += 1
    flat = [x for statement in body for x in statement]
    words += nest(flat, pairs)
    words += [x for i in range(n_ints) for x in ("owo", "v%d" % i)]
    words += [x for i in range(n_strs) for x in ("owo", "s%d" % i)]
    for _ in range(1 << pairs):
        for left, op, right in body:
            if left[0] == "v":
                i = int(left[1:])
                n = ints[int(right[1:])] if right[0] == "v" else int(right)
                ints[i] = ints[i] + n if op == "+" else ints[i] - n if op == "-" else ints[i] * n
            else:
                i = int(left[1:])
                if op == "+":
                    strs[i] += " " * int(right) if right.isdigit() else right
                elif op == "/":
                    strs[i] = strs[i][1:]
                else:
                    strs[i] = strs[i][:-1]
    out = [PROMPT, nest_output(b"", pairs)]
    out.extend(b"%d\n" % v for v in ints)
    out.extend(s.encode() + b"\n" for s in strs)
    w.add("variables", words, b"".join(out), variables=n_ints + n_strs,
          operators=len(body) << pairs)


DIGIT_ZEROS = [0x0660, 0xFF10, 0x0966]  # Arabic-Indic, fullwidth, Devanagari


def gen_input(w, p):
    rng = random.Random(4242)
    pairs = p["input_pairs"]
    reads = 1 << pairs
    words = "_yan_ n = 0 _yan_ t = 0".split() + nest("uwu n (Number:) t + n".split(), pairs) + "owo t".split()
    lines = []
    total = 0
    for _ in range(reads):
        v = rng.randrange(-99_999, 100_000)
        total += v
        digits = str(abs(v))
        sign = "-" if v < 0 else ""
        r = rng.random()
        if r < 0.70:
            text = sign + digits
        elif r < 0.78:
            text = " \t" + sign + digits + "  "
        elif r < 0.83:
            text = sign + "000" + digits
        elif r < 0.88 and len(digits) > 1:
            cut = rng.randrange(1, len(digits))
            text = sign + digits[:cut] + "_" + digits[cut:]
        elif r < 0.92:
            text = (sign or "+") + digits
        elif r < 0.96:
            zero = DIGIT_ZEROS[rng.randrange(len(DIGIT_ZEROS))]
            text = sign + "".join(chr(zero + int(d)) for d in digits)
        else:
            text = sign + digits
        end = "\r\n" if rng.random() < 0.04 else "\n"
        lines.append((text + end).encode())
    expected = PROMPT + nest_output(b"Number:", pairs) + b"%d\n" % total
    w.add("input", words, expected, lines=lines, reads=reads)


def gen_fifo_script(w, p):
    """A script of fifo_bytes read through a FIFO and from its file: lines
    of a long word passed over, few distinct, so that splitting is cheap
    and reading shows."""
    line = "(a_line_of_commentary_that_the_script_passes_over) " * 20 + "\n"
    lines = (p["fifo_bytes"] - 64) // len(line)
    text = "owo (start)\n" + line * lines + "owo (end)\n"
    e = w.add("fifo_script", text, PROMPT + b"start\nend\n")
    # suite.py makes the FIFO; this standard input names it.
    e["fifo"] = w.path("fifo_script.fifo")
    e["fifo_input"] = w.file("fifo_script.fifo.in", e["fifo"].encode() + b"\n")


# Statement rows: each is a pair of scripts whose nest differs by one
# pair, so the body runs 2^pairs and 2^(pairs+1) times; the suite divides
# the difference of their times by the statements the larger one runs more.
# Their outputs come from Model, which executes straight-line words by the
# language's rules.

WHITE = " \t\n\v\f\r\x85\xa0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007\u2008\u2009\u200a" \
        "\u2028\u2029\u202f\u205f\u3000"
INTEGER = re.compile(r"[+-]?\d+(?:_\d+)*")


def integer_rule(text):
    """The integer a text reads as, or None. Python's int() takes every
    Unicode decimal digit and single underscores between digits, as the
    rule does; the white space around may not hold the separators 0x1C-0x1F."""
    inner = text.strip(WHITE)
    return int(inner) if INTEGER.fullmatch(inner) else None


class Model:
    """The variables of a run and what straight-line words do to them:
    declarations, print, read and operators (no repeat markers)."""

    def __init__(self, lines=()):
        self.vars = {}              # name -> [type name, value]
        self.lines = iter(lines)    # what reads take, without line ends

    def type_of(self, word):
        if word in self.vars:
            return self.vars[word][0]
        return "int" if integer_rule(word) is not None else "str"

    def operand(self, word):
        kind = self.type_of(word)
        value = self.vars[word][1] if word in self.vars else word
        if kind == "int":
            if isinstance(value, str) and value in self.vars:
                named = self.convert(self.vars[value][1])
                if named is not None:
                    return kind, named
            value = self.convert(value)
            assert value is not None, "an int operand that does not convert"
        return kind, value

    @staticmethod
    def convert(value):
        if isinstance(value, float):
            return int(value)   # cut toward zero
        return value if isinstance(value, int) else integer_rule(value)

    def operation(self, left, op, right):
        (lt, a), (rt, b) = self.operand(left), self.operand(right)
        assert left in self.vars and "arr" not in (lt, rt), (left, op, right)
        if lt == "int":
            n = b if rt == "int" else len(b)
            # Python's true division of integers rounds the exact quotient.
            return a + n if op == "+" else a - n if op == "-" else a * n if op == "*" else a / n
        if rt == "str":
            assert op in "+*", "Error in %s" % op
            return a + b if op == "+" else a * len(b)
        k = len(a)
        if op == "+":
            return a + " " * max(b, 0)
        if op == "*":
            return a * max(b, 0)
        assert k > b >= 0, (op, k, b)
        return a[:k - b] if op == "-" else a[b:]

    def display(self, value):
        assert not isinstance(value, float), "fractions are not printed here"
        return str(value).encode()

    def run(self, words):
        """Executes the words; returns what they print."""
        out = []
        i = 0
        while i < len(words):
            word = words[i]
            if word in ("_yan_", "_shyan_", "_cheh_") and i + 2 < len(words) and words[i + 2] == "=":
                kind = {"_yan_": "int", "_shyan_": "str", "_cheh_": "arr"}[word]
                self.vars[words[i + 1]] = [kind, words[i + 3]]
                i += 4
            elif word == "owo":
                x = words[i + 1]
                if len(x) > 1 and x[0] == "(" and x[-1] == ")":
                    out.append(x[1:-1].encode() + b"\n")
                else:
                    out.append(self.display(self.vars[x][1]) + b"\n")
                i += 2
            elif word == "uwu":
                x = words[i + 1]
                prompt = words[i + 2] if i + 2 < len(words) else ""
                assert x in self.vars, "a read into a word that is no variable"
                if len(prompt) > 1 and prompt[0] == "(" and prompt[-1] == ")":
                    out.append(prompt[1:-1].encode())
                    line = next(self.lines)
                    if self.vars[x][0] == "int":
                        value = integer_rule(line)
                        assert value is not None, "Error in uwu"
                        self.vars[x][1] = value
                    elif self.vars[x][0] == "str":
                        self.vars[x][1] = line
                    i += 3
                else:
                    out.append(b">>>")
                    self.vars[x][1] = next(self.lines)
                    i += 2
            elif word in ("+", "-", "*", "/"):
                self.vars[words[i - 1]][1] = self.operation(words[i - 1], word, words[i + 1])
                i += 2
            else:
                assert word not in ("_Glorp_", "_Qo_", "_wow_"), word
                i += 1
        return b"".join(out)

    def repeat(self, body, runs):
        """Runs body `runs` times without doing each: an integer that
        changes must change by the same amount every run, everything else
        must come back the same. Returns what one run prints."""
        states, outputs = [], []
        for _ in range(3):
            outputs.append(self.run(body))
            states.append({name: list(v) for name, v in self.vars.items()})
        assert outputs[0] == outputs[1] == outputs[2], "the body prints differently from run to run"
        for name in states[2]:
            v1, v2, v3 = (state[name][1] for state in states)
            if v1 == v2 == v3:
                continue
            assert all(type(v) is int for v in (v1, v2, v3)) and v3 - v2 == v2 - v1, name
            self.vars[name][1] = v1 + (runs - 1) * (v2 - v1)
        return outputs[0]


# A peer program in C, as a user would write it: the head's variables,
# a for loop around the body's statements, and the tail's printf. Built
# with cc -O2 by run.sh (KEY.c into KEY.c.bin).
C_PROGRAM = """#include <stdio.h>
#include <string.h>

int main(void) {
  %s
  for (long pass = 0; pass < %d; ++pass) {
    %s
  }
  %s
  return 0;
}
"""


def stmt_script(w, key, pairs, head, body, tail, stmts, lines=(), lua=None, c=None, **info):
    """Writes the two scripts of one statement row, KEY_small with the body
    run 2^pairs times and KEY_large with 2^(pairs+1), and its entry in
    stmt_rows: `extra` is the statements (or cuts, prints, reads) that the
    larger one runs more, stmts being those of one run of the body.

    With lua = (head, body statements, tail), also the peer programs
    KEY_small.lua and KEY_large.lua: the same statements in a numeric for
    loop run as many times, on locals, printing what the script's tail
    prints (without the prompt). With c = (head, body statements, tail),
    also KEY_small.c and KEY_large.c: the same in C, printing the same
    bytes."""
    names, peer = [], {}
    for size, name, n in (("small", key + "_small", pairs), ("large", key + "_large", pairs + 1)):
        model = Model(lines)
        out = model.run(head)
        once = model.repeat(body, 1 << n)
        last = model.run(tail)
        out += nest_output(once, n) + last
        w.add(name, head + nest(body, n) + tail, PROMPT + out, lines=[(l + "\n").encode() for l in lines])
        names.append(name)
        if lua:
            assert once == b"", "a peer program's body prints nothing"
            lua_head, lua_body, lua_tail = lua
            source = "%s\nfor _ = 1, %d do\n  %s\nend\n%s\n" % (lua_head, 1 << n, "\n  ".join(lua_body), lua_tail)
            peer[size] = w.file(name + ".lua", source.encode())
            peer[size + "_expected"] = w.file(name + ".lua.out", last)
        if c:
            c_head, c_body, c_tail = c
            source = C_PROGRAM % ("\n  ".join(c_head), 1 << n, "\n    ".join(c_body), "\n  ".join(c_tail))
            w.file(name + ".c", source.encode())
            peer["c_" + size] = os.path.join(w.dir, name + ".c.bin")
    w.stmt_rows[key] = dict(small=names[0], large=names[1], extra=stmts << pairs, **info)
    if lua:
        w.stmt_rows[key]["peer"] = peer


def gen_stmt(w, p):
    rng = random.Random(1010)

    def row(key, head, group, copies, tail, per_group=1, lua=None, c=None, **info):
        """lua and c: the peer programs' (head, statements of one group,
        tail)."""
        if lua:
            lua = (lua[0], lua[1] * copies, lua[2])
        if c:
            c = (c[0], c[1] * copies, c[2])
        stmt_script(w, key, p["stmt_pairs"][key[len("stmt_"):]], head, group * copies, tail, per_group * copies,
                    lua=lua, c=c, **info)

    # The rows with a peer program give it in Lua: each glorp statement is
    # one Lua assignment to a local, in the same order; and in C, one
    # assignment to a variable of main (a text is a char array and the
    # length it has).
    row("stmt_counter", "_yan_ x = 0".split(), "x + 1".split(), 64, "owo x".split(),
        lua=("local x = 0", ["x = x + 1"], "print(x)"),
        c=(["long x = 0;"], ["x = x + 1;"], ['printf("%ld\\n", x);']))
    for label, count in (("10", 10), ("20k", p["stmt_variables"])):
        head = [x for i in range(count - 2) for x in ("_yan_", "v%d" % i, "=", str(i))]
        head += "_yan_ k = 5 _yan_ acc = 0".split()
        lua = ("local k = 5\nlocal acc = 0", ["acc = acc + k"], "print(acc)") if count == 10 else None
        c = (["long k = 5, acc = 0;"], ["acc = acc + k;"], ['printf("%ld\\n", acc);']) if count == 10 else None
        row("stmt_int_var_" + label, head, "acc + k".split(), 64, "owo acc".split(), lua=lua, c=c, variables=count)
    # 12 literal, 3 int-variable and 5 text-variable right operands; s and u
    # come back to what they were.
    mixed = ("x + 1 y + k z + s x - 2 u + s y * 1 s + 1 z - k x + s s - 1 "
             "y - 3 z + 2 u - 3 x * 1 y + s z - s x + k y + 4 z * 1 x - 1").split()
    # An int gains a text's length (#s), a text appends one (..), pads one
    # space (.. " ") or loses characters at its end (sub); s and u hold
    # ASCII only, so bytes are characters.
    mixed_lua = ["x = x + 1", "y = y + k", "z = z + #s", "x = x - 2", "u = u .. s", "y = y * 1", 's = s .. " "',
                 "z = z - k", "x = x + #s", "s = sub(s, 1, -2)", "y = y - 3", "z = z + 2", "u = sub(u, 1, -4)",
                 "x = x * 1", "y = y + #s", "z = z - #s", "x = x + k", "y = y + 4", "z = z * 1", "x = x - 1"]
    # In C a text's length is kept beside it, as strlen on every use would
    # not be how anyone writes a loop.
    mixed_c = ["x = x + 1;", "y = y + k;", "z = z + (long)s_length;", "x = x - 2;",
               "memcpy(u + u_length, s, s_length + 1); u_length += s_length;", "y = y * 1;",
               "s[s_length++] = ' '; s[s_length] = 0;", "z = z - k;", "x = x + (long)s_length;",
               "s[--s_length] = 0;", "y = y - 3;", "z = z + 2;", "u_length -= 3; u[u_length] = 0;", "x = x * 1;",
               "y = y + (long)s_length;", "z = z - (long)s_length;", "x = x + k;", "y = y + 4;", "z = z * 1;",
               "x = x - 1;"]
    assert len(mixed_lua) == len(mixed_c) == len(mixed) // 3
    row("stmt_mixed", "_yan_ x = 0 _yan_ y = 0 _yan_ z = 0 _yan_ k = 3 _shyan_ s = abc _shyan_ u = uv".split(),
        mixed, 3, "owo x owo y owo z owo s owo u".split(), len(mixed) // 3,
        lua=('local x, y, z, k, s, u = 0, 0, 0, 3, "abc", "uv"\nlocal sub = string.sub', mixed_lua,
             "print(x)\nprint(y)\nprint(z)\nprint(s)\nprint(u)"),
        c=(["long x = 0, y = 0, z = 0, k = 3;", 'char s[16] = "abc", u[16] = "uv";',
            "size_t s_length = 3, u_length = 2;"], mixed_c,
           ['printf("%ld\\n%ld\\n%ld\\n%s\\n%s\\n", x, y, z, s, u);']))
    # s is declared anew at the start of each run of the body, then grows
    # by 64 appends to 129 characters.
    row("stmt_text_append", "_shyan_ s = x".split(), "_shyan_ s = x".split() + "s + ab".split() * 64, 1,
        "owo s".split(), 64, lua=('local s = "x"', ['s = "x"'] + ['s = s .. "ab"'] * 64, "print(s)"),
        c=(['char s[256] = "x";', "size_t length = 1;"],
           ['strcpy(s, "x"); length = 1;'] + ['strcpy(s + length, "ab"); length += 2;'] * 64, ['printf("%s\\n", s);']))
    row("stmt_int_str", "_yan_ n = 0 _shyan_ s = abc".split(), "n + s".split(), 64, "owo n".split())
    # 700 / 7 is the fraction 100.0, which x * 7 cuts to 100 and makes 700.
    row("stmt_fraction", "_yan_ x = 700".split(), "x / 7 x * 7".split(), 32, "owo x".split(), 2)
    row("stmt_redeclare", [], "_yan_ x = 5".split(), 64, "owo x".split())
    long_digits = str(rng.randrange(1, 10)) + "".join(str(rng.randrange(10)) for _ in range(p["read_digits"] - 1))
    for key, digits in (("stmt_read_int", "12345"), ("stmt_read_long", long_digits)):
        # A read without a prompt word leaves the line in n as text, and n
        # is an int, so every t + n reads that text as an integer.
        row(key, "_yan_ t = 0 _yan_ n = 0 uwu n".split(), "t + n".split(), 64, "owo t".split(),
            lines=[digits], digits=len(digits))
    # The same after a prompted read, which stores the integer itself.
    row("stmt_read_long_parsed", "_yan_ t = 0 _yan_ n = 0 uwu n (n:)".split(), "t + n".split(), 64, "owo t".split(),
        lines=[long_digits], digits=len(long_digits))
    for variant, unit in TEXT_UNITS.items():
        # u is made the whole text again (emptied, then t appended) before
        # each cut in its middle.
        chars = len(unit) * p["cut_repeats"]
        head = ["_shyan_", "t", "=", unit, "t", "*", str(p["cut_repeats"]), "_shyan_", "u", "=", "x"]
        row("stmt_cut_" + variant, head, ("u * 0 u + t u / %d" % (chars // 2)).split(), 16, "owo u".split(),
            chars=chars)
    # 3^(2^squares) printed again and again (31,269 digits in full), and
    # the same digits as a text.
    head = "_yan_ x = 3".split() + "x * x".split() * p["print_squares"]
    row("stmt_print_bigint", head, "owo x".split(), 8, [])
    digits = str(3 ** (1 << p["print_squares"]))
    row("stmt_print_text", ["_shyan_", "x", "=", digits], "owo x".split(), 8, [], digits=len(digits))
    # Reads into a text, of a line each; the suite feeds the input from
    # its file or through a pipe. s is the line last read.
    pairs = p["stmt_pairs"]["read_pipe"]
    for name, n in (("stmt_read_pipe_small", pairs), ("stmt_read_pipe_large", pairs + 1)):
        lines = ["line %d of the input" % i for i in range(64 << n)]
        expected = PROMPT + nest_output(b">>>" * 64, n) + lines[-1].encode() + b"\n"
        w.add(name, "_shyan_ s = x".split() + nest("uwu s".split() * 64, n) + "owo s".split(), expected,
              lines=[(l + "\n").encode() for l in lines])
    w.stmt_rows["stmt_read_pipe"] = dict(small="stmt_read_pipe_small", large="stmt_read_pipe_large",
                                         extra=64 << pairs)


def gen_loops(w, p):
    """The loop rows: nests whose passes step alike, measured against
    references that write the same bytes without running every pass
    (closed_form.c)."""
    pairs = p["loop_count_pairs"]
    e = w.add("loop_count", "_yan_ x = 0".split() + nest("x + 1".split(), pairs) + "owo x".split(), b"", pairs=pairs)
    # 2^pairs - 1 marker lines: written in pieces, as they may be many.
    with open(e["expected"], "wb") as f:
        f.write(PROMPT)
        left = (1 << pairs) - 1
        while left:
            n = min(left, 1 << 16)
            f.write(MARKER * n)
            left -= n
        f.write(b"%d\n" % (1 << pairs))
    e["output_bytes"] = os.path.getsize(e["expected"])
    # x = 3, then x * 3 on every pass: 3^(2^pairs + 1), checked by residues
    # and then written as GMP writes it.
    for key in ("loop_power", "loop_product"):
        pairs = p[key + "_pairs"]
        checks = [[m, pow(3, (1 << pairs) + 1, m)] for m in CHECK_PRIMES]
        w.add(key, "_yan_ x = 3".split() + nest("x * 3".split(), pairs) + "owo x".split(), b"", pairs=pairs,
              checks=checks)
    # A counter printed at every step: 16 prints a body.
    pairs = p["loop_counter_pairs"]
    body = "n + 1 owo n".split() * 16
    out, n = [], 0
    for run in range(1 << pairs):
        if run:
            out.append(MARKER)
        out += [b"%d\n" % (n + i) for i in range(1, 17)]
        n += 16
    w.add("loop_counter", "_yan_ n = 0".split() + nest(body, pairs) + "owo n".split(),
          PROMPT + b"".join(out) + b"%d\n" % n, prints=16 << pairs)
    # 256 statements on ints by constants and by a variable the body does
    # not change, and a text padded and cut back.
    pairs = p["loop_mixed_pairs"]
    rng = random.Random(2424)
    kinds = ["x + 1", "y - 3", "z + k", "x - k", "y + 7", "z - 2", "x * 1", "y + u", "s + 2 s - 2"]
    body = []
    while len(body) < 3 * 256:
        words = rng.choice(kinds).split()
        if len(body) + len(words) <= 3 * 256:
            body += words
    head = "_yan_ x = 0 _yan_ y = 0 _yan_ z = 0 _yan_ k = 5 _shyan_ s = abc _shyan_ u = uvw".split()
    tail = "owo x owo y owo z owo s".split()
    model = Model()
    model.run(head)
    once = model.repeat(body, 1 << pairs)
    w.add("loop_mixed", head + nest(body, pairs) + tail, PROMPT + nest_output(once, pairs) + model.run(tail),
          pairs=pairs, statements=256 << pairs)


def main():
    out_dir = os.path.abspath(sys.argv[1])
    flags = sys.argv[2:]
    params = TINY if "--tiny" in flags else INSTR if "--instr" in flags else FULL
    os.makedirs(out_dir, exist_ok=True)
    w = Writer(out_dir)
    gens = (gen_dispatch, gen_big_script, gen_distinct_words, gen_output, gen_text, gen_bigint, gen_startup,
            gen_variables, gen_input, gen_fifo_script, gen_loops, gen_stmt)
    for gen in gens[-1:] if "--instr" in flags else gens:
        gen(w, params)
    with open(os.path.join(out_dir, "manifest.json"), "w") as f:
        json.dump(dict(params=params, workloads=w.entries, stmt_rows=w.stmt_rows), f, indent=1)


if __name__ == "__main__":
    main()
