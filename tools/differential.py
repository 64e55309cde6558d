#!/usr/bin/env python3
"""Runs two glorp binaries on the same random scripts and compares them.

  tools/differential.py OLD_GLORP NEW_GLORP [--count N] [--seed S] [--jobs J]

Each script, with the lines it reads, is made from the seed and its number
alone, so a seed gives the same scripts whatever the number of jobs. Each
binary runs the script as a user does: the path on standard input after the
"File directory: " prompt, followed by the script's input lines, or (in
about one run in five) as `glorp PATH` with only the input lines. Every run
has a time limit, after which it is killed, and a memory limit. Two runs
agree when their standard output bytes and exit status are the same.

The summary counts the scripts, the differences, the exit statuses, the
kinds of error line and the features the scripts were made with. Every
difference is kept in a directory of its own under --out (default
/tmp/glorp_diff): the script, its input, both outputs and statuses, and a
rerun.sh that feeds the same input to a binary. Exit status 0 when every
script agrees, 1 otherwise (a timeout never agrees).
"""
import argparse
import collections
import multiprocessing
import os
import random
import re
import resource
import shutil
import signal
import subprocess
import sys
import tempfile

DECLARE = {"int": "_yan_", "str": "_shyan_", "arr": "_cheh_"}
KEYWORDS = ["_yan_", "_shyan_", "_cheh_", "owo", "uwu", "_Glorp_", "_Qo_",
            "_wow_"]
OPERATORS = ["+", "-", "*", "/"]

SMALL_NUMBERS = ["0", "1", "2", "3", "4", "5", "7", "9", "10", "12", "100",
                 "-1", "-2", "-5", "-7", "+4", "-0", "007", "1_000", "0_0",
                 "٠"]
EDGE_NUMBERS = ["9223372036854775807", "-9223372036854775808",
                "9223372036854775808", "-9223372036854775809",
                "18446744073709551615", "18446744073709551616",
                "2147483647", "2147483648", "-2147483649", "4294967296",
                "1073741824", "1073741823"]
# Decimal digits of other writing systems, alone and mixed with ASCII ones.
FOREIGN_NUMBERS = ["٤٢", "۷", "४२", "１２", "๕", "১২৩", "-٣", "߃", "𝟗",
                   "᠑᠐", "4٢", "+٠٧", "٩_٩"]
# Words that look like numbers but are not integers.
NOT_NUMBERS = ["1__0", "_1", "1_", "1.0", "3.5", "-2.5", "0x10", "1e5",
               "4-2", "1,000", "٤.٢", "nan", "--1", "+-1", "½", "Ⅻ", "²"]
TEXTS = ["abc", "hello", "xy", "a", "(ab)", "()", "ñandú", "日本語", "😀",
         "e\u0301", "Ωmega", "a\u200bb", "tab\u00ad", "(", ")", "((", "z"]
# Glued, misspelt and otherwise malformed words.
MALFORMED = ["x+1", "n*2", "x=1", "=", "==", "+=", "owo(a)", "_yan_x",
             "OWO", "Owo", "_YAN_", "_glorp_", "_qo_", "_Glorp", "Qo_",
             "UWU", "(a", "a)", "(a)b)", "_wow", "wow", "-x", "++", "/2"]
PROMPTS = ["(Number:)", "(>)", "(名前:)", "()", "(a)b)", "(N_=_)", "(😀)"]
PRINTED = ["(Hello,_world!)", "()", "(a)b)", "(ñ_日本)", "(x)", "(p)",
           "(Hello", "(1)", "(_Qo_)"]
ORDINARY_NAMES = ["x", "y", "n", "s", "t", "a", "b", "count", "ñ", "名",
                  "x1", "Ω"]
# Names that are keywords, numbers, operators or parenthesised words.
ODD_NAMES = ["5", "0", "-3", "٣", "owo", "uwu", "_yan_", "_shyan_", "_Qo_",
             "_Glorp_", "=", "+", "*", "(p)", "(x)",
             "9223372036854775808", "_wow_", "007"]
# Counts for cuts and pads: small, negative, and so large that a text of
# one character or more would pass its size limit or the memory budget
# under the default --memory (an error found before anything is built).
COUNTS = ["0", "1", "2", "3", "5", "40", "-1", "-3", "-100", "1000",
          "2147483648", "-9223372036854775808", "9223372036854775807",
          "1073741824", "700000000", "100000000000000000000", "-٣", "٥"]
SEPARATORS = [" "] * 12 + ["\n"] * 6 + ["\t", "  ", "\r\n", "\r", "\f",
                                        "\v", "\u00a0", "\u3000", "\x1c",
                                        "\u2028", "\u0085", "\u205f"]
INPUT_LINES = ["42", "0", "-7", "  42 ", "\t5\t", "+7", "-0", "007", "1_000",
               "٤٢", "１２", "9223372036854775808", "4 2", "4.2", "", "abc",
               "ñandú 日本", "\x1c5", "5\x1f", "1__0", " ", "0x10",
               "12345678901234567890123", "-9223372036854775809", "(p)",
               "3.5", "😀😀"]
LINE_ENDS = ["\n"] * 8 + ["\r\n"]

# What an error line says beyond its kind: the variable parts.
ERROR_KINDS = [
    (re.compile(r"^Error in (\S+): .* is not a variable$"),
     r"Error in \1: WORD is not a variable"),
    (re.compile(r"^Error in (\S+): .* is not an integer$"),
     r"Error in \1: VALUE is not an integer"),
    (re.compile(r"^Error in file: cannot read .*: (.*)$"),
     r"Error in file: cannot read PATH: \1"),
    (re.compile(r"^Error in file: .* is not UTF-8 text$"),
     r"Error in file: PATH is not UTF-8 text"),
]


def Huge_number(rng):
    digits = str(rng.randint(1, 9)) + "".join(
        rng.choice("0123456789") for _ in range(rng.randint(19, 70)))
    return rng.choice(["", "", "-", "+"]) + digits


