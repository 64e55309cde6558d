// The language server: the protocol's life (initialize, shutdown, exit),
// open documents kept in step with the editor, and the answers drawn from
// each document's analysis.
#include "lsp/server.h"

#include <algorithm>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "base/fail.h"
#include "lsp/analysis.h"
#include "lsp/document.h"
#include "lsp/hover.h"
#include "lsp/json.h"
#include "lsp/rpc.h"

namespace {

// The protocol's error codes.
constexpr int parse_error = -32700;
constexpr int invalid_request = -32600;
constexpr int method_not_found = -32601;
constexpr int invalid_params = -32602;
constexpr int internal_error = -32603;
constexpr int server_not_initialized = -32002;

// A document of many findings would bury the editor: past this many, one
// more diagnostic says how many are left and how to see them all.
constexpr size_t max_diagnostics = 1000;

// The token types, in the order of the legend sent at initialize.
constexpr std::string_view token_types[] = {"keyword", "variable", "string", "number", "operator", "comment"};

struct Open_document {
  // Owns the text as well as what was found in it: the offsets and word indices used in the
  // answers refer to this analysis only.
  std::unique_ptr<Analysis> analysis;
  // Belongs to analysis->text and must be replaced together with it, as Set_text does; otherwise
  // positions would be worked out on the wrong lines.
  std::vector<size_t> line_starts;
  // The editor's own number for this text, sent back with the diagnostics so that it can tell
  // which state they describe.
  int64_t version = 0;
};

// The state of one connection. Handle takes each message in turn: notifications change the
// documents and publish fresh diagnostics, while requests build their result as JSON text from the
// stored analysis. The answering methods are const and return "null" when the document or the word
// is not there.
struct Server {
  int output_fd = 1;
  // initialized and shut_down go from false to true once and decide in Handle what is still
  // accepted. output_failed stays set too, and ends the loop in Serve_language_on.
  bool initialized = false, shut_down = false, output_failed = false;
  bool snippets = false;
  Position_encoding encoding = Position_encoding::utf16;
  std::map<std::string, Open_document> documents;

  void Send(const std::string& body) {
    // After one failed write nothing more is sent, since a frame may have been cut short and the
    // reader could not find the start of the next.
    if (!output_failed && !Write_frame(output_fd, body)) output_failed = true;
  }
  // The id and the result go in as they are, so both must already be JSON text; a string id comes
  // with its quotes.
  void Respond(const std::string& id, const std::string& result) {
    Send("{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"result\":" + result + "}");
  }
  void Fail(const std::string& id, int code, std::string_view message) {
    // Unlike the id, the message is plain text and is quoted and escaped here. That matters where
    // it holds input, such as an unknown method's name.
    Send("{\"jsonrpc\":\"2.0\",\"id\":" + id + ",\"error\":{\"code\":" + std::to_string(code) +
         ",\"message\":" + Json_string(message) + "}}");
  }

  // ---- places ----

  std::string Position_text(Position p) const {
    return "{\"line\":" + std::to_string(p.line) + ",\"character\":" + std::to_string(p.column) + "}";
  }
  std::string Range_text(Position_cursor& cursor, size_t start, size_t end) const {
    // The start is looked up in a statement of its own because the cursor wants ascending offsets,
    // and the operands of one long + expression need not be evaluated from left to right.
    const Position from = Position_at(cursor, start);
    return "{\"start\":" + Position_text(from) + ",\"end\":" + Position_text(Position_at(cursor, end)) + "}";
  }
  std::string Word_range(const Open_document& d, size_t i) const {
    // A fresh cursor begins at the top of the text, so words can be asked for in any order, at the
    // price of going through the text again. Loops over many words share one cursor instead.
    Position_cursor cursor{d.analysis->text, d.line_starts, encoding};
    return Range_text(cursor, d.analysis->starts[i], d.analysis->End_of(i));
  }
  std::string Location_text(const std::string& uri, const Open_document& d, size_t i) const {
    return "{\"uri\":" + Json_string(uri) + ",\"range\":" + Word_range(d, i) + "}";
  }
  size_t Offset_at(const Open_document& d, const Json& position) const {
    // A missing or fractional number counts as 0 and a negative one is raised to 0, since
    // converting -1 to size_t would give the largest line there is.
    const Position p{static_cast<size_t>(std::max<int64_t>(0, position["line"].Integer_or(0))),
                     static_cast<size_t>(std::max<int64_t>(0, position["character"].Integer_or(0)))};
    return Offset_of(d.analysis->text, d.line_starts, p, encoding);
  }

