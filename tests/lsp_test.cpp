// glorp --lsp end to end: a small client writes framed messages on the
// server's standard input and reads every framed answer it writes, each
// compared byte for byte, and the exit status.
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "child_process.h"
#include "run_glorp.h"

namespace {

using namespace std::chrono_literals;

// The length counts bytes, as body.size() does, so a two-byte body `{}` becomes "Content-Length:
// 2", a blank line and `{}`, while an emoji in a body adds four to the count. The body is not
// looked at, so a case can frame broken JSON or bytes that are no UTF-8 with a correct length.
std::string Frame(std::string_view body) {
  return "Content-Length: " + std::to_string(body.size()) + "\r\n\r\n" + std::string(body);
}

// The bodies of the frames the server wrote; a failure when the output is
// not made of whole frames.
std::vector<std::string> Bodies(std::string_view output) {
  std::vector<std::string> bodies;
  // Each pass takes one frame off the front of the view, so the loop ends once the output is used
  // up. Output that does not begin with a frame breaks out with the bodies found so far, since
  // nothing tells where the next frame would start.
  while (!output.empty()) {
    const std::string_view header = "Content-Length: ";
    const size_t end = output.find("\r\n\r\n");
    if (!output.starts_with(header) || end == std::string_view::npos) {
      ADD_FAILURE() << "not a frame: " << output;
      break;
    }
    // The check above has to come first: it makes sure that `end` lies at or past the header's 16
    // characters, so the subtraction cannot wrap. For "Content-Length: 2\r\n\r\n{}" `end` is 17,
    // the digits are the one character at 16, the body starts at 21 and the whole frame is 23
    // bytes.
    const size_t length = std::stoul(std::string(output.substr(header.size(), end - header.size())));
    bodies.emplace_back(output.substr(end + 4, length));
    // substr stops at the end of the output, so a body shorter than its header promised shows up
    // as a smaller size here. The failure is recorded and the short body stays in the list, so the
    // caller still sees it.
    if (bodies.back().size() != length) ADD_FAILURE() << "a frame cut short: " << output;
    // remove_prefix past the end of a view is undefined, so the step is held to what is left.
    // After a frame cut short this empties the view and ends the loop.
    output.remove_prefix(std::min(output.size(), end + 4 + length));
  }
  return bodies;
}

// `params` is pasted in as raw JSON and `method` goes in without escaping. The id is an int here,
// so cases about other ids (1e400, -2.50, a string, an object) write their body out by hand and
// pass it to Frame.
std::string Request(int id, std::string_view method, std::string_view params = "{}") {
  return Frame("{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"method\":\"" + std::string(method) +
               "\",\"params\":" + std::string(params) + "}");
}
// Without an id the message is a JSON-RPC notification, which gets no response. A case that sends
// one lists an answer for it only where the server is expected to publish diagnostics because of
// it.
std::string Notification(std::string_view method, std::string_view params = "{}") {
  return Frame("{\"jsonrpc\":\"2.0\",\"method\":\"" + std::string(method) + "\",\"params\":" + std::string(params) + "}");
}

// This carries id 0, which Initialized repeats in the expected answer and `initialize_twice` in
// its error. It names no position encoding, so the cases that send it expect "utf-16" and count
// columns in UTF-16 units.
const std::string initialize = Request(0, "initialize", R"({"capabilities":{}})");
// The client lists utf-16 first and utf-8 second, and the case using this expects utf-8 to be
// chosen all the same. Columns are then bytes: in "日本 😀 Owo x" the word `Owo` starts at 6 + 1 + 4
// + 1 = 12, where UTF-16 gives 2 + 1 + 2 + 1 = 6.
const std::string initialize_utf8 =
    Request(0, "initialize", R"({"capabilities":{"general":{"positionEncodings":["utf-16","utf-8"]}}})");
// Only the completion case sends this. The `insertText` entries with `${1:name}` placeholders that
// it expects are in snippet syntax, which a client has to declare support for.
const std::string initialize_snippets =
    Request(0, "initialize", R"({"capabilities":{"textDocument":{"completion":{"completionItem":{"snippetSupport":true}}}}})");
// The id 99 is the one `shut_down` answers. Ending a case with this pair gives an expected status
// of 0, and the answer to the shutdown also shows that the server was still reading after whatever
// the case sent before.
const std::string shutdown_and_exit = Request(99, "shutdown", "null") + Notification("exit", "null");

// The version of the project, as --version shows it.
std::string Project_version() {
  // The expected version is read from the build file, so the byte for byte comparison of the
  // initialize answer keeps up when the project's version changes.
  const std::string cmake = Read_file(std::string(GLORP_SOURCE_DIR) + "/CMakeLists.txt");
  std::smatch match;
  // EXPECT is used because the ASSERT macros return without a value and so do not compile in a
  // function that returns a string. `match` points into `cmake`, which therefore has to be a named
  // string that outlives the search; the return value is a copy of the captured digits and dots.
  EXPECT_TRUE(std::regex_search(cmake, match, std::regex(R"(project\(glorp VERSION ([0-9.]+))")));
  return match[1];
}

// The whole text is compared, so the order of the members counts as much as their values.
// `"change":2` announces incremental changes, which the didChange cases rely on, and the place of
// each name in `tokenTypes` is the number the semantic tokens case expects: keyword is 0, comment
// is 5. A capability added to the server has to be added here at the same place.
std::string Initialized(std::string_view encoding) {
  return R"({"jsonrpc":"2.0","id":0,"result":{"capabilities":{"positionEncoding":")" + std::string(encoding) +
         R"(","textDocumentSync":{"openClose":true,"change":2},"hoverProvider":true,"definitionProvider":true,)"
         R"("referencesProvider":true,"documentSymbolProvider":true,"completionProvider":{"triggerCharacters":["_"]},)"
         R"("semanticTokensProvider":{"legend":{"tokenTypes":["keyword","variable","string","number","operator",)"
         R"("comment"],"tokenModifiers":[]},"full":true},"codeActionProvider":{"codeActionKinds":["quickfix"]}},)"
         R"("serverInfo":{"name":"glorp","version":")" + Project_version() + R"("}}})";
}
// This is built during static initialisation, after the constants above it in this file, and calls
// Project_version, so CMakeLists.txt is read before the tests run.
const std::string initialized = Initialized("utf-16");
const std::string shut_down = R"({"jsonrpc":"2.0","id":99,"result":null})";