def Number_word(rng):
    pool = rng.choice([SMALL_NUMBERS, SMALL_NUMBERS, EDGE_NUMBERS,
                       FOREIGN_NUMBERS, None])
    return Huge_number(rng) if pool is None else rng.choice(pool)


def Static_type(state, word):
    """The type a word has where it is written, as far as the generator
    knows: reads, repeats and cut-off statements can make it otherwise."""
    if word in state["types"]:
        return state["types"][word]
    if re.fullmatch(r"[+-]?\d+(_\d+)*", word):
        return "int"
    return "str"


def Name(rng, state):
    return rng.choice(state["names"])


def Variable_of(rng, state, kind):
    """A name declared with KIND, declaring one first when there is none."""
    names = [n for n, t in state["types"].items() if t == kind]
    if names and rng.random() < 0.85:
        return rng.choice(names)
    name = Name(rng, state)
    Emit(state, [DECLARE[kind], name, "=", Value_for(rng, state, kind)])
    state["types"][name] = kind
    return name


def Value_for(rng, state, kind):
    if kind == "int":
        return Number_word(rng) if rng.random() < 0.8 else Value_word(rng, state)
    if kind == "str":
        return rng.choice(TEXTS) if rng.random() < 0.7 else Value_word(rng, state)
    return Value_word(rng, state)


def Value_word(rng, state):
    r = rng.random()
    if r < 0.3:
        return Number_word(rng)
    if r < 0.55:
        return rng.choice(TEXTS)
    if r < 0.75:
        state["tags"]["value names a variable"] += 1
        return Name(rng, state)
    if r < 0.85:
        return rng.choice(KEYWORDS + OPERATORS)
    if r < 0.95:
        return rng.choice(NOT_NUMBERS)
    return rng.choice(MALFORMED)


def Emit(state, words):
    state["words"].extend(words)


def Declaration(rng, state):
    kind = rng.choice(list(DECLARE))
    name = Name(rng, state)
    if rng.random() < 0.85:
        Emit(state, [DECLARE[kind], name, "=", Value_for(rng, state, kind)])
        state["types"][name] = kind
        state["tags"]["declare " + DECLARE[kind] + " ="] += 1
    else:
        Emit(state, [DECLARE[kind], name, Value_word(rng, state)])
        state["tags"]["declare " + DECLARE[kind] + " without ="] += 1


def Print(rng, state):
    r = rng.random()
    if r < 0.55 and state["types"]:
        Emit(state, ["owo", rng.choice(list(state["types"]))])
        state["tags"]["owo variable"] += 1
    elif r < 0.93:
        Emit(state, ["owo", rng.choice(PRINTED)])
        state["tags"]["owo (word)"] += 1
    else:
        Emit(state, ["owo", rng.choice(MALFORMED + TEXTS + SMALL_NUMBERS)])
        state["tags"]["owo other word"] += 1


def Read(rng, state):
    r = rng.random()
    if r < 0.55:
        name = Variable_of(rng, state, rng.choice(["int", "int", "str", "arr"]))
        Emit(state, ["uwu", name, rng.choice(PROMPTS)])
        state["tags"]["uwu NAME (prompt) into " + state["types"][name]] += 1
    elif r < 0.85:
        name = Variable_of(rng, state, rng.choice(["int", "str", "arr"]))
        Emit(state, ["uwu", name])
        state["tags"]["uwu NAME"] += 1
    else:
        Emit(state, ["uwu", rng.choice(TEXTS + PRINTED)])
        state["tags"]["uwu pause"] += 1
    state["reads"] += 1 << state["depth"]


def Operand_word(rng, state, kind):
    """A right operand of KIND: a variable, or a literal word of that kind."""
    if kind == "fraction":
        return Fraction_variable(rng, state)
    if kind == "arr" or rng.random() < 0.35:
        return Variable_of(rng, state, "int" if kind == "count" else kind)
    if kind == "count":
        return rng.choice(COUNTS)
    if kind == "int":
        return Number_word(rng)
    return rng.choice(TEXTS + NOT_NUMBERS + MALFORMED + KEYWORDS)


def Fraction_variable(rng, state):
    """An int variable that a division has just made a fraction."""
    name = Variable_of(rng, state, "int")
    Emit(state, [name, "/", rng.choice(["2", "3", "-4", "7", "0.5", "xy",
                                        "1000000000000000000000"])])
    return name


def Operator(rng, state):
    op = rng.choice(OPERATORS)
    # An arr operand always ends the run, so it is rarer than the others.
    left_kind = rng.choices(["int", "str", "fraction", "arr"], [4, 4, 2, 1])[0]
    right_kind = rng.choices(["int", "str", "fraction", "count", "arr"],
                             [3, 3, 1, 3, 1])[0]
    if left_kind == "fraction":
        left = Fraction_variable(rng, state)
    else:
        left = Variable_of(rng, state, left_kind)
    if right_kind == "count" and left_kind != "str":
        right_kind = "int"
    right = Operand_word(rng, state, right_kind)
    Emit(state, [left, op, right])
    state["tags"][f"{op} {Static_type(state, left)},{Static_type(state, right)}"] += 1
    if rng.random() < 0.5:
        Emit(state, ["owo", left])


def Scaled_number(rng, most_digits):
    """A number of a random size: a few leading digits and zeros after them."""
    return (rng.choice(["", "-"]) + str(rng.choice([1, 2, 3, 5, 7, 9, 12, 333, 4567]))
            + "0" * rng.randint(0, most_digits))


def Fraction_display(rng, state):
    """A quotient of a random size, printed: both notations and their edges."""
    name = Name(rng, state)
    numerator = Scaled_number(rng, rng.choice([22, 22, 330]))
    if rng.random() < 0.1:
        numerator = rng.choice(["0", "-0", "1", "-1"])
    divisor = Scaled_number(rng, 22)
    Emit(state, ["_yan_", name, "=", numerator, name, "/", divisor, "owo", name])
    state["types"][name] = "int"
    state["tags"]["fraction display"] += 1