  // ---- documents ----

  void Set_text(Open_document& d, std::string text) {
    // The text is moved away here, so the line starts below must come from the analysis's copy;
    // the parameter no longer holds it.
    d.analysis = Analyse(std::move(text));
    d.line_starts = Line_starts(d.analysis->text);
  }

  std::string Diagnostic(Position_cursor& cursor, const Analysis& a, const Lsp_finding& f) const {
    // The range covers the word at fault, f.word, while f.index is used elsewhere for the
    // statement's place.
    return "{\"range\":" + Range_text(cursor, a.starts[f.word], a.End_of(f.word)) +
           ",\"severity\":" + (f.error ? "1" : "2") + ",\"code\":" + Json_string(f.code) +
           ",\"source\":\"glorp\",\"message\":" + Json_string(f.message) + "}";
  }

  // Sends the document's whole list each time, as the editor replaces the earlier list with it.
  // Without a document the list is empty and carries no version, which clears the marks of a
  // closed file.
  void Publish(const std::string& uri, const Open_document* d) {
    std::string list;
    if (d != nullptr) {
      const Analysis& a = *d->analysis;
      Position_cursor cursor{a.text, d->line_starts, encoding};
      // A problem with the text as a whole belongs to no word, so it is shown as an empty range at
      // the start, ahead of the findings.
      if (!a.problem.empty()) {
        list = "{\"range\":" + Range_text(cursor, 0, 0) +
               ",\"severity\":1,\"code\":\"not-checked\",\"source\":\"glorp\",\"message\":" +
               Json_string(a.problem) + "}";
      }
      for (size_t i = 0; i < a.findings.size(); ++i) {
        const Lsp_finding& f = a.findings[i];
        // An index past the last word has no place in the text to mark.
        if (f.index >= a.words.size()) continue;
        if (!list.empty()) list.push_back(',');
        // With 1200 findings that all have a place, those at 0 to 999 are listed, and the one at
        // 1000 is replaced by a note that says "and 200 more".
        if (i == max_diagnostics) {
          list += "{\"range\":" + Range_text(cursor, a.starts[f.index], a.End_of(f.index)) +
                  ",\"severity\":3,\"code\":\"more\",\"source\":\"glorp\",\"message\":" +
                  Json_string("and " + std::to_string(a.findings.size() - i) + " more: glorp --check PATH") + "}";
          break;
        }
        list += Diagnostic(cursor, a, f);
      }
    }
    std::string params = "{\"uri\":" + Json_string(uri);
    if (d != nullptr) params += ",\"version\":" + std::to_string(d->version);
    Send("{\"jsonrpc\":\"2.0\",\"method\":\"textDocument/publishDiagnostics\",\"params\":" + params +
         ",\"diagnostics\":[" + list + "]}}");
  }

  void Did_open(const Json& params) {
    const Json& item = params["textDocument"];
    if (!item["uri"].Is_string() || !item["text"].Is_string()) return;
    // Makes the entry, or takes the one already there: opening the same URI again replaces its
    // text and version.
    Open_document& d = documents[item["uri"].text];
    d.version = item["version"].Integer_or(0);
    Set_text(d, item["text"].text);
    Publish(item["uri"].text, &d);
  }

  void Did_change(const Json& params) {
    const Json& item = params["textDocument"];
    const auto found = documents.find(item["uri"].text);
    if (found == documents.end() || !params["contentChanges"].Is_array()) return;
    Open_document& d = found->second;
    // The edits go to copies of the text and its line starts, because each range refers to the
    // text as the change before it left it. The analysis is made once, after the last change, and
    // not for each edit.
    std::string text = d.analysis->text;
    std::vector<size_t> starts = d.line_starts;
    for (const Json& change : params["contentChanges"].items) {
      if (!change["text"].Is_string()) continue;
      // A change without a range carries the whole new text, so the line starts are found afresh;
      // later changes in the same message build on it.
      if (!change["range"].Is_object()) {
        text = change["text"].text;
        starts = Line_starts(text);
        continue;
      }
      size_t from = Offset_of(text, starts, Position_of(change["range"]["start"]), encoding);
      size_t to = Offset_of(text, starts, Position_of(change["range"]["end"]), encoding);
      // Replace_text takes the lower offset first, so a range given backwards is turned round.
      if (to < from) std::swap(from, to);
      Replace_text(text, starts, from, to, change["text"].text);
    }
    // A message without a version keeps the last one known.
    d.version = item["version"].Integer_or(d.version);
    Set_text(d, std::move(text));
    Publish(found->first, &d);
  }