// The document every case opens: file:///s.glorp, version 1.
std::string Open(std::string_view text) {
  std::string escaped;
  // The text becomes the inside of a JSON string: a line feed turns into the two characters `\n`,
  // and quotes and backslashes get a backslash before them. Every other byte goes through as it
  // is, which suits UTF-8 and 0x7f; another control character would need its own escape here,
  // since JSON does not allow it bare in a string.
  for (const char c : text) {
    if (c == '\n') escaped += "\\n";
    else if (c == '\r') escaped += "\\r";
    else if (c == '\t') escaped += "\\t";
    else if (c == '"' || c == '\\') escaped += std::string("\\") + c;
    else escaped += c;
  }
  return Notification("textDocument/didOpen",
                      R"({"textDocument":{"uri":"file:///s.glorp","languageId":"glorp","version":1,"text":")" + escaped +
                          "\"}}");
}
// This is a member without braces, so that a case can add others after it, such as a `range` or a
// `context`, and close the object itself.
const std::string doc = R"("textDocument":{"uri":"file:///s.glorp"})";
std::string At(int line, int character) {
  return "{" + doc + ",\"position\":{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(character) + "}}";
}
// `diagnostics` is the inside of the array, with the commas between entries written by the caller.
// The version is the one of the didOpen or didChange that led to the message. The message expected
// after didClose has no version, so that case spells it out.
std::string Published(int version, std::string_view diagnostics) {
  return R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///s.glorp","version":)" +
         std::to_string(version) + ",\"diagnostics\":[" + std::string(diagnostics) + "]}}";
}
// The range stays on one line and `to` is the column after the last one. In "\t😀 😀 Owo" the tab
// takes column 0, the emoji 1 to 3 and 4 to 6 at two UTF-16 units each, so `Owo` is Range(1, 7,
// 10).
std::string Range(int line, int from, int to) {
  return "{\"start\":{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(from) +
         "},\"end\":{\"line\":" + std::to_string(line) + ",\"character\":" + std::to_string(to) + "}}";
}
// The message quotes `Owo` itself, so this fits that spelling alone. Severity 2 is a warning in
// the protocol; a diagnostic saying that the run ends has severity 1, an error.
std::string Owo_case(int line, int from, int to) {
  return "{\"range\":" + Range(line, from, to) +
         R"(,"severity":2,"code":"keyword-case","source":"glorp","message":"`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?"})";
}
// This gives the body without its header, because it is compared with what Bodies returns.
// `result` is raw JSON, so a plain `null` can be passed.
std::string Answer(int id, std::string_view result) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + std::to_string(id) + ",\"result\":" + std::string(result) + "}";
}
// The id is text, unlike in Answer, for two reasons: an error about a message whose id could not
// be read has the id `null`, and an id such as 1e400 has to be expected digit for digit as it was
// sent.
std::string Error(std::string_view id, int code, std::string_view message) {
  return "{\"jsonrpc\":\"2.0\",\"id\":" + std::string(id) + ",\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":\"" + std::string(message) + "\"}}";
}
// `value` goes between JSON quotes without escaping, so a line break in the hover text is written
// `\\n` by the caller, which leaves the two characters `\n` in the JSON.
std::string Hover(int id, std::string_view value, std::string_view range) {
  return Answer(id, "{\"contents\":{\"kind\":\"markdown\",\"value\":\"" + std::string(value) + "\"},\"range\":" +
                        std::string(range) + "}");
}
std::string Location(std::string_view range) { return "{\"uri\":\"file:///s.glorp\",\"range\":" + std::string(range) + "}"; }

// This lets the semantic tokens case group its numbers by word. Each word takes five: lines down
// from the word before, columns from it (or from the line's start on a new line), length, type and
// modifiers. After `_yan_` as 0,0,5,0,0 the `n` at column 6 is 0,6,1,1,0, and `owo` on the next
// line is 1,0,3,0,0. It suits text without strings, as it would take the spaces out of those too.
std::string Without_spaces(std::string text) {
  std::erase(text, ' ');
  return text;
}

struct Lsp_case {
  std::string name;
  std::vector<std::string> sent;     // frames, or any bytes
  std::vector<std::string> answers;  // the bodies of the frames written back
  // The cases expect 0 where a shutdown request came before the exit or the end of input, and 1
  // where none did.
  int status = 0;
};

// GoogleTest finds this overload by the argument's type and uses it to show the parameter of a
// failed case. Without it the struct would be printed as raw bytes.
void PrintTo(const Lsp_case& c, std::ostream* os) { *os << c.name; }

// The fixture holds nothing: each case starts a server process of its own, so documents and the
// initialized state do not carry over from one case to the next.
class Exchange : public testing::TestWithParam<Lsp_case> {};

TEST_P(Exchange, Answers) {
  const Lsp_case& c = GetParam();
  std::string input;
  // The parts are joined without anything between them, so the server has only the headers to tell
  // where one message ends. A part may also be a bare header or an unfinished body.
  for (const std::string& part : c.sent) input += part;
  const Glorp_run run = Spawn_glorp({.input = input, .time_limit = 20s, .arguments = {"--lsp"}});
  // The checks below need a finished run, so the test stops here if the server is not done within
  // the time limit.
  ASSERT_TRUE(run.ended);
  const std::vector<std::string> bodies = Bodies(run.output);
  // This has to be an ASSERT, as the loop below uses one index for both lists. On a mismatch the
  // raw output is shown, which tells which answer is missing or extra.
  ASSERT_EQ(bodies.size(), c.answers.size()) << run.output;
  for (size_t i = 0; i < bodies.size(); ++i) EXPECT_EQ(bodies[i], c.answers[i]) << "answer " << i;
  EXPECT_EQ(run.status, c.status);
  // Bad input is reported to the client as an error answer or passed over, so standard error is
  // expected to stay empty in every case, including those that end with status 1.
  EXPECT_EQ(run.errors, "");
}

const std::string unknown_frame = Request(5, "textDocument/frobnicate");

// In `request_before_initialize` the early hover gets an error, while the early didOpen gets
// nothing: its text `Owo` would give a warning if it were taken, and no diagnostics are expected.
// A second initialize and a request after shutdown are refused too, but the server goes on
// reading, and the exit status still follows from the shutdown. In `string_ids_come_back` the
// request with the odd id is itself the shutdown, hence the 0.
INSTANTIATE_TEST_SUITE_P(
    Life, Exchange,
    testing::Values(
        Lsp_case{"shutdown_then_exit", {initialize, Notification("initialized"), shutdown_and_exit}, {initialized, shut_down}, 0},
        Lsp_case{"exit_without_shutdown", {initialize, Notification("exit")}, {initialized}, 1},
        Lsp_case{"closed_input_ends_the_server", {initialize}, {initialized}, 1},
        Lsp_case{"closed_input_after_shutdown", {initialize, Request(99, "shutdown")}, {initialized, shut_down}, 0},
        Lsp_case{"request_before_initialize",
                 {Request(1, "textDocument/hover", At(0, 0)), Open("Owo"), initialize, shutdown_and_exit},
                 {Error("1", -32002, "the server is not initialized"), initialized, shut_down}, 0},
        Lsp_case{"initialize_twice",
                 {initialize, initialize, shutdown_and_exit},
                 {initialized, Error("0", -32600, "the server is initialized already"), shut_down}, 0},
        Lsp_case{"request_after_shutdown",
                 {initialize, Request(99, "shutdown"), Request(3, "textDocument/hover", At(0, 0)), Notification("exit")},
                 {initialized, shut_down, Error("3", -32600, "the server is shut down")}, 0},
        // A number comes back as the client wrote it: one past what a
        // double holds exactly, or past its range, would otherwise come
        // back changed or as no JSON.
        Lsp_case{"number_ids_come_back_as_written",
                 {initialize, Frame(R"({"jsonrpc":"2.0","id":12345678901234567891,"method":"x"})"),
                  Frame(R"({"jsonrpc":"2.0","id":1e400,"method":"x"})"), Frame(R"({"jsonrpc":"2.0","id":-2.50,"method":"x"})"),
                  shutdown_and_exit},
                 {initialized, Error("12345678901234567891", -32601, "unknown method x"), Error("1e400", -32601, "unknown method x"),
                  Error("-2.50", -32601, "unknown method x"), shut_down},
                 0},
        Lsp_case{"string_ids_come_back",
                 {initialize, Frame(R"({"jsonrpc":"2.0","id":"a\"b","method":"shutdown"})"), Notification("exit")},
                 {initialized, R"({"jsonrpc":"2.0","id":"a\"b","result":null})"}, 0}),
    Name_of());

// Most cases end with shutdown_and_exit, whose answer shows that the server found the next message
// after the bad one. The 37 in the mixed-case header is the byte count of the body under it and
// has to change with that body. The huge Content-Length of 9000000000000000000 still fits a signed
// 64-bit number, so the size is what gets refused and not the digits; the input ends there without
// a shutdown, hence status 1. A body cut short gets no answer at all.
INSTANTIATE_TEST_SUITE_P(
    Bad_input, Exchange,
    testing::Values(
        Lsp_case{"body_that_is_no_json",
                 {initialize, Frame("{\"jsonrpc\":\"2.0\",\"id\":1,"), Frame("[1,]"), Frame("\xff"), shutdown_and_exit},
                 {initialized, Error("null", -32700, "the message is no JSON"), Error("null", -32700, "the message is no JSON"),
                  Error("null", -32700, "the message is no JSON"), shut_down},
                 0},
        Lsp_case{"json_nested_past_the_depth_limit",
                 {initialize, Frame(std::string(100000, '[') + std::string(100000, ']')), shutdown_and_exit},
                 {initialized, Error("null", -32700, "the message is no JSON"), shut_down}, 0},
        Lsp_case{"message_without_method",
                 {initialize, Frame(R"({"jsonrpc":"2.0","id":4})"), Frame("7"), shutdown_and_exit},
                 {initialized, Error("4", -32600, "a message needs a method"), Error("null", -32600, "a message needs a method"),
                  shut_down},
                 0},
        Lsp_case{"id_that_is_no_string_or_number",
                 {initialize, Frame(R"({"jsonrpc":"2.0","id":{"a":1},"method":"shutdown"})"),
                  Frame(R"({"jsonrpc":"2.0","id":[2],"method":"x"})"), Frame(R"({"jsonrpc":"2.0","id":true,"method":"x"})"),
                  shutdown_and_exit},
                 {initialized, Error("null", -32600, "a request's id is a string or a number"),
                  Error("null", -32600, "a request's id is a string or a number"),
                  Error("null", -32600, "a request's id is a string or a number"), shut_down},
                 0},
        Lsp_case{"unknown_method",
                 {initialize, unknown_frame, Notification("$/unknownNotification"), shutdown_and_exit},
                 {initialized, Error("5", -32601, "unknown method textDocument/frobnicate"), shut_down}, 0},
        Lsp_case{"header_without_content_length",
                 {initialize, "Content-Type: x\r\n\r\n", "Content-Length: 12x\r\n\r\n", shutdown_and_exit},
                 {initialized, Error("null", -32700, "a header without a Content-Length"),
                  Error("null", -32700, "a header without a Content-Length"), shut_down},
                 0},
        Lsp_case{"header_names_in_any_case_and_other_headers",
                 {initialize,
                  "content-length: 37\r\nContent-Type: application/vscode-jsonrpc; charset=utf-8\r\n\r\n"
                  R"({"jsonrpc":"2.0","id":7,"method":"x"})",
                  shutdown_and_exit},
                 {initialized, Error("7", -32601, "unknown method x"), shut_down}, 0},
        Lsp_case{"header_line_past_its_limit",
                 {initialize, "X-Long: " + std::string(100000, 'x') + "\r\n\r\n", shutdown_and_exit},
                 {initialized, Error("null", -32700, "a header without a Content-Length"), shut_down}, 0},
        Lsp_case{"content_length_past_the_memory_budget",
                 {initialize, "Content-Length: 9000000000000000000\r\n\r\n{}"},
                 {initialized, Error("null", -32600, "the message is larger than memory allows")}, 1},
        Lsp_case{"body_cut_short_by_the_end_of_input",
                 {initialize, "Content-Length: 100\r\n\r\n{\"jsonrpc\":"}, {initialized}, 1},
        Lsp_case{"change_to_a_document_never_opened",
                 {initialize,
                  Notification("textDocument/didChange",
                               R"({"textDocument":{"uri":"file:///x","version":2},"contentChanges":[{"text":"owo"}]})"),
                  Request(1, "textDocument/hover", At(0, 0)), shutdown_and_exit},
                 {initialized, Answer(1, "null"), shut_down}, 0},
        Lsp_case{"request_without_params",
                 {initialize, Frame(R"({"jsonrpc":"2.0","id":2,"method":"textDocument/hover"})"), shutdown_and_exit},
                 {initialized, Error("2", -32602, "the request needs its params"), shut_down}, 0}),
    Name_of());

// This is for a document whose first line is `owo x`, with `x` at columns 4 to 5. The case of
// incremental changes expects it twice, for version 1 and again for version 3, when a full change
// brings the same text back.
const std::string no_variable =
    R"({"range":)" + Range(0, 4, 5) +
    R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in owo\": `x` is neither a variable nor a parenthesised word"})";

INSTANTIATE_TEST_SUITE_P(
    Documents, Exchange,
    testing::Values(
        Lsp_case{"diagnostics_in_utf16_columns_after_wide_characters_and_emoji",
                 {initialize, Open("日本 😀 Owo x\n\t😀 😀 Owo"), Request(1, "textDocument/hover", At(0, 7)),
                  Request(2, "textDocument/hover", At(1, 5)), shutdown_and_exit},
                 {initialized, Published(1, Owo_case(0, 6, 9) + "," + Owo_case(1, 7, 10)),
                  Hover(1, "`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?",
                        Range(0, 6, 9)),
                  // Column 5 is between the halves of the second emoji: the emoji's word.
                  Hover(2, "`😀` starts no statement, so the run passes over it: only a keyword or an operator starts a statement",
                        Range(1, 4, 6)),
                  shut_down},
                 0},
        Lsp_case{"diagnostics_in_utf8_columns_when_the_client_offers_them",
                 {initialize_utf8, Open("日本 😀 Owo x"), Request(1, "textDocument/hover", At(0, 13)), shutdown_and_exit},
                 {Initialized("utf-8"), Published(1, Owo_case(0, 12, 15)),
                  Hover(1, "`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?",
                        Range(0, 12, 15)),
                  shut_down},
                 0},
        Lsp_case{"lines_end_at_crlf_and_cr",
                 {initialize, Open("owo (a)\r\r\nOwo"), shutdown_and_exit},
                 {initialized, Published(1, Owo_case(2, 0, 3)), shut_down}, 0},
        Lsp_case{"incremental_and_full_changes",
                 {initialize, Open("owo x\n"),
                  Notification("textDocument/didChange",
                               R"({"textDocument":{"uri":"file:///s.glorp","version":2},"contentChanges":[)"
                               R"j({"range":{"start":{"line":0,"character":4},"end":{"line":0,"character":5}},"text":"(hi)"},)j"
                               R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},"text":"Owo"}]})"),
                  Request(1, "textDocument/hover", At(1, 1)),
                  Notification("textDocument/didChange",
                               R"({"textDocument":{"uri":"file:///s.glorp","version":3},"contentChanges":[{"text":"owo x"}]})"),
                  Notification("textDocument/didClose", "{" + doc + "}"), Request(2, "textDocument/hover", At(0, 0)),
                  shutdown_and_exit},
                 {initialized, Published(1, no_variable), Published(2, Owo_case(1, 0, 3)),
                  Hover(1, "`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?",
                        Range(1, 0, 3)),
                  Published(3, no_variable),
                  R"({"jsonrpc":"2.0","method":"textDocument/publishDiagnostics","params":{"uri":"file:///s.glorp","diagnostics":[]}})",
                  Answer(2, "null"), shut_down},
                 0},
        // Changes in one message, each at places the ones before it
        // made: a "\n" after a "\r" joins them into one line end, a line
        // end replaced by a space joins two lines, a "\r\n" put inside a
        // line splits it.
        Lsp_case{"changes_that_join_and_split_line_ends",
                 {initialize, Open("Owo\rowo (a)\rOwo"),
                  Notification("textDocument/didChange",
                               R"({"textDocument":{"uri":"file:///s.glorp","version":2},"contentChanges":[)"
                               R"({"range":{"start":{"line":1,"character":0},"end":{"line":1,"character":0}},"text":"\n"},)"
                               R"({"range":{"start":{"line":2,"character":0},"end":{"line":2,"character":3}},"text":"x Owo"},)"
                               R"({"range":{"start":{"line":0,"character":3},"end":{"line":1,"character":0}},"text":" "},)"
                               R"({"range":{"start":{"line":1,"character":2},"end":{"line":1,"character":2}},"text":"\r\n"}]})"),
                  Request(1, "textDocument/hover", At(2, 1)), Request(2, "textDocument/hover", At(0, 5)), shutdown_and_exit},
                 {initialized, Published(1, Owo_case(0, 0, 3) + "," + Owo_case(2, 0, 3)),
                  // Now "Owo owo (a)\rx \r\nOwo".
                  Published(2, Owo_case(0, 0, 3) + "," + Owo_case(2, 0, 3)),
                  Hover(1, "`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?",
                        Range(2, 0, 3)),
                  Hover(2, "`owo X` writes a line: the text inside X when X is parenthesised, else the variable X's value",
                        Range(0, 4, 7)),
                  shut_down},
                 0},
        Lsp_case{"text_that_is_no_utf8",
                 {initialize, Frame(R"({"jsonrpc":"2.0","method":"textDocument/didOpen","params":{"textDocument":{"uri":"file:///s.glorp","version":1,"text":"owo )"
                        "\xff"
                        R"("}}})"),
                  shutdown_and_exit},
                 {initialized,
                  Published(1, R"({"range":)" + Range(0, 0, 0) +
                                   R"(,"severity":1,"code":"not-checked","source":"glorp","message":"the text is not UTF-8"})"),
                  shut_down},
                 0}),
    Name_of());