def Overflow_edge(rng, state):
    name = Name(rng, state)
    start, op, right = rng.choice([
        ("9223372036854775807", "+", "1"), ("-9223372036854775808", "-", "1"),
        ("-9223372036854775808", "*", "-1"), ("-9223372036854775808", "/", "-1"),
        ("9223372036854775807", "*", "9223372036854775807"),
        ("4294967295", "*", "4294967297"), ("18446744073709551615", "+", "1"),
        ("9223372036854775807", "/", "0"), ("1", "/", "-0"),
        ("10000000000", "*", "10000000000"), ("-1", "/", "0_0")])
    Emit(state, ["_yan_", name, "=", start, name, op, right, "owo", name])
    state["types"][name] = "int"
    state["tags"]["overflow edge"] += 1


def Empty_text(rng, state):
    """A str variable left empty, for division by a text with no characters."""
    name = Variable_of(rng, state, "str")
    Emit(state, [name, rng.choice(["*", "-"]), rng.choice(["0", "-1", "5"])])
    target = Variable_of(rng, state, "int")
    Emit(state, [target, rng.choice(OPERATORS), name, "owo", target])
    state["tags"]["empty text operand"] += 1


def Named_by_text(rng, state):
    """An int variable whose text is the name of another variable."""
    other = Variable_of(rng, state, rng.choice(["int", "int", "str"]))
    name = Name(rng, state)
    Emit(state, ["_yan_", name, "=", other, name, rng.choice(OPERATORS),
                 Number_word(rng), "owo", name])
    state["types"][name] = "int"
    state["tags"]["int text names a variable"] += 1


def Chain(rng, state):
    left = Variable_of(rng, state, rng.choice(["int", "str"]))
    Emit(state, [left, rng.choice(OPERATORS), Number_word(rng),
                 rng.choice(OPERATORS), Value_word(rng, state)])
    state["tags"]["chained operators"] += 1


def Malformed(rng, state):
    Emit(state, [rng.choice(MALFORMED + NOT_NUMBERS)])
    state["tags"]["malformed word"] += 1


def Repeat(rng, state):
    if state["depth"] >= 3:
        return Statement(rng, state, allow_repeat=False)
    Emit(state, ["_Glorp_"])
    state["depth"] += 1
    for _ in range(rng.randint(1, 3)):
        Statement(rng, state)
    state["depth"] -= 1
    if rng.random() < 0.9:
        Emit(state, ["_Qo_"])
        state["tags"]["_Glorp_ _Qo_ depth %d" % (state["depth"] + 1)] += 1
    else:
        state["tags"]["_Glorp_ left open"] += 1


def Stray_marker(rng, state):
    Emit(state, [rng.choice(["_Qo_", "_Glorp_"])])
    state["tags"]["stray repeat marker"] += 1


def Wow(rng, state):
    Emit(state, ["_wow_"])
    state["tags"]["_wow_"] += 1


# Generators aimed at a statement loop that decodes each statement once
# and keeps the record for its position: a record that rests on "this word
# names no variable" must be made again when the word becomes one, a read
# may consume another number of words on a later pass, and a marker may be
# taken as an operand. The stretches they open are bounded (see
# MOST_DEPTH) so that a run stays short.

MOST_DEPTH = 3
# Words that read as literals until a declaration makes them names.
LATE_WORDS = ["5", "0", "-3", "007", "٣", "abc", "hello", "(p)", "x1", "=",
              "9223372036854775807", "2147483648"]
INT32_EDGES = ["2147483647", "2147483648", "-2147483648", "-2147483649",
               "-2147483647", "4294967295", "4294967296"]


def Count_reads(state, passes=1):
    """Input lines for reads written at the present depth, each PASSES
    times on every pass of the stretches around it."""
    state["reads"] += passes << state["depth"]


def Stretch(rng, state, body, nested=False):
    """_Glorp_, the words BODY emits one level deeper, _Qo_; the markers
    are left out when the stretches are already as deep as allowed.
    NESTED puts BODY in a second stretch inside the first. True when at
    least one stretch was written."""
    levels = 2 if nested else 1
    levels = min(levels, MOST_DEPTH - state["depth"])
    if levels <= 0:
        body()
        return False
    Emit(state, ["_Glorp_"] * levels)
    state["depth"] += levels
    body()
    state["depth"] -= levels
    Emit(state, ["_Qo_"] * levels)
    return True


def Undeclared_word(rng, state):
    """A word that names no variable yet: one of the script's names or a
    literal word; it is also made one of the script's names now and then."""
    free = [n for n in state["names"] if n not in state["types"]]
    if free and rng.random() < 0.5:
        return rng.choice(free)
    word = rng.choice([w for w in LATE_WORDS if w not in state["types"]] or ["late"])
    if rng.random() < 0.3 and word not in state["names"]:
        state["names"].append(word)
    return word


def Declare_words(rng, state, name, kind=None):
    """The words of a declaration of NAME, recorded as declared."""
    kind = kind or rng.choices(["int", "str", "arr"], [5, 4, 1])[0]
    value = Number_word(rng) if kind == "int" and rng.random() < 0.8 else (
        rng.choice(TEXTS) if rng.random() < 0.7 else Value_word(rng, state))
    state["types"][name] = kind
    return [DECLARE[kind], name, "=", value]