  static Position Position_of(const Json& position) {
    return {static_cast<size_t>(std::max<int64_t>(0, position["line"].Integer_or(0))),
            static_cast<size_t>(std::max<int64_t>(0, position["character"].Integer_or(0)))};
  }

  void Did_close(const Json& params) {
    // A copy, since the URI is needed again for the publish that follows the erase.
    const std::string uri = params["textDocument"]["uri"].text;
    // Closing a document that was not open sends nothing.
    if (documents.erase(uri) > 0) Publish(uri, nullptr);
  }

  // ---- answers ----

  const Open_document* Document_of(const Json& params) const {
    // The pointer leads into the map, so it holds only until the document is closed; the answers
    // use it within one message.
    const auto found = documents.find(params["textDocument"]["uri"].text);
    return found == documents.end() ? nullptr : &found->second;
  }

  // The word under the position, or SIZE_MAX.
  size_t Word_under(const Open_document& d, const Json& params) const {
    return d.analysis->Word_at(Offset_at(d, params["position"]));
  }

  std::string Hover(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const size_t i = Word_under(*d, params);
    if (i == SIZE_MAX) return "null";
    std::string value = Hover_text(*d->analysis, d->line_starts, i);
    const Analysis& a = *d->analysis;
    // For a word passed over, Hover_text has already given the findings as its reason; adding them
    // here would show them twice.
    for (const Lsp_finding& f : a.findings)
      if (f.word == i && a.roles[i] != Word_role::passed_over)
        value += std::string("\n\n") + (f.error ? "error: " : "warning: ") + f.message;
    return "{\"contents\":{\"kind\":\"markdown\",\"value\":" + Json_string(value) + "},\"range\":" + Word_range(*d, i) +
           "}";
  }

  std::string Definition(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const size_t i = Word_under(*d, params);
    if (i == SIZE_MAX) return "null";
    const Analysis& a = *d->analysis;
    const uint32_t first = a.first_declaration[a.words[i].id];
    // A word that is not declared anywhere in the document has no definition to go to.
    if (first == UINT32_MAX) return "null";
    // The declaration's position is its keyword, so the name to jump to is one word further on.
    return Location_text(params["textDocument"]["uri"].text, *d, a.declarations[first].position + 1);
  }

  std::string References(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const size_t i = Word_under(*d, params);
    if (i == SIZE_MAX) return "null";
    const Analysis& a = *d->analysis;
    const uint32_t id = a.words[i].id;
    if (a.first_declaration[id] == UINT32_MAX) return "null";
    // When the context or the flag is missing, the lookup ends at the null value, whose boolean is
    // false, and declarations are left out.
    const bool with_declarations = params["context"]["includeDeclaration"].boolean;
    // Marks the name words of this variable's declarations, so that the loop below tells them from
    // other uses by index without searching the declarations for every word.
    std::vector<bool> declaring(a.words.size(), false);
    for (const Declaration& declaration : a.declarations)
      if (declaration.name == id) declaring[declaration.position + 1] = true;
    const std::string uri = Json_string(params["textDocument"]["uri"].text);
    Position_cursor cursor{a.text, d->line_starts, encoding};
    std::string list;
    for (size_t w = 0; w < a.words.size(); ++w) {
      // Equal words share an id, so comparing ids finds each occurrence without comparing text.
      if (a.words[w].id != id || (declaring[w] && !with_declarations)) continue;
      if (!list.empty()) list.push_back(',');
      list += "{\"uri\":" + uri + ",\"range\":" + Range_text(cursor, a.starts[w], a.End_of(w)) + "}";
    }
    return "[" + list + "]";
  }