// A name with a control in it, shown escaped.
const std::string spelt_not_variable =
    "{\"range\":" + Range(1, 4, 7) +
    R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in owo\": `a\\x7fy` is neither a variable nor a parenthesised word; did you mean `a\\x7fz`?"})";
// The `m` of "m + 1" stands at columns 0 to 1 of the second line. The same constant is expected in
// the published message and again inside the code action, so the two have to agree in every byte,
// even though the request sends an empty list of diagnostics.
const std::string m_not_variable =
    R"({"range":)" + Range(1, 0, 1) +
    R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in +: m is not a variable\": `m` is not a variable, so `+` has nowhere to store its result; did you mean `n`?"})";

INSTANTIATE_TEST_SUITE_P(
    Answers, Exchange,
    testing::Values(
        Lsp_case{"hover_on_a_variable_a_keyword_an_operator_and_passed_over_words",
                 {initialize, Open("_yan_ n = 5\nowo n Owo 7 n\n_yan_ m = 1 m + n"), Request(1, "textDocument/hover", At(1, 4)),
                  Request(2, "textDocument/hover", At(1, 1)), Request(3, "textDocument/hover", At(1, 7)),
                  Request(4, "textDocument/hover", At(1, 10)), Request(5, "textDocument/hover", At(1, 12)),
                  Request(6, "textDocument/hover", At(2, 14)), Request(7, "textDocument/hover", At(2, 12)),
                  Request(8, "textDocument/hover", At(1, 5)), shutdown_and_exit},
                 {initialized, Published(1, Owo_case(1, 6, 9)),
                  Hover(1, "`n`: an `int` variable, declared on line 1\\n\\nvalue: `5`", Range(1, 4, 5)),
                  Hover(2, "`owo X` writes a line: the text inside X when X is parenthesised, else the variable X's value",
                        Range(1, 0, 3)),
                  Hover(3, "`Owo` is not the keyword `owo` (case counts), so it is passed over; did you mean `owo`?",
                        Range(1, 6, 9)),
                  Hover(4, "`7` is a number standing alone, so the run passes over it: only a keyword or an operator starts a statement",
                        Range(1, 10, 11)),
                  Hover(5, "`n` is a variable's name standing alone, so the run passes over it: only a keyword or an operator starts a statement",
                        Range(1, 12, 13)),
                  Hover(6, "`A + B` stores in the variable A the sum, or the text followed by B (or by B spaces)", Range(2, 14, 15)),
                  // m is stored into: its value is not known.
                  Hover(7, "`m`: an `int` variable, declared on line 3", Range(2, 12, 13)),
                  // The end of a word is still the word.
                  Hover(8, "`n`: an `int` variable, declared on line 1\\n\\nvalue: `5`", Range(1, 4, 5)), shut_down},
                 0},
        Lsp_case{"definition_and_references",
                 {initialize, Open("_yan_ n = 5\nn + 1 owo n\n_shyan_ n = a"), Request(1, "textDocument/definition", At(1, 10)),
                  Request(2, "textDocument/references", "{" + doc + R"(,"position":{"line":1,"character":0},"context":{"includeDeclaration":true}})"),
                  Request(3, "textDocument/references", "{" + doc + R"(,"position":{"line":1,"character":0},"context":{"includeDeclaration":false}})"),
                  Request(4, "textDocument/definition", At(1, 4)), shutdown_and_exit},
                 {initialized, Published(1, ""), Answer(1, Location(Range(0, 6, 7))),
                  Answer(2, "[" + Location(Range(0, 6, 7)) + "," + Location(Range(1, 0, 1)) + "," + Location(Range(1, 10, 11)) +
                                "," + Location(Range(2, 8, 9)) + "]"),
                  Answer(3, "[" + Location(Range(1, 0, 1)) + "," + Location(Range(1, 10, 11)) + "]"), Answer(4, "null"),
                  shut_down},
                 0},
        Lsp_case{"document_symbols_are_the_declarations",
                 {initialize, Open("_yan_ n = 5\n_shyan_ s = (hi) owo s _cheh_ x 5"),
                  Request(1, "textDocument/documentSymbol", "{" + doc + "}"), shutdown_and_exit},
                 {initialized,
                  Published(1, R"({"range":)" + Range(1, 23, 29) +
                                   R"(,"severity":2,"code":"no-declaration","source":"glorp","message":"`_cheh_` declares nothing: the word two places on is `5`, not `=`, so its words are passed over"})"),
                  Answer(1, R"([{"name":"n","detail":"int","kind":13,"range":)" + Range(0, 0, 11) + R"(,"selectionRange":)" +
                                Range(0, 6, 7) + R"(},{"name":"s","detail":"str","kind":13,"range":)" + Range(1, 0, 16) +
                                R"(,"selectionRange":)" + Range(1, 8, 9) + "}]"),
                  shut_down},
                 0},
        Lsp_case{"completion_of_keywords_snippets_and_names_declared_before",
                 {initialize_snippets, Open("_yan_ n = 5\n\n_shyan_ s = a\n"), Request(1, "textDocument/completion", At(1, 0)),
                  shutdown_and_exit},
                 {initialized, Published(1, ""),
                  Answer(1, R"({"isIncomplete":false,"items":[{"label":"_yan_","kind":14,"detail":"keyword"},)"
                            R"({"label":"_shyan_","kind":14,"detail":"keyword"},{"label":"_cheh_","kind":14,"detail":"keyword"},)"
                            R"({"label":"owo","kind":14,"detail":"keyword"},{"label":"uwu","kind":14,"detail":"keyword"},)"
                            R"({"label":"_Glorp_","kind":14,"detail":"keyword"},{"label":"_Qo_","kind":14,"detail":"keyword"},)"
                            R"({"label":"_wow_","kind":14,"detail":"keyword"},)"
                            R"({"label":"_yan_ name = value","kind":15,"detail":"declares an int variable","insertText":"_yan_ ${1:name} = ${2:0}","insertTextFormat":2},)"
                            R"({"label":"_shyan_ name = value","kind":15,"detail":"declares a str variable","insertText":"_shyan_ ${1:name} = ${2:text}","insertTextFormat":2},)"
                            R"({"label":"_cheh_ name = value","kind":15,"detail":"declares an arr variable","insertText":"_cheh_ ${1:name} = ${2:value}","insertTextFormat":2},)"
                            R"({"label":"n","kind":6,"detail":"int"}]})"),
                  shut_down},
                 0},
        Lsp_case{"semantic_tokens_of_every_kind_of_word",
                 {initialize, Open("_yan_ n = 5\nowo (hi) n + x Owo\n😀 uwu n (N:)"),
                  Request(1, "textDocument/semanticTokens/full", "{" + doc + "}"), shutdown_and_exit},
                 {initialized, Published(1, Owo_case(1, 15, 18)),
                  // keyword 0, variable 1, string 2, number 3, operator 4, passed over 5
                  Answer(1, Without_spaces("{\"data\":[0,0,5,0,0, 0,6,1,1,0, 0,2,1,4,0, 0,2,1,3,0,"
                                           " 1,0,3,0,0, 0,4,4,2,0, 0,5,1,1,0, 0,2,1,4,0, 0,2,1,2,0, 0,2,3,5,0,"
                                           " 1,0,2,5,0, 0,3,3,0,0, 0,4,1,1,0, 0,2,4,2,0]}")),
                  shut_down},
                 0},
        // The word at fault is the one the error says, not a word that
        // happens to spell the same: here the second `_wow_`, which never
        // runs, is no operand of the first.
        Lsp_case{"error_at_its_own_word",
                 {initialize, Open("_wow_ _wow_"), shutdown_and_exit},
                 {initialized,
                  Published(1, R"({"range":)" + Range(0, 0, 5) +
                                   R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in _wow_: go read docs u clown\": `_wow_` always ends the run"},{"range":)" +
                                   Range(0, 6, 11) +
                                   R"(,"severity":2,"code":"never-runs","source":"glorp","message":"this word never runs, as the run ends before; intended if it is only a note"})"),
                  shut_down},
                 0},
        // A certain error is underlined at the word it names: here the
        // left word of the operator, which the quick fix renames.
        Lsp_case{"errors_at_the_word_at_fault",
                 {initialize, Open("_yan_ n = 1\nm + 1"),
                  Request(1, "textDocument/codeAction",
                          "{" + doc + R"(,"range":)" + Range(1, 0, 0) + R"(,"context":{"diagnostics":[]}})"),
                  shutdown_and_exit},
                 {initialized, Published(1, m_not_variable),
                  Answer(1, R"([{"title":"change `m` to `n`","kind":"quickfix","isPreferred":true,"diagnostics":[)" +
                                m_not_variable + R"(],"edit":{"changes":{"file:///s.glorp":[{"range":)" + Range(1, 0, 1) +
                                R"(,"newText":"n"}]}}}])"),
                  shut_down},
                 0},
        Lsp_case{"quick_fixes_for_near_misses",
                 {initialize, Open("_yan_ count = 0\nOwo count\nowo cuont\n"),
                  Request(1, "textDocument/codeAction",
                          "{" + doc + R"(,"range":)" + Range(2, 0, 9) + R"(,"context":{"diagnostics":[]}})"),
                  shutdown_and_exit},
                 {initialized,
                  Published(1, Owo_case(1, 0, 3) + R"(,{"range":)" + Range(2, 4, 9) +
                                   R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in owo\": `cuont` is neither a variable nor a parenthesised word; did you mean `count`?"})"),
                  Answer(1, R"([{"title":"change `cuont` to `count`","kind":"quickfix","isPreferred":true,"diagnostics":[{"range":)" +
                                Range(2, 4, 9) +
                                R"(,"severity":1,"code":"run-ends","source":"glorp","message":"the run ends here with \"Error in owo\": `cuont` is neither a variable nor a parenthesised word; did you mean `count`?"}],"edit":{"changes":{"file:///s.glorp":[{"range":)" +
                                Range(2, 4, 9) + R"(,"newText":"count"}]}}}])"),
                  shut_down},
                 0},
        // The word a quick fix writes is the name as the script spells it,
        // not as a message shows it (here with a control in it).
        Lsp_case{"quick_fix_writes_the_name_as_spelt",
                 {initialize, Open("_yan_ a\x7fz = 0\nowo a\x7fy\n"),
                  Request(1, "textDocument/codeAction",
                          "{" + doc + R"(,"range":)" + Range(1, 4, 7) + R"(,"context":{"diagnostics":[]}})"),
                  shutdown_and_exit},
                 {initialized, Published(1, spelt_not_variable),
                  Answer(1, R"([{"title":"change `a\\x7fy` to `a\\x7fz`","kind":"quickfix","isPreferred":true,"diagnostics":[)" +
                                spelt_not_variable + R"(],"edit":{"changes":{"file:///s.glorp":[{"range":)" + Range(1, 4, 7) +
                                R"(,"newText":"a\u007fz"}]}}}])"),
                  shut_down},
                 0}),
    Name_of());