def Declared_late(rng, state):
    """A word used as an operand before a declaration makes it a name: on
    the second pass of a stretch, or later in the script."""
    word = Undeclared_word(rng, state)
    op = rng.choice(OPERATORS)
    role = rng.choice(["left", "right", "right"])
    if role == "left":
        use = [word, op, rng.choice(["1", "2", "-1", "ab", "0"])]
        show = ["owo", word] if rng.random() < 0.15 else []  # fails on the first pass
    else:
        other = Variable_of(rng, state, rng.choice(["int", "int", "str"]))
        use = [other, op, word]
        show = ["owo", other]
    kind = rng.choices(["int", "str", "arr"], [5, 4, 1])[0]
    shape = rng.choice(["stretch", "stretch", "nested after", "nested inside",
                        "plain"])
    declaration = Declare_words(rng, state, word, kind)
    if shape == "plain":
        Emit(state, use + show + declaration + use + show)
    elif shape == "stretch":
        Stretch(rng, state, lambda: Emit(state, use + show + declaration))
    elif shape == "nested after":
        # Declared only on the outer stretch's second pass.
        def Body():
            Stretch(rng, state, lambda: Emit(state, use + show))
            Emit(state, declaration)
        Stretch(rng, state, Body)
    else:
        def Body():
            Emit(state, use)
            Stretch(rng, state, lambda: Emit(state, declaration + show))
        Stretch(rng, state, Body)
    if rng.random() < 0.4:
        Emit(state, ["owo", word])
    state["tags"]["late: %s operand declared %s" % (role, shape)] += 1


def Read_late(rng, state):
    """Reads that consume another number of words on a later pass, and
    reads whose next word is a marker."""
    shape = rng.choice(["prompt later", "raw later", "marker after",
                        "marker named", "qo stepped over", "last words"])
    if shape == "last words" and state["depth"]:
        shape = "marker after"  # the script can end only outside stretches
    if shape in ("prompt later", "raw later"):
        # First a pause, then a read into the name declared in between.
        name = Undeclared_word(rng, state)
        after = [rng.choice(PROMPTS)] if shape == "prompt later" else []
        nested = rng.random() < 0.3
        declaration = Declare_words(rng, state, name)
        Stretch(rng, state, lambda: (Emit(state, ["uwu", name] + after + declaration),
                                     Count_reads(state)), nested)
    elif shape == "marker after":
        # uwu before a marker, with or without a variable between.
        marker = rng.choice(["_Qo_", "_Glorp_"])
        middle = []
        if rng.random() < 0.6:
            middle = [Variable_of(rng, state, rng.choice(["int", "str", "arr"]))]
        def Body():
            Emit(state, ["owo", rng.choice(PRINTED[:6]), "uwu"] + middle + [marker])
            Count_reads(state)
            if marker == "_Glorp_":
                Emit(state, ["owo", rng.choice(PRINTED[:6]), "_Qo_"])
        Stretch(rng, state, Body)
    elif shape == "marker named":
        # The marker itself names a variable that a read fills.
        marker = rng.choice(["_Qo_", "_Glorp_"])
        kind = rng.choice(["int", "str", "arr"])
        Emit(state, Declare_words(rng, state, marker, kind))
        after = [rng.choice(PROMPTS)] if rng.random() < 0.5 else []
        Stretch(rng, state, lambda: (Emit(state, ["uwu", marker] + after
                                          + ["owo", marker]), Count_reads(state)))
    elif shape == "qo stepped over":
        # The inner _Qo_ is a pause's next word on the inner passes and the
        # read's operand on the outer second pass, once _Qo_ names a
        # variable: the read steps over it.
        kind = rng.choice(["_shyan_", "_yan_", "_cheh_"])
        state["types"]["_Qo_"] = {v: k for k, v in DECLARE.items()}[kind]
        def Body():
            Emit(state, ["owo", rng.choice(PRINTED[:6])])
            if state["depth"] < MOST_DEPTH:
                Emit(state, ["_Glorp_", "owo", rng.choice(PRINTED[:6]), "uwu",
                             "_Qo_", kind, "_Qo_", "=", rng.choice(TEXTS + SMALL_NUMBERS)])
                Count_reads(state, 4)
            else:
                Emit(state, ["uwu", "_Qo_", kind, "_Qo_", "=", "1"])
                Count_reads(state)
        Stretch(rng, state, Body)
    else:
        # A read among the last words of the script: cut after it.
        name = rng.choice(list(state["types"]) or ["x"])
        Emit(state, rng.choice([["uwu"], ["uwu", name], ["uwu", "_Glorp_"],
                                ["uwu", name, "_Qo_"]]))
        Count_reads(state)
        state["end now"] = True
    state["tags"]["read: " + shape] += 1