  std::string Document_symbols(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const Analysis& a = *d->analysis;
    Position_cursor cursor{a.text, d->line_starts, encoding};
    std::string list;
    // A name declared several times gets a symbol for each declaration.
    for (const Declaration& declaration : a.declarations) {
      const size_t p = declaration.position;
      if (!list.empty()) list.push_back(',');
      const std::string whole = Range_text(cursor, a.starts[p], a.End_of(p + 3));
      list += "{\"name\":" + Json_string(a.Text_at(p + 1)) + ",\"detail\":" +
              Json_string(Type_name_of(declaration.keyword)) + ",\"kind\":13,\"range\":" + whole +
              ",\"selectionRange\":" + Range_text(cursor, a.starts[p + 1], a.End_of(p + 1)) + "}";
    }
    return "[" + list + "]";
  }

  std::string Completion(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const Analysis& a = *d->analysis;
    const size_t offset = Offset_at(*d, params["position"]);
    std::string items;
    const auto Item = [&](std::string_view label, int kind, std::string_view detail, std::string_view snippet) {
      if (!items.empty()) items.push_back(',');
      items += "{\"label\":" + Json_string(label) + ",\"kind\":" + std::to_string(kind) + ",\"detail\":" + Json_string(detail);
      // Only an item with a snippet carries a text to insert; for the others the editor inserts
      // the label.
      if (!snippet.empty()) items += ",\"insertText\":" + Json_string(snippet) + ",\"insertTextFormat\":2";
      items += "}";
    };
    // The keywords, operators aside: those are no words one completes.
    for (size_t kind = 0; kind <= static_cast<size_t>(Word_kind::wow); ++kind)
      Item(Keyword_text(static_cast<Word_kind>(kind)), 14, "keyword", {});
    // Placeholders such as ${1:name} would be inserted as plain text by an editor that does not
    // know snippets, so these wait for its word at initialize.
    if (snippets) {
      Item("_yan_ name = value", 15, "declares an int variable", "_yan_ ${1:name} = ${2:0}");
      Item("_shyan_ name = value", 15, "declares a str variable", "_shyan_ ${1:name} = ${2:text}");
      Item("_cheh_ name = value", 15, "declares an arr variable", "_cheh_ ${1:name} = ${2:value}");
    }
    std::vector<bool> listed(a.dictionary.infos.size(), false);
    for (const Declaration& declaration : a.declarations) {
      // Stops at the first name that ends at or after the cursor, which needs the declarations in
      // text order. In "_yan_ ab = 1" the name ends at offset 8: at 8 it is still being typed and
      // is not offered, at 9 it is.
      if (a.End_of(declaration.position + 1) >= offset) break;
      // Names are offered once, with the type of their first declaration.
      if (listed[declaration.name]) continue;
      listed[declaration.name] = true;
      Item(a.Text_at(declaration.position + 1), 6, Type_name_of(declaration.keyword), {});
    }
    return "{\"isIncomplete\":false,\"items\":[" + items + "]}";
  }

  std::string Semantic_tokens(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const Analysis& a = *d->analysis;
    Position_cursor cursor{a.text, d->line_starts, encoding};
    std::string data;
    data.reserve(a.words.size() * 12);
    Position last{0, 0};
    for (size_t i = 0; i < a.words.size(); ++i) {
      const Position at = Position_at(cursor, a.starts[i]);
      const size_t delta_line = at.line - last.line;
      // The protocol wants each token relative to the one before: the column counts from the last
      // token's start on the same line, but from 0 on a new line. Tokens at 0:0, 0:6 and 1:2 give
      // the pairs 0,0 then 0,6 then 1,2.
      const size_t delta_start = delta_line == 0 ? at.column - last.column : at.column;
      last = at;
      if (!data.empty()) data.push_back(',');
      // The type sent is the role's own enum value, so the order of Word_role has to match
      // token_types; adding a role or moving one means changing both. The closing 0 means no
      // modifiers, as the legend lists none.
      data += std::to_string(delta_line) + "," + std::to_string(delta_start) + "," +
              std::to_string(Units_of(a.Text_at(i), encoding)) + "," +
              std::to_string(static_cast<int>(a.roles[i])) + ",0";
    }
    return "{\"data\":[" + data + "]}";
  }