// Standard input and output that do not block, and a client that reads
// slowly: the server waits for its messages and for room for its answers
// (semantic tokens and diagnostics far past a pipe's room), and every
// answer comes whole.
TEST(Lsp_streams, Nonblocking_input_and_output_lose_nothing) {
  // The text is 3000 lines of 6 bytes, which Open makes 7 each by escaping the line feed, so the
  // didOpen alone is over 21000 bytes and the loop below needs more than twenty pieces for it.
  const std::string input = initialize + Open(Repeat("Owo x\n", 3000)) +
                            Request(1, "textDocument/semanticTokens/full", "{" + doc + "}") + shutdown_and_exit;
  // This run takes the same input in one go and serves as the reference. Its four bodies are the
  // initialize answer, the diagnostics, the tokens and the shutdown answer; checking the count
  // first keeps a broken reference from being compared with an equally broken second run.
  const Glorp_run whole = Spawn_glorp({.input = input, .time_limit = 20s, .arguments = {"--lsp"}});
  ASSERT_EQ(Bodies(whole.output).size(), 4u);
  Child child = Start_child({.argv = {GLORP_BINARY, "--lsp"}, .input = Stream_pipe(true), .output = Stream_pipe(true),
                             .time_limit = 60s});
  // The messages come in pieces, with pauses between them.
  for (size_t at = 0; at < input.size(); at += 1000) {
    // The cuts fall every 1000 bytes whatever the frames are, so bodies, and possibly headers,
    // reach the server in parts. The last piece is shorter, as substr stops at the end of the
    // input.
    Type(child, std::string_view(input).substr(at, 1000));
    Read_some(child, 1, 4096);
  }
  while (Read_some(child, 100, 4096)) std::this_thread::sleep_for(std::chrono::microseconds(200));
  // What is left of the output is read before this, and the child's errors and status are looked
  // at after it.
  Finish(child);
  EXPECT_EQ(child.output.size(), whole.output.size());
  // The comparison is done inside EXPECT_TRUE so that a mismatch does not print both outputs,
  // which are very long. The sizes are compared on their own above, as they tell at once whether
  // bytes were lost.
  EXPECT_TRUE(child.output == whole.output);
  EXPECT_EQ(child.errors, "");
  EXPECT_EQ(child.status, 0);
}