def Marker_operand(rng, state):
    """Markers taken as operands and value words, passed over, or left
    without their partner."""
    shape = rng.choice(["qo right operand", "marker value word",
                        "owo declared qo", "glorp left operand",
                        "qo left operand", "owo undeclared qo",
                        "qo passed over", "qo none open", "glorp open"])
    if shape in ("qo passed over", "glorp open") and state["depth"] + 2 > MOST_DEPTH:
        shape = "qo none open"  # bare _Glorp_s would nest too deep
    if shape == "qo right operand":
        left = Variable_of(rng, state, rng.choice(["int", "str"]))
        op = rng.choice(["+", "*", "-", "+"])
        Stretch(rng, state, lambda: Emit(state, [left, op, "_Qo_", "owo", left]))
        Emit(state, ["owo", left])
    elif shape == "marker value word":
        name = Name(rng, state)
        kind = rng.choice(list(DECLARE))
        state["types"][name] = kind
        marker = rng.choice(["_Qo_", "_Glorp_"])
        Stretch(rng, state, lambda: Emit(state, [DECLARE[kind], name, "=", marker,
                                                 "owo", name]))
    elif shape == "owo declared qo":
        Emit(state, Declare_words(rng, state, "_Qo_", rng.choice(["int", "str"])))
        Stretch(rng, state, lambda: Emit(state, ["owo", "_Qo_"]), rng.random() < 0.3)
    elif shape == "glorp left operand":
        # The jump lands on the operator; its left word is the _Glorp_.
        Emit(state, Declare_words(rng, state, "_Glorp_", rng.choice(["int", "str"])))
        op = rng.choice(OPERATORS)
        right = rng.choice(["1", "2", "ab", "-1"])
        Stretch(rng, state, lambda: Emit(state, [op, right, "owo", "_Glorp_"]))
    elif shape == "qo left operand":
        kind = rng.choice(["int", "str"])
        Emit(state, Declare_words(rng, state, "_Qo_", kind))
        def Body():
            Stretch(rng, state, lambda: Emit(state, ["owo", "(in)"]))
            Emit(state, [rng.choice(OPERATORS), rng.choice(["1", "3", "xy"]),
                         "owo", "_Qo_"])
        Stretch(rng, state, Body)
    elif shape == "owo undeclared qo":
        Stretch(rng, state, lambda: Emit(state, ["owo", "(a)", "owo", "_Qo_"]))
    elif shape == "qo passed over":
        Emit(state, rng.choice([["_Glorp_", "_Qo_", "_Qo_"],
                                ["_Glorp_", "_Glorp_", "_Qo_", "_Qo_", "_Qo_"],
                                ["_Glorp_", "owo", "(a)", "_Glorp_", "_Qo_", "owo",
                                 "(b)", "_Qo_", "owo", "(c)"]]))
    elif shape == "qo none open":
        Emit(state, ["owo", "(before)", "_Qo_", "owo", "(after)"])
    else:
        Emit(state, ["_Glorp_", "owo", "(open)"])
    state["tags"]["marker: " + shape] += 1


def Indirect_change(rng, state):
    """An int variable whose text names another variable, whose value or
    type changes between the passes of a stretch."""
    target = Name(rng, state)
    pointer = rng.choice([n for n in state["names"] if n != target] or ["ptr"])
    if rng.random() < 0.8:
        Emit(state, Declare_words(rng, state, target, rng.choice(["int", "int", "str"])))
    Emit(state, ["_yan_", pointer, "=", target])
    state["types"][pointer] = "int"
    use = rng.choice(["right", "left"])
    def Body():
        if use == "left":
            Emit(state, ["_yan_", pointer, "=", target, pointer,
                         rng.choice(OPERATORS), rng.choice(["0", "1", "2"]),
                         "owo", pointer])
        else:
            left = Variable_of(rng, state, rng.choice(["int", "str"]))
            Emit(state, [left, rng.choice(OPERATORS), pointer, "owo", left])
        change = rng.choice(["value", "type", "fraction"])
        if change == "fraction" and state["types"].get(target) == "int":
            Emit(state, [target, "/", rng.choice(["2", "3", "-4"])])
        else:
            Emit(state, Declare_words(rng, state, target))
    Stretch(rng, state, Body, rng.random() < 0.25)
    state["tags"]["indirect: %s operand, target changed" % use] += 1


def Retyped_in_stretch(rng, state):
    """A variable declared again with another keyword inside a stretch,
    between uses as left and right operand."""
    name = Name(rng, state)
    other = rng.choice([n for n in state["names"] if n != name] or ["other"])
    if other not in state["types"]:
        Emit(state, Declare_words(rng, state, other, rng.choice(["int", "str"])))
    kinds = rng.sample(["int", "str", "arr"], 3)
    if rng.random() < 0.7:
        kinds.remove("arr")
        kinds.append("arr")  # an arr operand ends the run: last, mostly
    def Body():
        for kind in kinds:
            Emit(state, Declare_words(rng, state, name, kind))
            if rng.random() < 0.5:
                Emit(state, [name, rng.choice(OPERATORS),
                             rng.choice(["1", "2", "ab", other])])
            else:
                Emit(state, [other, rng.choice(OPERATORS), name])
            Emit(state, ["owo", rng.choice([name, other])])
    Stretch(rng, state, Body)
    state["tags"]["retyped in a stretch: " + ">".join(kinds)] += 1


def Stretch_error(rng, state):
    """Errors inside repeated stretches, on the first or a later pass, and
    _wow_ inside a stretch."""
    shape = rng.choice(["too short later", "absent later", "zero later",
                        "print first pass", "arr later", "wow", "mute later"])
    if shape in ("too short later", "absent later"):
        name = Name(rng, state)
        text = rng.choice(["abc", "hello", "ñandú", "xy"])
        Emit(state, ["_shyan_", name, "=", text])
        state["types"][name] = "str"
        op = "/" if shape == "too short later" else "-"
        count = str(rng.randint(1, len(text)))
        Stretch(rng, state, lambda: Emit(state, ["owo", name, name, op, count]),
                rng.random() < 0.3)
        Emit(state, ["owo", name])
    elif shape == "zero later":
        divisor = Name(rng, state)
        Emit(state, ["_yan_", divisor, "=", rng.choice(["1", "2"])])
        state["types"][divisor] = "int"
        left = Variable_of(rng, state, "int")
        Stretch(rng, state, lambda: Emit(state, [left, "/", divisor, "owo", left,
                                                 divisor, "-", "1"]), True)
    elif shape == "print first pass":
        name = Undeclared_word(rng, state)
        declaration = Declare_words(rng, state, name)
        Stretch(rng, state, lambda: Emit(state, ["owo", "(a)", "owo", name] + declaration))
    elif shape == "arr later":
        name = Variable_of(rng, state, "int")
        def Body():
            Stretch(rng, state, lambda: Emit(state, [name, "+", "1"]))
            Emit(state, ["owo", name, "_cheh_", name, "=", "q"])
        Stretch(rng, state, Body)
        state["types"][name] = "arr"
    elif shape == "wow":
        Stretch(rng, state, lambda: Emit(state, ["owo", "(a)", "_wow_", "owo", "(b)"]),
                rng.random() < 0.3)
    else:
        name = Variable_of(rng, state, "int")
        Stretch(rng, state, lambda: (Emit(state, ["uwu", name, "(N:)", "owo", name]),
                                     Count_reads(state)))
    state["tags"]["error in a stretch: " + shape] += 1


