// What the server knows of one text: its words and their places, the
// role each word plays in the run, the declarations, and the checker's
// findings. The one place that calls the checker and the word splitter,
// so that a change in their interfaces is fixed here alone.
#pragma once
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "base/word.h"
#include "interp/dictionary.h"

enum class Word_role : uint8_t {
  keyword,      // starts a statement
  variable,     // names a variable where the statement takes it
  text,         // a parenthesised word taken as text, or a value word
  number,       // an integer taken as an operand or a value word
  operator_word,  // "+", "-", "*", "/", and a declaration's "="
  passed_over,  // starts no statement and no statement takes it
};

struct Declaration {
  size_t position;  // of the keyword; the name is the word after it
  uint32_t name;    // the name's word id
  Word_kind keyword;
};

// One finding of the check, with the kind it is of.
struct Lsp_finding {
  size_t index;  // the word it points at: where the statement at fault starts
  size_t word;   // the word at fault: the index, or the operand the message names first
  bool error;
  std::string message;
  std::string code;        // a name per kind of finding
  std::string suggestion;  // the word it proposes ("did you mean"), or empty
};

struct Analysis {
  std::string text;     // the words and the dictionary point into it
  std::string problem;  // when the text could not be split: why
  Word_list words;
  Word_dictionary dictionary;
  std::vector<uint32_t> starts;  // each word's byte offset
  std::vector<Word_role> roles;
  std::vector<Declaration> declarations;       // in the script's order
  std::vector<uint32_t> declaration_count;      // by word id
  std::vector<uint32_t> first_declaration;      // by word id: into declarations, or UINT32_MAX
  std::vector<bool> stored;                     // by word id: an operator or a read stores into it somewhere
  std::vector<Lsp_finding> findings;            // in the script's order

  Analysis() = default;
  Analysis(const Analysis&) = delete;
  Analysis& operator=(const Analysis&) = delete;

  std::string_view Text_at(size_t i) const { return Word_bytes(dictionary, dictionary.infos[words[i].id]); }
  size_t End_of(size_t i) const { return starts[i] + dictionary.infos[words[i].id].size; }
  // The word whose bytes hold the offset or end at it, or SIZE_MAX.
  size_t Word_at(size_t offset) const;
};

// Splits and checks the text. Never throws: a text that cannot be split
// (invalid UTF-8, or too big for memory) has its problem set and no words.
std::unique_ptr<Analysis> Analyse(std::string text);

// The type name a declaration keyword gives: "int", "str" or "arr".
std::string_view Type_name_of(Word_kind keyword);

// A word of the script between backticks, as the check's messages show
// words.
std::string Shown_word(std::string_view word);

// Whether the check would call one word a near miss of the other.
bool Is_near_miss(std::string_view word, std::string_view meant);