// Answers that cannot be written end the server, and it says why: an
// editor shows the server's standard error in its log.
TEST(Lsp_streams, Output_that_fails_is_said_on_standard_error) {
  // /dev/full is a Linux device that can be opened but fails each write with "no space left", so
  // the server starts normally and meets the error when it writes an answer.
  Child child = Start_child({.argv = {GLORP_BINARY, "--lsp"}, .output = Stream_file("/dev/full")});
  Type(child, initialize + Open("owo (a)"));
  Finish(child);
  EXPECT_EQ(child.errors, "glorp: cannot write standard output\n");
  EXPECT_EQ(child.status, 1);
}

// A body the budget cannot hold is refused before anything is allocated
// for it, and the server goes on: under a data limit of 256 MiB, a
// message of 400 MB is refused, and the next one is answered.
TEST(Lsp_memory, Content_length_past_the_budget_is_refused_and_passed_over) {
#if defined(__SANITIZE_ADDRESS__)
  // GTEST_SKIP returns from the test, so under AddressSanitizer the code below is compiled but not
  // run.
  GTEST_SKIP() << "AddressSanitizer needs more memory than the limit here";
#endif
  // The header is written apart from the body so that the declared length stands out; the two
  // numbers have to stay equal, or the bytes after the body would no longer line up with the next
  // frame.
  const std::string big_header = "Content-Length: 400000000\r\n\r\n";
  const std::string body(400000000, ' ');
  const std::string input = initialize + big_header + body + shutdown_and_exit;
  // The limit is given in KiB: 262144 * 1024 is 268435456 bytes, less than the 400000000 of the
  // body, so the server could not hold the message even if it tried. The time limit is longer than
  // in the other cases because all of the body still has to go through the pipe.
  const Glorp_run run = Spawn_glorp({.input = input, .time_limit = 60s, .arguments = {"--lsp"}, .data_kib = 262144});
  ASSERT_TRUE(run.ended);
  const std::vector<std::string> bodies = Bodies(run.output);
  // Three bodies mean that the refused message was read past to its end: had the server stopped at
  // its header, the 400 million spaces would have been taken for the next header and the shutdown
  // not found. The output shown on failure is cut to 2000 bytes.
  ASSERT_EQ(bodies.size(), 3u) << run.output.substr(0, 2000);
  EXPECT_EQ(bodies[1], Error("null", -32600, "the message is larger than memory allows"));
  EXPECT_EQ(bodies[2], shut_down);
  // The refusal leaves no mark on the exit status, as the shutdown and exit after it are handled
  // as usual.
  EXPECT_EQ(run.status, 0);
}

}  // namespace