def Int_edge(rng, state):
    """Results at the 64-bit edges by + - *, stepped over them by the
    passes of a stretch; int32 edges as literal right operands."""
    name = Name(rng, state)
    start, op, right = rng.choice([
        ("9223372036854775806", "+", "1"), ("9223372036854775805", "+", "1"),
        ("-9223372036854775807", "-", "1"), ("-9223372036854775806", "-", "1"),
        ("2305843009213693952", "*", "2"), ("4611686018427387904", "*", "2"),
        ("-2305843009213693952", "*", "2"), ("-4611686018427387904", "+",
                                             "-2305843009213693952"),
        ("3037000499", "*", "1"), ("-1", "*", "-9223372036854775808"),
        ("9223372036854775807", "-", "-1"), ("-9223372036854775808", "+", "-1"),
        ("9223372036854775807", "+", "-9223372036854775808"),
        ("-9223372036854775807", "-", "1"),
        ("1", "-", "9223372036854775807"), ("4611686018427387903", "+", "x")])
    if right == "x":
        right = name  # x + x
    Emit(state, ["_yan_", name, "=", start])
    state["types"][name] = "int"
    if start == "3037000499":
        Emit(state, [name, "*", "3037000499", "owo", name])
    Stretch(rng, state, lambda: Emit(state, [name, op, right, "owo", name]),
            rng.random() < 0.4)
    state["tags"]["int edge: %s" % op] += 1


def Int32_count(rng, state):
    """An int32 edge as a literal right operand of a text or a number."""
    count = rng.choice(INT32_EDGES)
    if rng.random() < 0.5:
        name = Variable_of(rng, state, "str")
        op = rng.choice(["-", "/", "-", "/", "+", "*"])
        if op in "+*" and not count.startswith("-"):
            Emit(state, [name, "*", "0"])  # an empty text: nothing to build
        Emit(state, [name, op, count, "owo", name])
        state["tags"]["int32 count: str %s" % op] += 1
    else:
        name = Variable_of(rng, state, "int")
        op = rng.choice(OPERATORS)
        Stretch(rng, state, lambda: Emit(state, [name, op, count, "owo", name]))
        state["tags"]["int32 count: int %s" % op] += 1


def Text_growth(rng, state):
    """A text appended many times inside nested stretches, or appended to
    after being cut, then printed."""
    name = Name(rng, state)
    start = rng.choice(["a", "xy", "ñ", "日本", "(p)"])
    Emit(state, ["_shyan_", name, "=", start])
    state["types"][name] = "str"
    r = rng.random()
    if r < 0.25:
        # A text grown in place must leave its declaration's word, and the
        # other variables declared with the same word, as they were.
        other = rng.choice([n for n in state["names"] if n != name] or ["other"])
        kind = rng.choice(["_shyan_", "_yan_"])
        state["types"][other] = {v: k for k, v in DECLARE.items()}[kind]
        grow = rng.choice([[name, "+", "cd"], [name, "+", name], [name, "*", "2"],
                           [name, "+", "2"]])
        def Body():
            Emit(state, ["_shyan_", name, "=", start] + grow
                 + [kind, other, "=", start, "owo", name, "owo", other])
        Stretch(rng, state, Body, rng.random() < 0.3)
        Emit(state, ["owo", rng.choice([start, other])])
        state["tags"]["text: grown in place, its word declared again"] += 1
    elif r < 0.6:
        times = rng.choice([2, 10, 100, 100])
        word = rng.choice(["ab", "ñ", "😀", "(q)", "1"])
        op = rng.choice(["+", "+", "+", "*"]) if word != "1" else "+"
        if op == "*":
            word, times = "1", min(times, 10)  # repeated once: no growth
        Stretch(rng, state, lambda: Emit(state, [name, op, word] * times), True)
        Emit(state, ["owo", name])
        state["tags"]["text: appended %d times in stretches" % times] += 1
    else:
        cut = rng.choice([[name, "-", "1"], [name, "/", "1"], [name, "/", "-1"],
                          [name, "-", "2"], [name, "-", "-1"], [name, "/", "-2"]])
        grow = rng.choice([[name, "+", "xyz"], [name, "+", "2"], [name, "*", "2"],
                           [name, "+", name]])
        def Body():
            Emit(state, [name, "+", "abcd"] + cut + grow + ["owo", name])
        Stretch(rng, state, Body, rng.random() < 0.3)
        state["tags"]["text: appended after a cut"] += 1


def Marker_soup(rng, state):
    """A few words drawn from markers, keywords, names and literals in any
    order: the statements they make depend on what is declared."""
    names = list(state["types"]) or state["names"]
    pool = (["_Glorp_", "_Qo_", "_Qo_", "uwu", "owo", "=", "(p)", "1", "ab"]
            + ["_yan_", "_shyan_"] + OPERATORS + names * 2)
    words = [rng.choice(pool) for _ in range(rng.randint(4, 10))]
    # Each _Glorp_ can double what follows it: keep them few.
    glorps = 0
    for i, word in enumerate(words):
        if word == "_Glorp_":
            glorps += 1
            if glorps + state["depth"] > MOST_DEPTH:
                words[i] = "owo"
    Emit(state, words)
    state["reads"] += words.count("uwu") << (state["depth"] + glorps)
    state["tags"]["marker soup"] += 1


STATEMENTS = [(Declaration, 14), (Print, 12), (Read, 8), (Operator, 30),
              (Overflow_edge, 3),
              (Fraction_display, 3), (Empty_text, 2), (Named_by_text, 3),
              (Chain, 2), (Malformed, 4), (Repeat, 8), (Stray_marker, 1),
              (Wow, 0.4),
              # Aimed at the decoded statement records: about a quarter of
              # the statements, so that most scripts have some.
              (Declared_late, 6), (Read_late, 4), (Marker_operand, 4),
              (Indirect_change, 3), (Retyped_in_stretch, 3), (Stretch_error, 3),
              (Int_edge, 3), (Int32_count, 2), (Text_growth, 2), (Marker_soup, 2)]


