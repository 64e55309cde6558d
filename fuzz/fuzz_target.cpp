// The libFuzzer entry point: runs one script with its input lines in
// process and checks what every run must satisfy, whatever the script.
//
// An input is the script's bytes, then optionally the three bytes 00 00 00
// and the bytes typed on standard input. The script may be any bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "../tests/utf8_bytes.h"
#include "base/console.h"
#include "startup/session.h"

namespace {

constexpr std::string_view separator{"\0\0\0", 3};
constexpr std::string_view shown_path = "fuzz.glorp";
constexpr std::string_view no_input_line = "Error in uwu: no input\n";

// Each "_Glorp_" can double the words executed; the run is skipped when the
// words times 2 to the number of markers passes this.
constexpr uint64_t max_work = uint64_t{1} << 16;
constexpr size_t max_input_size = 1 << 13;

[[noreturn]] void Broken(const char* what, std::string_view script, std::string_view output) {
  std::fprintf(stderr, "\ninvariant broken: %s\nscript (%zu bytes), output (%zu bytes):\n", what, script.size(),
               output.size());
  std::fwrite(output.data(), 1, output.size() < 2000 ? output.size() : 2000, stderr);
  std::fputc('\n', stderr);
  std::abort();
}

// Strict UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
// Fills code_points when it is not null.
bool Decode_utf8(std::string_view bytes, std::vector<char32_t>* code_points) {
  size_t i = 0;
  while (i < bytes.size()) {
    const auto c = static_cast<unsigned char>(bytes[i]);
    char32_t cp;
    size_t extra;
    if (c < 0x80) cp = c, extra = 0;
    else if (c >= 0xC2 && c <= 0xDF) cp = c & 0x1F, extra = 1;
    else if (c >= 0xE0 && c <= 0xEF) cp = c & 0x0F, extra = 2;
    else if (c >= 0xF0 && c <= 0xF4) cp = c & 0x07, extra = 3;
    else return false;
    if (bytes.size() - i <= extra) return false;
    for (size_t k = 1; k <= extra; ++k) {
      const auto d = static_cast<unsigned char>(bytes[i + k]);
      if ((d & 0xC0) != 0x80) return false;
      cp = (cp << 6) | (d & 0x3F);
    }
    if ((extra == 2 && cp < 0x800) || (extra == 3 && (cp < 0x10000 || cp > 0x10FFFF)) ||
        (cp >= 0xD800 && cp <= 0xDFFF))
      return false;
    if (code_points) code_points->push_back(cp);
    i += extra + 1;
  }
  return true;
}

// The characters that separate script words.
bool Is_word_space(char32_t c) {
  return (c >= 0x09 && c <= 0x0D) || (c >= 0x1C && c <= 0x20) || c == 0x85 || c == 0xA0 || c == 0x1680 ||
         (c >= 0x2000 && c <= 0x200A) || c == 0x2028 || c == 0x2029 || c == 0x202F || c == 0x205F ||
         c == 0x3000;
}

// The script's words, by this file's own reading of white space.
std::vector<std::string> Words_of(const std::vector<char32_t>& code_points) {
  std::vector<std::string> words;
  bool in_word = false;
  for (char32_t c : code_points) {
    if (Is_word_space(c)) {
      in_word = false;
      continue;
    }
    if (!in_word) words.emplace_back();
    in_word = true;
    Append_utf8(words.back(), c);
  }
  return words;
}

// The same words, each run of white space replaced by one white-space
// character, going round all of them: only the words' order may matter.
std::string Rejoined(const std::vector<std::string>& words) {
  static constexpr char32_t spaces[] = {0x20,   0x0A,   0x09,   0x0B,   0x0C,   0x0D,   0x1C,   0x1D,
                                        0x1E,   0x1F,   0x85,   0xA0,   0x1680, 0x2000, 0x2005, 0x200A,
                                        0x2028, 0x2029, 0x202F, 0x205F, 0x3000};
  std::string text;
  size_t next = 0;
  for (const auto& word : words) {
    text.append(word);
    Append_utf8(text, spaces[next++ % std::size(spaces)]);
    if (next % 7 == 0) text.append("\r\n");
  }
  return text;
}

struct Outcome {
  int status;
  std::string output;
};

Outcome Run(std::string_view script, std::string_view input) {
  Open_memory_console(input);
  const int status = Run_script_text(script, shown_path);
  // For looking at one input: FUZZ_SHOW=1 fuzz_target FILE
  static const bool show = std::getenv("FUZZ_SHOW") != nullptr;
  if (show) {
    std::fprintf(stderr, "--- status %d, output:\n", status);
    std::fwrite(console.output_bytes.data(), 1, console.output_bytes.size(), stderr);
    std::fputs("\n---\n", stderr);
  }
  return Outcome{status, std::move(console.output_bytes)};
}

bool Ends_with(std::string_view text, std::string_view end) {
  return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

void Check_outcome(const Outcome& run, std::string_view script, bool has_read_word) {
  const std::string_view output = run.output;
  if (run.status != 0 && run.status != 1) Broken("exit status is neither 0 nor 1", script, output);
  if (!Decode_utf8(output, nullptr)) Broken("output is not UTF-8", script, output);
  if (run.status == 1) {
    // The error line is the last thing written.
    if (!Ends_with(output, "\n")) Broken("error run does not end with a line end", script, output);
    const size_t line_start = output.find_last_of('\n', output.size() - 2);
    const std::string_view last = output.substr(line_start == std::string_view::npos ? 0 : line_start + 1);
    if (last.find("Error in ") == std::string_view::npos) Broken("error run ends without an error line", script, output);
  }
  // Only a prompt is written without a line end.
  if (!has_read_word && !output.empty() && !Ends_with(output, "\n"))
    Broken("output without prompts does not end with a line end", script, output);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > max_input_size) return -1;
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  const size_t cut = bytes.find(separator);
  // Copies, so that reading past either part is caught.
  const std::string script(bytes.substr(0, cut));
  const std::string input(cut == std::string_view::npos ? std::string_view{} : bytes.substr(cut + separator.size()));

  std::vector<char32_t> code_points;
  if (!Decode_utf8(script, &code_points)) {
    const Outcome refused = Run(script, input);
    if (refused.status != 1 || refused.output != "Error in file: " + std::string(shown_path) + " is not UTF-8 text\n")
      Broken("a script that is not UTF-8 is not refused", script, refused.output);
    return 0;
  }
  const std::vector<std::string> words = Words_of(code_points);
  size_t glorps = 0;
  bool has_read_word = false;
  for (const auto& word : words) {
    glorps += word == "_Glorp_";
    has_read_word |= word == "uwu";
  }
  if (glorps >= 16 || (static_cast<uint64_t>(words.size() + 1) << glorps) > max_work) return -1;

  const Outcome first = Run(script, input);
  Check_outcome(first, script, has_read_word);
  if (words.empty() && (first.status != 0 || !first.output.empty()))
    Broken("a script without words does something", script, first.output);

  // The same words with other white space, and one more line typed: the
  // run is the same up to the point where it ran out of input.
  const std::string rejoined = Rejoined(words);
  std::string more_input = input;
  // A last line without a line end is whole; one ending in CR would lose it.
  if (more_input.empty() || Ends_with(more_input, "\n")) more_input.append("7\n");
  const Outcome second = Run(rejoined, more_input);
  if (Ends_with(first.output, no_input_line)) {
    const std::string_view before = std::string_view(first.output).substr(0, first.output.size() - no_input_line.size());
    if (std::string_view(second.output).substr(0, before.size()) != before)
      Broken("more input changes what was written before the input ran out", rejoined, second.output);
  } else if (second.status != first.status || second.output != first.output) {
    Broken("other white space or unread input changes the run", rejoined, second.output);
  }
  return 0;
}