namespace {

// --lsp is the whole command line: anything beside it is a usage error.
TEST(Lsp_command_line, Takes_no_other_argument) {
  // The usage lines, as any usage error writes them after its own line.
  const std::string other = Spawn_glorp({.time_limit = 20s, .arguments = {"--frobnicate"}}).errors;
  // The first line names the argument at fault and differs from error to error, so it is cut off.
  // If there were no line feed at all, npos + 1 wraps to 0 and the whole text is kept, which the
  // next check then judges.
  const std::string usage = other.substr(other.find('\n') + 1);
  ASSERT_TRUE(usage.starts_with("Usage: glorp")) << other;
  for (const std::vector<std::string>& arguments :
       std::vector<std::vector<std::string>>{{"--lsp", "x.glorp"}, {"--trace", "--lsp"}, {"--lsp", "-q"}, {"--check", "--lsp", "x"}}) {
    // The combinations put --lsp first, last and in the middle, beside a path and beside other
    // options, so the answer may not depend on the order. None of these runs is given any input,
    // and status 2 is what tells a usage error from a server that ended without a shutdown, which
    // gives 1.
    const Glorp_run run = Spawn_glorp({.time_limit = 20s, .arguments = arguments});
    EXPECT_EQ(run.output, "");
    EXPECT_EQ(run.errors, "glorp: --lsp takes no other argument\n" + usage);
    EXPECT_EQ(run.status, 2);
  }
}

}  // namespace