def Statement(rng, state, allow_repeat=True):
    while True:
        make = rng.choices([s for s, _ in STATEMENTS],
                           [w for _, w in STATEMENTS])[0]
        if allow_repeat or make is not Repeat:
            return make(rng, state)


def Input_lines(rng, state):
    needed = state["reads"]
    if rng.random() < 0.15 and needed:
        count = rng.randrange(needed)
        state["tags"]["input: too few lines"] += 1
    else:
        count = needed + rng.randint(0, 2)
    lines = []
    for _ in range(count):
        if rng.random() < 0.1 and state["types"]:
            lines.append(rng.choice(list(state["types"])))
        else:
            lines.append(rng.choice(INPUT_LINES))
    text = "".join(line + rng.choice(LINE_ENDS) for line in lines)
    if lines and rng.random() < 0.1:
        text = text.rstrip("\r\n")
        state["tags"]["input: last line without line end"] += 1
    data = text.encode()
    if rng.random() < 0.005:
        data += b"\xff\xfe\n"
        state["tags"]["input: not UTF-8"] += 1
    return data


def Make_case(seed, index):
    """The script bytes, input bytes, mode, whether the path exists, and tags."""
    rng = random.Random(f"{seed}:{index}")
    names = rng.sample(ORDINARY_NAMES, rng.randint(2, 5))
    state = {"names": names, "types": {}, "words": [], "reads": 0,
             "depth": 0, "tags": collections.Counter()}
    if rng.random() < 0.5:
        names.append(rng.choice(ODD_NAMES))
        state["tags"]["a name that is a keyword, number or (word)"] += 1
    target = rng.randint(3, 55)
    operator_first = rng.random() < 0.05
    if operator_first:
        Emit(state, [rng.choice(OPERATORS)])
        state["tags"]["operator as first word"] += 1
    while len(state["words"]) < target and not state.get("end now"):
        Statement(rng, state)
    # The first word's operator takes the last word as its left word.
    if operator_first and state["types"] and rng.random() < 0.5:
        Emit(state, [rng.choice(list(state["types"]))])
        state["tags"]["operator as first word, a variable last"] += 1
    if rng.random() < 0.04 and not state.get("end now"):
        Emit(state, [rng.choice(OPERATORS)])
        state["tags"]["operator as last word"] += 1
    if rng.random() < 0.1:
        del state["words"][-rng.randint(1, 3):]
        state["tags"]["cut off at the end"] += 1
    words = state["words"]
    text = words[0] if words else ""
    for word in words[1:]:
        text += rng.choice(SEPARATORS) + word
    if rng.random() < 0.3:
        text += "\n"
    script = text.encode()
    r = rng.random()
    exists = True
    if r < 0.01:
        script = b""
        state["tags"]["start: empty script"] += 1
    elif r < 0.02:
        script = b"\xef\xbb\xbf" + script
        state["tags"]["start: byte-order mark"] += 1
    elif r < 0.025:
        script = script[:len(script) // 2] + b"\xc3(" + script[len(script) // 2:]
        state["tags"]["start: not UTF-8"] += 1
    elif r < 0.03:
        exists = False
        state["tags"]["start: no such file"] += 1
    mode = "argument" if rng.random() < 0.2 else "prompt"
    return script, Input_lines(rng, state), mode, exists, state["tags"]


def Error_kind(output):
    lines = output.decode("utf-8", "replace").rstrip("\n").split("\n")
    last = lines[-1]
    at = last.find("Error in ")
    if at < 0:
        return "(no error line)"
    kind = last[at:].rstrip("\r")
    for pattern, replacement in ERROR_KINDS:
        kind = pattern.sub(replacement, kind)
    return kind


def Limit_child(memory_bytes):
    def Apply():
        resource.setrlimit(resource.RLIMIT_AS, (memory_bytes, memory_bytes))
        for number in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM,
                       signal.SIGHUP, signal.SIGPIPE):
            signal.signal(number, signal.SIG_DFL)
    return Apply


def Run_glorp(binary, path, mode, input_bytes):
    argv = [binary, path] if mode == "argument" else [binary]
    stdin = input_bytes if mode == "argument" else path.encode() + b"\n" + input_bytes
    proc = subprocess.Popen(argv, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, start_new_session=True,
                            preexec_fn=Limit_child(config["memory"]))
    try:
        out, err = proc.communicate(stdin, timeout=config["seconds"])
    except subprocess.TimeoutExpired:
        os.killpg(proc.pid, signal.SIGKILL)
        out, err = proc.communicate()
        return out, err, "timeout"
    if proc.returncode < 0:
        return out, err, "signal %d" % -proc.returncode
    return out, err, str(proc.returncode)


def Save_difference(index, script, input_bytes, mode, exists, old, new):
    where = os.path.join(config["out"], "case_%06d" % index)
    os.makedirs(where, exist_ok=True)
    files = {"script.glorp": script, "input": input_bytes,
             "old.out": old[0], "old.err": old[1], "new.out": new[0],
             "new.err": new[1], "old.status": old[2].encode() + b"\n",
             "new.status": new[2].encode() + b"\n"}
    for name, data in files.items():
        with open(os.path.join(where, name), "wb") as f:
            f.write(data)
    script_path = os.path.join(where, "script.glorp" if exists else "missing.glorp")
    if mode == "argument":
        run = '"$1" "%s" < "%s/input"' % (script_path, where)
    else:
        run = 'printf "%%s\\n" "%s" | cat - "%s/input" | "$1"' % (script_path, where)
    with open(os.path.join(where, "rerun.sh"), "w") as f:
        f.write("#!/bin/sh\n# Usage: rerun.sh GLORP (standard output as compared)\n"
                + run + "\n")
    os.chmod(os.path.join(where, "rerun.sh"), 0o755)
    return where