  std::string Code_actions(const Json& params) const {
    const Open_document* d = Document_of(params);
    if (d == nullptr) return "null";
    const Analysis& a = *d->analysis;
    const size_t from = Offset_at(*d, params["range"]["start"]), to = Offset_at(*d, params["range"]["end"]);
    const std::string uri = Json_string(params["textDocument"]["uri"].text);
    std::string list;
    for (const Lsp_finding& f : a.findings) {
      if (f.suggestion.empty() || f.index >= a.words.size()) continue;
      // Keeps findings whose word touches the asked range. Both ends count, so a bare cursor just
      // before or just after the word still gets its fix.
      if (a.starts[f.word] > to || a.End_of(f.word) < from) continue;
      // The word the suggestion replaces: the one at fault, else one of
      // the statement's that it is near.
      size_t target = SIZE_MAX;
      // For index 0, index - 1 wraps to a huge number, which the bound check below drops like an
      // index past the last word. The first near miss in this order wins.
      for (const size_t w : {f.word, f.index, f.index + 1, f.index - 1}) {
        if (w >= a.words.size()) continue;
        if (Is_near_miss(a.Text_at(w), f.suggestion)) {
          target = w;
          break;
        }
      }
      // Without a word close to the suggestion there is nothing to replace, so no action is
      // offered.
      if (target == SIZE_MAX) continue;
      Position_cursor cursor{a.text, d->line_starts, encoding};
      if (!list.empty()) list.push_back(',');
      // The action carries the same diagnostic that Publish builds, so the editor can match the
      // fix to its mark.
      list += "{\"title\":" + Json_string("change " + Shown_word(a.Text_at(target)) + " to " + Shown_word(f.suggestion)) +
              ",\"kind\":\"quickfix\",\"isPreferred\":true,\"diagnostics\":[" + Diagnostic(cursor, a, f) +
              "],\"edit\":{\"changes\":{" + uri + ":[{\"range\":" + Word_range(*d, target) +
              ",\"newText\":" + Json_string(f.suggestion) + "}]}}}";
    }
    return "[" + list + "]";
  }

  std::string Capabilities() const {
    std::string legend;
    // Semantic_tokens sends positions in this list and not names, so the legend must keep the
    // array's order.
    for (const std::string_view type : token_types) {
      if (!legend.empty()) legend.push_back(',');
      legend.append(Json_string(type));
    }
    std::string text = "{\"capabilities\":{\"positionEncoding\":";
    text.append(encoding == Position_encoding::utf8 ? "\"utf-8\"" : "\"utf-16\"");
    // What is promised here must match the methods Handle answers; a new feature needs a change in
    // both places.
    text.append(",\"textDocumentSync\":{\"openClose\":true,\"change\":2},\"hoverProvider\":true,"
                "\"definitionProvider\":true,\"referencesProvider\":true,\"documentSymbolProvider\":true,"
                "\"completionProvider\":{\"triggerCharacters\":[\"_\"]},"
                "\"semanticTokensProvider\":{\"legend\":{\"tokenTypes\":[");
    text.append(legend);
    text.append("],\"tokenModifiers\":[]},\"full\":true},"
                "\"codeActionProvider\":{\"codeActionKinds\":[\"quickfix\"]}},"
                "\"serverInfo\":{\"name\":\"glorp\",\"version\":\"" GLORP_VERSION "\"}}");
    return text;
  }

  void Initialize(const Json& params) {
    initialized = true;
    // Without an offer of utf-8 the encoding stays UTF-16, which the protocol takes as the
    // default. It must not change once documents are open, since positions on both sides are
    // counted in it.
    for (const Json& offered : params["capabilities"]["general"]["positionEncodings"].items)
      if (offered.Is_string() && offered.text == "utf-8") encoding = Position_encoding::utf8;
    snippets = params["capabilities"]["textDocument"]["completion"]["completionItem"]["snippetSupport"].boolean;
  }