namespace {

// A thousand diagnostics at most: then one that says how many more there
// are and how to see them all.
TEST(Lsp_diagnostics, A_thousand_then_how_many_more) {
  // Each of the 1005 lines gives one warning, which is 5 more than the limit, so the closing entry
  // has to say "and 5 more".
  const Glorp_run run = Spawn_glorp(
      {.input = initialize + Open(Repeat("Owo\n", 1005)) + shutdown_and_exit, .time_limit = 20s, .arguments = {"--lsp"}});
  const std::vector<std::string> bodies = Bodies(run.output);
  ASSERT_EQ(bodies.size(), 3u);
  const std::string& published = bodies[1];
  size_t count = 0;
  // Each diagnostic has one `"range":`, so counting them counts the entries: 1000 warnings and the
  // closing one make 1001. The step of one past each match keeps find from returning the same
  // place again.
  for (size_t at = 0; (at = published.find("\"range\":", at)) != std::string::npos; ++at) ++count;
  EXPECT_EQ(count, 1001u);
  EXPECT_TRUE(published.ends_with(Owo_case(999, 0, 3) + ",{\"range\":" + Range(1000, 0, 3) +
                                  R"(,"severity":3,"code":"more","source":"glorp","message":"and 5 more: glorp --check PATH"}]}})"))
      << published.substr(published.size() - std::min<size_t>(published.size(), 600));
  EXPECT_EQ(run.status, 0);
}

}  // namespace
