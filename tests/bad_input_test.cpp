// The real binary on bad and extreme input: bytes that are no UTF-8, NUL
// bytes, the path line and paths that cannot be read, standard input ending at each kind of
// read, huge scripts and words, runs of repeat markers, a closed output
// pipe and the size limits. Each gives its defined line or runs correctly.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "run_glorp.h"

namespace {

// Runs glorp on scripts, typed lines and files chosen to sit on or just past a limit, and compares
// what it prints and its exit status. Rows of Script_case go through one parameterised test to
// Expect_case, some written out and some built by crossing tables of byte sequences with kinds of
// read. Tests that need their own files, a closed pipe or a time limit start the program
// themselves. An error of the script is expected on standard output, after whatever was printed
// before it, with status 1.
class Bad_input : public testing::TestWithParam<Script_case> {};

// One body serves all the suites instantiated below. A row reads name, script, typed input,
// expected output, status. Its expected output leaves out the path prompt, which the tests that
// start glorp directly have to include.
TEST_P(Bad_input, Gives_its_line) { Expect_case(GetParam()); }

// Byte sequences that are no UTF-8, and boundary forms that are.
struct Bytes_case {
  // Joined into the names of the cases built below, so it must be unique within its table and keep
  // to letters, digits and underscores, as googletest asks of parameter names.
  const char* name;
  // Filled from plain literals, which would end at a NUL byte. The rows get by without one:
  // overlong_nul spells U+0000 as C0 80.
  std::string bytes;
};

// The rows cover the separate ways a sequence can fail in Is_valid_utf8. E0 9F BF has a second
// byte below A0, ED A0 80 has one above 9F, F4 90 80 80 has one above 8F, and F5 or FE is no lead
// byte at all.
const std::vector<Bytes_case> invalid_sequences = {
    {"lone_continuation", "\x80"},
    {"last_continuation", "\xBF"},
    {"truncated_two", "\xC3"},
    {"truncated_three", "\xE2\x82"},
    {"truncated_four", "\xF0\x9F\x98"},
    {"lead_after_lead", "\xC3\xC3\xA9"},
    {"overlong_nul", "\xC0\x80"},
    {"overlong_two", "\xC1\xBF"},
    {"overlong_three", "\xE0\x9F\xBF"},
    {"overlong_four", "\xF0\x8F\xBF\xBF"},
    {"high_surrogate", "\xED\xA0\x80"},
    {"low_surrogate", "\xED\xBF\xBF"},
    {"above_10FFFF", "\xF4\x90\x80\x80"},
    {"lead_F5", "\xF5\x80\x80\x80"},
    {"five_byte_F8", "\xF8\x88\x80\x80\x80"},
    {"six_byte_FC", "\xFC\x84\x80\x80\x80\x80"},
    {"byte_FE", "\xFE"},
    {"byte_FF", "\xFF"},
};

// Pairs on both sides of a border: DF BF is the last two-byte form and E0 A0 80 the first of three
// bytes, while U+D7FF and U+E000 enclose the surrogates. None of them is white space, so each
// stays part of its word.
const std::vector<Bytes_case> valid_boundaries = {
    {"U0080", "\xC2\x80"},         {"U07FF", "\xDF\xBF"},         {"U0800", "\xE0\xA0\x80"},
    {"UD7FF", "\xED\x9F\xBF"},     {"UE000", "\xEE\x80\x80"},     {"UFFFF", "\xEF\xBF\xBF"},
    {"U10000", "\xF0\x90\x80\x80"}, {"U10FFFF", "\xF4\x8F\xBF\xBF"},
};

// {path} stands for the path of the case's script. A bad script is reported under "file", a bad
// input line under "uwu", so the two lines also tell which text was refused.
const std::string not_utf8_script = "Error in file: {path} is not UTF-8 text\n";
const std::string not_utf8_line = "Error in uwu: input is not UTF-8 text\n";

// The sequence inside a word, and at the very end of the file. Nothing of
// the script runs: the words before it print nothing.
std::vector<Script_case> Script_encoding_cases() {
  std::vector<Script_case> cases;
  for (const auto& s : invalid_sequences) {
    // The b after the sequence matters for the truncated rows: C3 is followed by a byte that is no
    // continuation, so it fails on that byte and not for want of bytes.
    cases.push_back({std::string("inside_word_") + s.name, "owo (a" + s.bytes + "b)", "", not_utf8_script, 1});
    // Here the truncated rows run into the end of the text. The two prints stand before the bad
    // bytes, so an empty output before the error shows that the whole script is checked before its
    // first word runs.
    cases.push_back({std::string("at_end_of_file_") + s.name, "owo (a) owo (b)\n" + s.bytes, "", not_utf8_script, 1});
  }
  for (const auto& s : valid_boundaries)
    cases.push_back({std::string("valid_") + s.name, "owo (" + s.bytes + ")", "", s.bytes + "\n", 0});
  return cases;
}

// The tables that the generator reads are globals defined above in this same source, so they are
// built before it can run.
INSTANTIATE_TEST_SUITE_P(Script_encoding, Bad_input, testing::ValuesIn(Script_encoding_cases()), Name_of());

// Every kind of read checks its line, the dropped ones included.
struct Read_kind {
  const char* name;
  std::string script;       // reads one line, then prints
  // Written before the line is read, so it stands in the expected output even when the line is
  // then refused.
  std::string prompt;
  // Shows what became of the line: a dropped line leaves the variable as it was, so the arr row
  // prints x and not 7.
  std::string after_seven;  // the output when the line is 7
};

// The first row is also used by its index for the valid lines below. It must stay a read into a
// str with the prompt p:, or those expected outputs no longer fit.
const std::vector<Read_kind> read_kinds = {
    {"prompted_str", "_shyan_ s = x uwu s (p:) owo s", "p:", "p:7\n"},
    {"prompted_int", "_yan_ n = 0 uwu n (p:) owo n", "p:", "p:7\n"},
    {"prompted_arr_dropped", "_cheh_ r = x uwu r (p:) owo r", "p:", "p:x\n"},
    {"without_prompt", "_shyan_ s = x uwu s owo s", ">>>", ">>>7\n"},
    {"pause_dropped", "uwu owo (after)", ">>>", ">>>after\n"},
};

// Crosses the five kinds of read with the 18 invalid sequences, each once with a line end and once
// without: 180 cases. One unread line for each kind and the eight valid forms bring it to 193.
std::vector<Script_case> Line_encoding_cases() {
  std::vector<Script_case> cases;
  for (const auto& kind : read_kinds) {
    for (const auto& s : invalid_sequences) {
      // The bad bytes sit inside a line ended by CR LF, with a b after them, so a truncated
      // sequence meets a byte that does not continue it.
      cases.push_back({std::string(kind.name) + "_" + s.name, kind.script, "a" + s.bytes + "b\r\n",
                       kind.prompt + not_utf8_line, 1});
      // The same line without a line end: the sequence is the last thing on standard input, so a
      // truncated one must be refused and not waited for or dropped.
      cases.push_back({std::string(kind.name) + "_at_end_of_input_" + s.name, kind.script, "a" + s.bytes,
                       kind.prompt + not_utf8_line, 1});
    }
    // Only lines that are read are checked.
    cases.push_back({std::string(kind.name) + "_unread_line_is_not_checked", kind.script + " owo (end)", "7\n\xFF\n",
                     kind.after_seven + "end\n", 0});
  }
  // Boundary forms are read and printed back unchanged.
  for (const auto& s : valid_boundaries)
    cases.push_back({std::string("valid_line_") + s.name, read_kinds[0].script, s.bytes + "\n", "p:" + s.bytes + "\n", 0});
  return cases;
}

INSTANTIATE_TEST_SUITE_P(Line_encoding, Bad_input, testing::ValuesIn(Line_encoding_cases()), Name_of());

// Built by count, since a string made from the literal "\0" would be empty. Joined with +, it
// keeps the byte in the scripts and inputs below.
const std::string nul(1, '\0');

// NUL counts as a character like others. "owo", NUL and "(a)" make one unknown word, so just b is
// printed; a word of two NULs adds 2 to x = 1, giving 3; one NUL times 3, padded by 1, gives three
// NULs and a space. An int read with a prompt refuses "4" and NUL, while the read without a prompt
// keeps the NUL line as text even in a _yan_ variable.
INSTANTIATE_TEST_SUITE_P(
    Nul_bytes, Bad_input,
    testing::Values(
        Script_case{"word_with_nul_printed_from_str", "_shyan_ s = a" + nul + "b owo s", "", "a" + nul + "b\n", 0},
        Script_case{"parenthesised_nul", "owo (" + nul + ")", "", nul + "\n", 0},
        Script_case{"nul_is_no_white_space", "owo" + nul + "(a) owo (b)", "", "b\n", 0},
        Script_case{"variable_named_nul", "_shyan_ " + nul + " = x owo " + nul, "", "x\n", 0},
        Script_case{"nul_word_counts_one_character", "_yan_ x = 1 x + " + nul + nul + " owo x", "", "3\n", 0},
        Script_case{"nul_text_repeated", "_shyan_ s = " + nul + " s * 3 s + 1 owo s", "", nul + nul + nul + " \n", 0},
        Script_case{"script_of_nuls", nul + nul + nul, "", "", 0},
        Script_case{"nul_line_into_str", "_shyan_ s = x uwu s (p:) owo s", "a" + nul + "b\n", "p:a" + nul + "b\n", 0},
        Script_case{"nul_line_without_prompt", "_yan_ n = 1 uwu n owo n", nul + "\n", ">>>" + nul + "\n", 0},
        Script_case{"nul_in_int_line", "_yan_ n = 1 uwu n (p:) owo n", "4" + nul + "\n",
                 "p:Error in uwu: man, you are in the mute\n", 1},
        Script_case{"nul_in_pause_line", "uwu owo (after)", nul + nul + "\n", ">>>after\n", 0}),
    Name_of());

// Standard input ends while a read waits: at once, after some lines, and
// after a last line without a line end.
const std::string no_input = "Error in uwu: no input\n";

// A last line without a line end still counts as a line, and it is the next read that fails. A CR
// not followed by LF belongs to the text: "one" and CR, padded by 1, print as "one", CR and a
// space. In the repeat, the first pass takes the single empty line, _Qo_ prints its line of
// threes, and the second pass finds no input.
INSTANTIATE_TEST_SUITE_P(
    Input_ends, Bad_input,
    testing::Values(
        Script_case{"at_prompted_str", "_shyan_ s = x uwu s (p:) owo (no)", "", "p:" + no_input, 1},
        Script_case{"at_prompted_int", "_yan_ n = 0 uwu n (p:) owo (no)", "", "p:" + no_input, 1},
        Script_case{"at_prompted_arr", "_cheh_ r = x uwu r (p:) owo (no)", "", "p:" + no_input, 1},
        Script_case{"at_read_without_prompt", "_shyan_ s = x uwu s owo (no)", "", ">>>" + no_input, 1},
        Script_case{"at_pause", "uwu owo (no)", "", ">>>" + no_input, 1},
        Script_case{"after_one_line", "_shyan_ s = x uwu s (a:) owo s uwu s (b:) owo (no)", "one\n", "a:one\nb:" + no_input, 1},
        Script_case{"after_last_line_without_line_end", "_shyan_ s = x uwu s (a:) owo s uwu s (b:)", "one",
                 "a:one\nb:" + no_input, 1},
        Script_case{"last_line_ending_in_cr_keeps_it", "_shyan_ s = x uwu s (a:) s + 1 owo s", "one\r", "a:one\r \n", 0},
        Script_case{"inside_a_repeat", "_Glorp_ uwu owo (x) _Qo_", "\n", ">>>x\n33333333333333\n>>>" + no_input, 1},
        Script_case{"output_before_is_kept", "owo (first) uwu owo (no)", "", "first\n>>>" + no_input, 1}),
    Name_of());

// The multibyte row holds all 19 characters that Unicode_space_at accepts, so leaving one out of
// that function makes a word here. A word that means nothing prints nothing too, as the byte order
// mark shows, so these rows check that white space does no harm rather than how it is split. The
// big row is 6 bytes times 2^18, or 1.5 MiB.
INSTANTIATE_TEST_SUITE_P(
    White_space_only, Bad_input,
    testing::Values(
        Script_case{"empty", "", "", "", 0},
        Script_case{"one_space", " ", "", "", 0},
        Script_case{"line_ends", "\r\n\n\r\r\n", "", "", 0},
        Script_case{"ascii_and_separators", "\t\n\v\f\r\x1C\x1D\x1E\x1F ", "", "", 0},
        Script_case{"multibyte",
                 "\xC2\x85\xC2\xA0\xE1\x9A\x80\xE2\x80\x80\xE2\x80\x81\xE2\x80\x82\xE2\x80\x83\xE2\x80\x84"
                 "\xE2\x80\x85\xE2\x80\x86\xE2\x80\x87\xE2\x80\x88\xE2\x80\x89\xE2\x80\x8A\xE2\x80\xA8"
                 "\xE2\x80\xA9\xE2\x80\xAF\xE2\x81\x9F\xE3\x80\x80",
                 "", "", 0},
        Script_case{"a_megabyte_of_it", Repeat(" \t\n\xE3\x80\x80", 1 << 18), "", "", 0},
        Script_case{"byte_order_mark_is_a_word", "\xEF\xBB\xBF", "", "", 0}),
    Name_of());

// Results beyond the limits are refused before anything is built.
INSTANTIATE_TEST_SUITE_P(
    Size_limits, Bad_input,
    testing::Values(
        Script_case{"repeat_past_limit", "_shyan_ s = ab s * 1073741823 owo (no)", "", "Error in *: result is too large\n", 1},
        Script_case{"repeat_by_huge_count", "_shyan_ s = a s * 99999999999999999999999 owo (no)", "",
                 "Error in *: result is too large\n", 1},
        Script_case{"repeat_by_own_length", "_shyan_ s = ab s * s owo s s * s s * s s * s owo (65536) s * s owo (no)", "",
                 "abab\n65536\nError in *: result is too large\n", 1},
        Script_case{"repeat_by_own_length_in_repeats", "_shyan_ s = ab _Glorp_ _Glorp_ _Glorp_ s * s _Qo_ _Qo_ _Qo_", "",
                 Repeat("33333333333333\n", 4) + "Error in *: result is too large\n", 1},
        Script_case{"pad_past_limit", "_shyan_ s = a s + 1073741824 owo (no)", "", "Error in +: result is too large\n", 1},
        Script_case{"pad_by_huge_count", "_shyan_ s = a s + 99999999999999999999999", "",
                 "Error in +: result is too large\n", 1},
        Script_case{"huge_negative_counts", "_shyan_ s = ab s + -99999999999999999999 owo s s / -99999999999999999999 owo s "
                 "s * -99999999999999999999 owo s", "", "ab\nab\n\n", 0},
        Script_case{"cut_by_huge_count", "_shyan_ s = ab s / 99999999999999999999", "",
                 "Error in /: _shyan_ variable is too short\n", 1}),
    Name_of());

// Digit words are read as numbers only where they are used as numbers,
// once: a word of four million digits costs its bytes until then. The
// scripts are made when the test runs, not when every test process
// registers its cases.
TEST(Digit_words, Are_read_only_where_they_are_used_as_numbers) {
  // Ten digits 400,000 times. In the scripts that compute with it, the same digits are added and
  // taken away again, so the expected result is 0 and no long number has to be written out.
  const std::string four_million_digits = Repeat("1234567890", 400'000);
  // Each of these digits takes two bytes. Adding 0 makes the word a number, which then prints in
  // ASCII digits, so the expected text is thirty plain threes.
  const std::string thirty_arabic_threes = Repeat("\xD9\xA3", 30);  // U+0663
  // The first row assigns the long word but never computes with it. In the third, y takes over the
  // digits of x, and adding 1 must give the full sum, so the number has to survive the copy
  // without loss. In the last, the size of the count alone puts the result past the limit.
  const Script_case cases[] = {
      {"long_number_never_computed", "owo (a) _yan_ x = " + four_million_digits + " owo (b)", "", "a\nb\n", 0},
      {"long_number_computed_twice", "_yan_ y = 0 y + " + four_million_digits + " y - " + four_million_digits +
                                         " owo y _yan_ x = " + four_million_digits + " x - " + four_million_digits +
                                         " owo x",
       "", "0\n0\n", 0},
      {"long_number_through_a_name", "_yan_ x = 100000000000000000000000 _yan_ y = x y + 1 owo y", "",
       "100000000000000000000001\n", 0},
      {"long_number_in_other_digits", "_yan_ x = " + thirty_arabic_threes + " x + 0 owo x", "",
       std::string(30, '3') + "\n", 0},
      {"long_number_as_a_count", "_shyan_ s = ab s * " + four_million_digits, "", "Error in *: result is too large\n",
       1},
  };
  for (const Script_case& c : cases) Expect_case(c);
}

// Paths that cannot be read, in a directory holding script.glorp, which
// prints ok.
Script_case Path_case(std::string name, std::string path_line, std::string output, int status) {
  // path_line holds the complete first input, its line end included, so a case can end the path
  // with LF, with a lone CR or with nothing.
  return {.name = std::move(name), .script = "owo (ok)", .output = std::move(output), .status = status,
          .path_line = std::move(path_line)};
}

INSTANTIATE_TEST_SUITE_P(
    Paths, Bad_input,
    testing::Values(
        Path_case("readable", "{dir}/script.glorp\n", "ok\n", 0),
        Path_case("last_line_without_line_end", "{dir}/script.glorp", "ok\n", 0),
        Path_case("missing_file", "{dir}/missing.glorp\n",
                  "Error in file: cannot read {dir}/missing.glorp: No such file or directory\n", 1),
        Path_case("directory", "{dir}\n", "Error in file: cannot read {dir}: Is a directory\n", 1),
        Path_case("file_as_directory", "{dir}/script.glorp/x\n",
                  "Error in file: cannot read {dir}/script.glorp/x: Not a directory\n", 1),
        Path_case("leading_space_is_kept", " {path}\n",
                  "Error in file: cannot read  {path}: No such file or directory\n", 1),
        // Kept, and shown: the line names it as "\x0d".
        Path_case("lone_cr_at_the_end_is_kept", "{path}\r",
                  "Error in file: cannot read {path}\\x0d: No such file or directory\n", 1),
        Path_case("trailing_space_is_kept", "{dir}/script.glorp \n",
                  "Error in file: cannot read {dir}/script.glorp : No such file or directory\n", 1),
        Path_case("empty_path", "\n", "Error in file: cannot read : No such file or directory\n", 1),
        Path_case("empty_path_crlf", "\r\n", "Error in file: cannot read : No such file or directory\n", 1),
        Path_case("no_path_given", "", "Error in file: no path given\n", 1),
        // CR LF ends the path line; the next line is the script's.
        Script_case{.name = "crlf_path_then_a_line", .script = "_shyan_ s = x uwu s (P:) owo s", .input = "v\r\n",
                    .output = "P:v\n", .path_line = "{path}\r\n"}),
    Name_of());

// Uses EXPECT and not ASSERT, so a failing run shows its output, status and error stream together.
// The error stream must be empty: errors of a script belong to standard output.
void Expect_run(const Glorp_run& run, const std::string& output, int status) {
  EXPECT_EQ(run.output, output);
  EXPECT_EQ(run.status, status);
  EXPECT_EQ(run.errors, "");
}

// Comes before the path is read and has no line end, so the script's first output follows on the
// same line. Its 16 bytes are the 16 in the size checks of the heavy tests.
const std::string prompt = "File directory: ";

TEST(Start_up_path, Path_with_spaces_opened_as_typed) {
  Temp_dir dir;
  // Two spaces in a row in the name: splitting the line into words, or joining such words again
  // with one space, would miss the file.
  const std::string path = dir.path + "/my  script file.glorp";
  Write_file(path, "owo (a)");
  Expect_run(Run_glorp_with_input(path + "\n"), prompt + "a\n", 0);
}

TEST(Start_up_path, Relative_path_from_working_directory) {
  Temp_dir dir;
  Write_file(dir.path + "/rel.glorp", "owo (rel)");
  char old[PATH_MAX];
  ASSERT_NE(getcwd(old, sizeof old), nullptr);
  // The working directory belongs to the whole test process, and glorp inherits it. It is set back
  // before the result is checked and before Temp_dir goes out of scope, so the tests that follow
  // start where they expect to.
  ASSERT_EQ(chdir(dir.path.c_str()), 0);
  const Glorp_run run = Run_glorp_with_input("rel.glorp\n");
  ASSERT_EQ(chdir(old), 0);
  Expect_run(run, prompt + "rel\n", 0);
}

// Standard input a regular file: the same bytes come out in the same order.
TEST(Start_up_path, Input_from_a_regular_file) {
  Temp_dir dir;
  const std::string path = dir.path + "/s.glorp";
  Write_file(path, "owo (first) _shyan_ s = x uwu s (P:) owo s uwu owo (end)");
  // The line v answers the prompted read, and the empty line after it answers the pause, so the
  // script gets to its last print.
  Expect_run(Run_glorp_with_input(path + "\nv\n\n", true), prompt + "first\nP:v\n>>>end\n", 0);
  // Without that empty line the pause meets the end of the file. Its >>> is already written by
  // then and stays in the output before the error.
  Expect_run(Run_glorp_with_input(path + "\nv\n", true), prompt + "first\nP:v\n>>>" + no_input, 1);
}


TEST(Bad_input_path_refused, Nul_in_path_opens_nothing) {
  // The system would open the part before the NUL, which exists.
  Temp_dir dir;
  Write_file(dir.path + "/script.glorp", "owo (ok)");
  const std::string path = dir.path + "/script.glorp" + nul + "x";
  const Glorp_run run = Run_glorp_with_input(path + "\n");
  const std::string start = "File directory: Error in file: cannot read " + dir.path + "/script.glorp\\x00x: ";
  EXPECT_EQ(run.output.substr(0, start.size()), start);
  EXPECT_TRUE(run.output.ends_with("\n"));
  EXPECT_EQ(run.output.find("ok"), std::string::npos);
  EXPECT_EQ(run.status, 1);
}

TEST(Bad_input_path_refused, Unreadable_file) {
  // Permission bits do not stop root, so under root the file would open and the expected refusal
  // could not happen.
  if (geteuid() == 0) GTEST_SKIP() << "root reads every file";
  Temp_dir dir;
  const std::string path = dir.path + "/secret.glorp";
  Write_file(path, "owo (ok)");
  ASSERT_EQ(chmod(path.c_str(), 0), 0);
  const Glorp_run run = Run_glorp_with_input(path + "\n");
  EXPECT_EQ(run.output, "File directory: Error in file: cannot read " + path + ": Permission denied\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Bad_input_path_refused, Script_over_two_gibibytes) {
  // A sparse file: its size is refused before anything is read.
  Temp_dir dir;
  const std::string path = dir.path + "/huge.glorp";
  Write_file(path, "owo (ok) ");
  // 2^31 + 1 bytes, one more than 2 GiB. truncate lengthens the file with zero bytes, so the
  // script at its start stays in place and must still not run.
  ASSERT_EQ(truncate(path.c_str(), (off_t{1} << 31) + 1), 0);
  const Glorp_run run = Run_glorp_with_input(path + "\n");
  EXPECT_EQ(run.output, "File directory: Error in file: cannot read " + path + ": file is too large\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Bad_input_file, Ends_at_the_path_prompt_and_at_a_read) {
  // Standard input as an empty regular file, then one holding only the path.
  Glorp_run run = Run_glorp_with_input("", true);
  // An empty file ends before any path line, which is not the same as an empty path: the message
  // names no file.
  EXPECT_EQ(run.output, "File directory: Error in file: no path given\n");
  EXPECT_EQ(run.status, 1);

  Temp_dir dir;
  const std::string path = Write_script(dir, "owo (a) uwu owo (b)");
  // The path is the one line there is. The script still starts and prints a, and its pause then
  // finds nothing left to read.
  run = Run_glorp_with_input(path + "\n", true);
  EXPECT_EQ(run.output, "File directory: a\n>>>" + no_input);
  EXPECT_EQ(run.status, 1);
}

// Heavy cases: big files are written here and removed with their directory.

TEST(Bad_input_heavy, Script_of_three_hundred_megabytes) {
  Temp_dir dir;
  const std::string path = dir.path + "/big.glorp";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    // 4096 distinct passed-over words of 32 bytes with their white space.
    std::string chunk;
    // Each word is x, its number and y up to 28 bytes, such as x17 followed by 25 times y. As y is
    // no digit, x1 and x10 stay different words after the filling.
    for (int i = 0; i < 4096; ++i) {
      std::string word(1, 'x');
      word += std::to_string(i);
      word.resize(28, 'y');
      chunk += word;
      chunk += i % 3 == 0 ? "\xE3\x80\x80" : i % 3 == 1 ? "\t" : "\r\n";
      // Fills the white space up to four bytes: the ideographic space has three and gets 1, the
      // tab gets 3, CR LF gets 2. So each word takes 32 bytes, whichever separator it has.
      chunk.resize(chunk.size() + (i % 3 == 0 ? 1 : i % 3 == 1 ? 3 : 2), ' ');
    }
    // The file's size is worked out from this one. It also guards the widths above: a number too
    // long for its 28 bytes would be cut by resize without notice.
    ASSERT_EQ(chunk.size(), size_t{4096} * 32);
    // v is set before the filler and printed after it, so its value has to last across some ten
    // million words that do nothing.
    std::fputs("_shyan_ v = start ", file);
    // 2400 chunks of 131,072 bytes make 314,572,800 bytes, or 300 MiB. The print at half way shows
    // that words deep inside the text run too, in their place between start and end.
    for (int i = 0; i < 2400; ++i) {
      if (i == 1200) std::fputs(" owo (middle) ", file);
      ASSERT_EQ(std::fwrite(chunk.data(), 1, chunk.size(), file), chunk.size());
    }
    // The chunk ends in white space, so this owo begins a word of its own and is not glued to the
    // last filler word.
    std::fputs("owo v owo (done)", file);
    ASSERT_EQ(std::fclose(file), 0);
  }
  const Glorp_run run = Run_glorp_with_input(path + "\n");
  EXPECT_EQ(run.output, "File directory: middle\nstart\ndone\n");
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(Bad_input_heavy, Word_of_a_hundred_megabytes) {
  const std::string pattern = "0123456789(\xC3\xA9)";  // 13 characters, 14 bytes
  // 104,857,600 / 14 rounds down to 7,489,828 repeats. The pattern has no white space, so they
  // form one word, and adding it to n = 0 gives its length in characters: 7,489,828 * 13 =
  // 97,367,764.
  const size_t times = (size_t{100} << 20) / pattern.size();
  const std::string word = Repeat(pattern, times);
  const Glorp_run run = Run_glorp_script("_shyan_ s = " + word + " owo s _yan_ n = 0 n + s owo n", "");
  const std::string expected = "File directory: " + word + "\n" + std::to_string(times * 13) + "\n";
  EXPECT_EQ(run.output.size(), expected.size());
  // Compared with == inside EXPECT_TRUE, since EXPECT_EQ would put both hundred-megabyte texts
  // into the failure message. The first and last 40 bytes are shown instead.
  EXPECT_TRUE(run.output == expected) << "starts with " << run.output.substr(0, 40) << ", ends with "
                                      << run.output.substr(run.output.size() > 40 ? run.output.size() - 40 : 0);
  EXPECT_EQ(run.status, 0);
  EXPECT_EQ(run.errors, "");
}

TEST(Bad_input_heavy, Million_unclosed_repeat_starts) {
  // Without a _Qo_ there is nothing to go back from, so the open starts neither repeat nor print,
  // and reaching the end with them open is no error.
  const Glorp_run run = Run_glorp_script(Repeat("_Glorp_ ", 1'000'000), "");
  EXPECT_EQ(run.output, "File directory: ");
  EXPECT_EQ(run.status, 0);
  // The print inside a million open repeats runs once, not twice for each.
  const Glorp_run then_print = Run_glorp_script(Repeat("_Glorp_\n", 1'000'000) + "owo (end)", "");
  EXPECT_EQ(then_print.output, "File directory: end\n");
  EXPECT_EQ(then_print.status, 0);
}

TEST(Bad_input_heavy, Million_stray_repeat_ends) {
  // The first _Qo_ already ends the run, so one error line is expected and not a million.
  const Glorp_run run = Run_glorp_script(Repeat("_Qo_ ", 1'000'000), "");
  EXPECT_EQ(run.output, "File directory: Error in _Qo_: no _Glorp_ is open\n");
  EXPECT_EQ(run.status, 1);
}

TEST(Bad_input_heavy, Million_pairs_one_after_another) {
  // An empty pair prints the line of threes once, between its two passes. The pairs follow each
  // other without nesting, so a million of them give a million lines.
  const Glorp_run run = Run_glorp_script(Repeat("_Glorp_ _Qo_ ", 1'000'000), "");
  EXPECT_TRUE(run.output == "File directory: " + Repeat("33333333333333\n", 1'000'000));
  // 16 bytes of prompt, then 15 for each line: 14 digits and the line end. On a failure this shows
  // how far off the output is, which the plain true or false above does not.
  EXPECT_EQ(run.output.size(), 16 + size_t{15} * 1'000'000);
  EXPECT_EQ(run.status, 0);
}

TEST(Bad_input_heavy, Twenty_nested_pairs) {
  // Each level runs the one inside it twice: 2^20 - 1 lines in all.
  const Glorp_run run = Run_glorp_script(Repeat("_Glorp_ ", 20) + Repeat("_Qo_ ", 20), "");
  // A level prints twice the lines of the level inside it and one of its own: 1, 3, 7 and so on,
  // which is 2^n - 1 for n levels and 1,048,575 for 20.
  EXPECT_TRUE(run.output == "File directory: " + Repeat("33333333333333\n", (1 << 20) - 1));
  EXPECT_EQ(run.output.size(), 16 + size_t{15} * ((1 << 20) - 1));
  EXPECT_EQ(run.status, 0);
}

TEST(Bad_input_heavy, Text_limit_reached_exactly) {
  // The limit is 2^30 = 1,073,741,824 characters. The first two rows reach it exactly, by
  // repeating and by padding, and fail on one character more; s * 1 and s + 0 at the limit must
  // pass. In the third, 2 * 536,870,912 is the limit again, and cutting 1,073,741,823 leaves the
  // single a.
  const Script_case cases[] = {
      {"repeat_to_limit_then_append", "_shyan_ s = a s * 1073741824 _shyan_ t = b s + t owo (no)", "",
       "Error in +: result is too large\n", 1},
      {"pad_to_limit_then_pad", "_shyan_ s = a s + 1073741823 s * 1 s + 0 s + 1 owo (no)", "",
       "Error in +: result is too large\n", 1},
      {"repeat_to_limit_then_cut", "_shyan_ s = ab s * 536870912 s - 1073741823 owo s", "", "a\n", 0},
  };
  for (const Script_case& c : cases) Expect_case(c);
}

// A generous limit for the heavy runs below: a glorp that hangs is killed.
constexpr std::chrono::minutes time_limit{2};

// Writing to a pipe that nobody reads raises SIGPIPE, which ends a process by default. The test
// asks for an ordinary exit with status 1 and a message on standard error instead.
TEST(Bad_input_heavy, Output_into_a_closed_pipe) {
  // About 20 MB of lines: far more than a pipe holds.
  const std::string prints = Repeat("_Glorp_ ", 20) + "owo (line) " + Repeat("_Qo_ ", 20);
  struct Pipe_case {
    const char* name;
    std::string script;
    std::string input;
    // How many bytes of output are taken before the reading end is closed; 0 closes it before the
    // prompt is read.
    size_t close_after;
  };
  const Pipe_case cases[] = {
      {"closed_before_the_prompt", prints, "", 0},
      {"closed_after_some_output", prints, "", 100'000},
      {"reads_go_on_after_the_close", prints + "_shyan_ s = x uwu s (p:) owo s uwu owo s", "one\ntwo\n", 1000},
      {"a_long_line_into_the_closed_pipe", "_shyan_ s = abcdefgh s * 1000000 " + Repeat("owo s ", 40), "", 10},
  };
  for (const auto& c : cases) {
    // Names the row in any failure below, as all rows share the same checks.
    SCOPED_TRACE(c.name);
    Temp_dir dir;
    const std::string path = Write_script(dir, c.script);
    const std::string typed = path + "\n" + c.input;
    const Glorp_run run = Spawn_glorp({.input = typed, .close_output_after = c.close_after, .time_limit = time_limit});
    // False when the time limit had to stop the run, so a glorp that keeps computing with nobody
    // listening fails here rather than blocking the tests.
    EXPECT_TRUE(run.ended);
    EXPECT_FALSE(run.signalled);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.errors, "glorp: cannot write standard output\n");
  }
}

TEST(Bad_input_heavy, Line_over_the_limit) {
  // Standard input is a sparse file: the path line, then a last line of
  // NUL bytes without a line end, 2^30 bytes long or one more.
  struct Line_case {
    const char* name;
    off_t line_size;
    std::string output;
    int status;
  };
  // 2^30 bytes are accepted and 2^30 + 1 refused. NUL does not end a line, so all the zero bytes
  // form a single one, ended by the end of the file.
  const Line_case cases[] = {
      {"at_the_limit", off_t{1} << 30, "p:read\n", 0},
      {"one_byte_over", (off_t{1} << 30) + 1, "p:Error in uwu: input is too long\n", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Temp_dir dir;
    // An arr variable drops the line it reads, so the script can take a line of a gigabyte and
    // still print just "read".
    const std::string path = Write_script(dir, "_cheh_ r = x uwu r (p:) owo (read)");
    const std::string input_path = dir.path + "/input";
    const std::string path_line = path + "\n";
    Write_file(input_path, path_line);
    // The new size counts the path line as well. Without adding it, the input line would be
    // shorter than its row says by the length of the path line, and the case one byte over would
    // pass the limit check.
    ASSERT_EQ(truncate(input_path.c_str(), static_cast<off_t>(path_line.size()) + c.line_size), 0);
    const Glorp_run run = Spawn_glorp({.input_file = input_path, .time_limit = time_limit});
    EXPECT_TRUE(run.ended);
    EXPECT_EQ(run.output, "File directory: " + c.output);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.errors, "");
  }
}

TEST(Bad_input_heavy, Integer_limit_by_squaring) {
  // Reaching 2^(2^31) takes 31 squarings, the last of a 128 MiB number:
  // tens of seconds, so it runs only when asked for.
  if (std::getenv("GLORP_SLOW_TESTS") == nullptr) GTEST_SKIP() << "set GLORP_SLOW_TESTS=1 to run";
  // After k squarings x is 2^(2^k). The 31st gives 2^(2^31), which still fits; the 32nd would give
  // 2^(2^32), a number of 2^32 + 1 bits, one more than allowed. So the error must come from the
  // last x * x, and owo is never reached.
  const Glorp_run run = Run_glorp_script("_yan_ x = 2 " + Repeat("x * x ", 32) + "owo (no)", "");
  EXPECT_EQ(run.output, "File directory: Error in *: result is too large\n");
  EXPECT_EQ(run.status, 1);
}

// A number written with more digits than 2^32 bits hold is refused where
// it is first used, before it is read; until then it is a word like others.
TEST(Bad_input_heavy, Digit_word_over_the_integer_limit) {
  if (std::getenv("GLORP_SLOW_TESTS") == nullptr) GTEST_SKIP() << "set GLORP_SLOW_TESTS=1 to run (a 1.3 GB script)";
  Temp_dir dir;
  const std::string path = dir.path + "/big.glorp";
  {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("owo (a) _yan_ x = 1 _yan_ n = ", file);
    // 1,292,913,988 digits: at least 2^32 + 1 bits.
    const std::string chunk(1 << 20, '9');
    const size_t digits = 1'292'913'988;
    // Writes 1 MiB of nines at a time, with min cutting the last piece: 1233 full chunks and then
    // 19,780 digits. The count has to be exact, as the case is about a number just past the limit.
    for (size_t done = 0; done < digits; done += chunk.size())
      ASSERT_EQ(std::fwrite(chunk.data(), 1, std::min(chunk.size(), digits - done), file),
                std::min(chunk.size(), digits - done));
    // b is printed after n has got its value, so the assignment alone must not fail. The error is
    // expected from the + that first needs n as a number.
    std::fputs(" owo (b) x + n owo (no)", file);
    ASSERT_EQ(std::fclose(file), 0);
  }
  const Glorp_run run = Spawn_glorp({.input = path + "\n", .time_limit = time_limit});
  EXPECT_TRUE(run.ended);
  EXPECT_EQ(run.output, "File directory: a\nb\nError in +: number is too large\n");
  EXPECT_EQ(run.status, 1);
}

// The limit is on the result's own size: exactly 2^32 bits is allowed,
// also where the operands alone would allow a bit more.
TEST(Bad_input_heavy, Integer_of_exactly_the_limit) {
  if (std::getenv("GLORP_SLOW_TESTS") == nullptr) GTEST_SKIP() << "set GLORP_SLOW_TESTS=1 to run";
  // 2^(2^31) - 1 has 2^31 bits; its square has 2^32.
  const Glorp_run run = Run_glorp_script("_yan_ x = 2 " + Repeat("x * x ", 31) +
                                       "x - 1 x * x owo (square) x + 0 owo (sum) x * 2 owo (no)",
                                   "");
  // Taking 1 from 2^(2^31) leaves 2^31 one bits, whose square needs exactly 2^32 bits and is
  // allowed. Adding 0 keeps that size, so sum is printed too. Doubling needs one bit more and
  // gives the error, which shows that the limit lies right there.
  EXPECT_EQ(run.output, "File directory: square\nsum\nError in *: result is too large\n");
  EXPECT_EQ(run.status, 1);
}

}  // namespace