  // Answers one message; false once the server is to end (exit).
  bool Handle(const std::string& body, int& status) {
    Json message;
    if (!Parse_json(body, message)) {
      Fail("null", parse_error, "the message is no JSON");
      return true;
    }
    // The presence of an id decides, not its value: "id":null still makes a request and is
    // answered with a null id.
    const bool request = message.Is_object() && message.members.count("id") > 0;
    const Json::Kind id_kind = message["id"].kind;
    if (request && id_kind != Json::Kind::string && id_kind != Json::Kind::number && id_kind != Json::Kind::null) {
      Fail("null", invalid_request, "a request's id is a string or a number");
      return true;
    }
    // Kept as JSON text so that the answer repeats the id with its type: 7 stays 7 and "7" keeps
    // its quotes.
    const std::string id = request ? Json_text(message["id"]) : "null";
    if (!message.Is_object() || !message["method"].Is_string()) {
      // A response to a request of ours (we send none) is no error.
      if (message.Is_object() && request && (message.members.count("result") || message.members.count("error")))
        return true;
      Fail(id, invalid_request, "a message needs a method");
      return true;
    }
    const std::string& method = message["method"].text;
    const Json& params = message["params"];
    // Tested before the states below, so exit ends the server even when it was never initialized.
    // The status is 0 only after a shutdown request.
    if (method == "exit") {
      status = shut_down ? 0 : 1;
      return false;
    }
    // Until initialize has come, other requests get an error, and notifications are dropped
    // because they have no id to answer to.
    if (!initialized) {
      if (method == "initialize" && request) {
        // Must run before Capabilities, which reports the encoding chosen here.
        Initialize(params);
        Respond(id, Capabilities());
      } else if (request) {
        Fail(id, server_not_initialized, "the server is not initialized");
      }
      return true;
    }
    // A notification gets no response, not even for an unknown method; the document ones show
    // their effect through the published diagnostics.
    if (!request) {
      if (shut_down) return true;
      if (method == "textDocument/didOpen") Did_open(params);
      else if (method == "textDocument/didChange") Did_change(params);
      else if (method == "textDocument/didClose") Did_close(params);
      return true;
    }
    if (shut_down) {
      Fail(id, invalid_request, "the server is shut down");
      return true;
    }
    if (method == "initialize") Fail(id, invalid_request, "the server is initialized already");
    else if (method == "shutdown") {
      shut_down = true;
      Respond(id, "null");
    } else if (!params.Is_object() && method.starts_with("textDocument/")) {
      // Stands ahead of the single document methods, so those are reached only with an object for
      // params. An unknown textDocument method without params gets this error too.
      Fail(id, invalid_params, "the request needs its params");
    } else if (method == "textDocument/hover") Respond(id, Hover(params));
    else if (method == "textDocument/definition") Respond(id, Definition(params));
    else if (method == "textDocument/references") Respond(id, References(params));
    else if (method == "textDocument/documentSymbol") Respond(id, Document_symbols(params));
    else if (method == "textDocument/completion") Respond(id, Completion(params));
    else if (method == "textDocument/semanticTokens/full") Respond(id, Semantic_tokens(params));
    else if (method == "textDocument/codeAction") Respond(id, Code_actions(params));
    else Fail(id, method_not_found, "unknown method " + method);
    return true;
  }
};

}  // namespace

int Serve_language_on(int input_fd, int output_fd) {
  Server server;
  server.output_fd = output_fd;
  Rpc_input input{.fd = input_fd, .buffer = {}, .taken = 0, .ended = false};
  std::string body;
  // Handle sets this only for exit, the one message that makes it return false.
  int status = 1;
  // Answers lost end the server with a word on standard error, which an
  // editor keeps in its log.
  const auto End = [&](int code) {
    if (!server.output_failed) return code;
    Write_lost_output_line();
    return 1;
  };
  // A failed write is noticed here before the next read, so the server does not wait for input it
  // could no longer answer.
  while (!server.output_failed) {
    // Memory that runs out for one message fails that message alone.
    try {
      switch (Read_frame(input, body)) {
        // Input that closes without an exit message counts as a clean end only if shutdown came
        // first.
        case Frame_result::ended: return End(server.shut_down ? 0 : 1);
        case Frame_result::bad_header: server.Fail("null", parse_error, "a header without a Content-Length"); continue;
        // Read_frame has noted how many bytes of the body are left and passes over them at its
        // next call, so the loop simply goes on.
        case Frame_result::too_large: server.Fail("null", invalid_request, "the message is larger than memory allows"); continue;
        case Frame_result::message: break;
      }
      if (!server.Handle(body, status)) return End(status);
    } catch (const std::bad_alloc&) {
      body = std::string();
      // The request's id was lost when the exception left Handle, so the error goes out with a
      // null id.
      server.Fail("null", internal_error, "not enough memory for the message");
    }
  }
  // Reached only when a write has failed, so End reports the lost output and returns 1.
  return End(1);
}

// Serves an editor that started this process, over standard input and output; nothing else may
// write to standard output, or the framing would break.
int Serve_language() { return Serve_language_on(0, 1); }