def Check_case(index):
    script, input_bytes, mode, exists, tags = Make_case(config["seed"], index)
    path = os.path.join(config["work"], "case_%06d.glorp" % index)
    if exists:
        with open(path, "wb") as f:
            f.write(script)
    old = Run_glorp(config["old"], path, mode, input_bytes)
    new = Run_glorp(config["new"], path, mode, input_bytes)
    if exists:
        os.unlink(path)
    agree = old[0] == new[0] and old[2] == new[2] and "timeout" not in (old[2], new[2])
    result = {"index": index, "mode": mode, "tags": tags, "agree": agree,
              "old_status": old[2], "new_status": new[2],
              "old_kind": Error_kind(old[0]), "new_kind": Error_kind(new[0])}
    if not agree:
        result["where"] = Save_difference(index, script, input_bytes, mode,
                                          exists, old, new)
        # Python's white space is glorp's, so split() gives glorp's words.
        result["words"] = script.decode("utf-8", "replace").split()
        result["old_out"] = old[0][-300:].decode("utf-8", "replace")
        result["new_out"] = new[0][-300:].decode("utf-8", "replace")
    return result


config = {}


def Start_worker(settings):
    config.update(settings)


def Print_counts(title, counter):
    print(title)
    width = max(len(str(n)) for n in counter.values())
    for key, n in sorted(counter.items(), key=lambda item: (-item[1], item[0])):
        print("  %*d  %s" % (width, n, key))


def Print_difference(result):
    print("--- case %d (%s mode): %s" % (result["index"], result["mode"], result["where"]))
    words = result["words"]
    print("words: %s%s" % (" ".join(words[:80]), " ..." if len(words) > 80 else ""))
    print("OLD status %s, output ends: %r" % (result["old_status"], result["old_out"]))
    print("NEW status %s, output ends: %r" % (result["new_status"], result["new_out"]))


def Main():
    parser = argparse.ArgumentParser(
        description="Run two glorp binaries on the same random scripts and "
                    "compare their standard output and exit status.")
    parser.add_argument("old", help="the glorp binary taken as the reference")
    parser.add_argument("new", help="the glorp binary under test")
    parser.add_argument("--count", type=int, default=20000, help="scripts to run (20000)")
    parser.add_argument("--seed", type=int, default=1, help="seed of the scripts (1)")
    parser.add_argument("--jobs", type=int, default=min(8, os.cpu_count() or 1),
                        help="runs at once, at most 8 (the cores, up to 8)")
    parser.add_argument("--seconds", type=float, default=10,
                        help="time limit of one run, after which it is killed (10)")
    parser.add_argument("--memory", type=int, default=512,
                        help="address-space limit of one run in MiB (512)")
    parser.add_argument("--out", default="/tmp/glorp_diff",
                        help="where differences are kept (/tmp/glorp_diff)")
    parser.add_argument("--show", type=int, default=5,
                        help="differences printed in full (5)")
    args = parser.parse_args()
    if not 1 <= args.jobs <= 8:
        parser.error("--jobs must be from 1 to 8")
    for binary in (args.old, args.new):
        if not os.access(binary, os.X_OK):
            parser.error("%s is not an executable file" % binary)
    os.makedirs(args.out, exist_ok=True)
    for entry in os.listdir(args.out):
        if entry.startswith("case_"):
            shutil.rmtree(os.path.join(args.out, entry))
    work = tempfile.mkdtemp(prefix="glorp_diff_work_")
    settings = {"old": os.path.abspath(args.old), "new": os.path.abspath(args.new),
                "seed": args.seed, "seconds": args.seconds,
                "memory": args.memory << 20, "out": args.out, "work": work}
    modes, tags = collections.Counter(), collections.Counter()
    statuses = {"OLD": collections.Counter(), "NEW": collections.Counter()}
    kinds = {"OLD": collections.Counter(), "NEW": collections.Counter()}
    chunk = max(1, min(32, args.count // (args.jobs * 4)))
    differences = []
    try:
        with multiprocessing.Pool(args.jobs, Start_worker, (settings,)) as pool:
            for result in pool.imap_unordered(Check_case, range(args.count), chunk):
                modes[result["mode"]] += 1
                for side in ("OLD", "NEW"):
                    statuses[side][result[side.lower() + "_status"]] += 1
                    kinds[side][result[side.lower() + "_kind"]] += 1
                tags.update(result["tags"].keys())
                if not result["agree"]:
                    differences.append(result)
    finally:
        shutil.rmtree(work, ignore_errors=True)
    differences.sort(key=lambda r: r["index"])
    print("scripts: %d (seed %d; %d by the path prompt, %d as glorp PATH)"
          % (args.count, args.seed, modes["prompt"], modes["argument"]))
    print("differ: %d" % len(differences))
    timeouts = sum("timeout" in (r["old_status"], r["new_status"]) for r in differences)
    if timeouts:
        print("timed out (old or new): %d" % timeouts)
    # NEW's counts are shown only where they are not OLD's.
    for side in ("OLD", "NEW"):
        if side == "OLD" or statuses["NEW"] != statuses["OLD"]:
            Print_counts("exit status of %s:" % side, statuses[side])
    for side in ("OLD", "NEW"):
        if side == "OLD" or kinds["NEW"] != kinds["OLD"]:
            Print_counts("last line of %s (error line kind):" % side, kinds[side])
    Print_counts("scripts made with (as written; a run can go otherwise):", tags)
    for result in differences[:args.show]:
        Print_difference(result)
    if differences:
        print("all %d differences are kept under %s" % (len(differences), args.out))
    return 1 if differences else 0


if __name__ == "__main__":
    sys.exit(Main())
