// Line editing with libedit: one editor for the whole session, reading
// from standard input and drawing on standard error.
#include "startup/line_editing.h"

#include <dirent.h>
#include <histedit.h>
#include <sys/stat.h>
#include <termcap.h>
#include <unistd.h>

#include <langinfo.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

EditLine* editor = nullptr;
History* history_of_lines = nullptr;
std::string prompt_shown;  // the prompt of the read under way
std::string line_read;     // the last line read, which the console's view points into
bool completing = false;   // Tab completes file names during this read

const char* Prompt_of(EditLine*) { return prompt_shown.c_str(); }

// Characters are read and shown as UTF-8, whatever the locale says: the
// language's text is UTF-8. False when no UTF-8 locale can be had.
bool Use_utf8() {
  for (const char* name : {"", "C.UTF-8", "C.utf8"}) {
    if (std::setlocale(LC_CTYPE, name) && std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0) return true;
  }
  std::setlocale(LC_CTYPE, "C");
  return false;
}

// The names in dir that start with stem, with a '/' after a directory's.
// Names starting with '.' only when the stem does.
std::vector<std::string> Matches(const std::string& dir, const std::string& stem) {
  std::vector<std::string> names;
  DIR* listing = opendir(dir.empty() ? "." : dir.c_str());
  if (!listing) return names;
  while (const dirent* entry = readdir(listing)) {
    const std::string name = entry->d_name;
    if (name == "." || name == ".." || name.compare(0, stem.size(), stem) != 0) continue;
    if (name[0] == '.' && (stem.empty() || stem[0] != '.')) continue;
    struct stat info;
    const bool is_dir = stat((dir + name).c_str(), &info) == 0 && S_ISDIR(info.st_mode);
    names.push_back(is_dir ? name + "/" : name);
  }
  closedir(listing);
  std::sort(names.begin(), names.end());
  return names;
}

// Tab at the path prompt: the text before the cursor is the start of a
// path, taken as typed (spaces and all, nothing expanded). One match is
// completed; several are completed as far as they agree, or listed under
// the line when they agree no further.
unsigned char Complete(EditLine* el, int) {
  if (!completing) return el_insertstr(el, "\t") == 0 ? CC_REFRESH : CC_ERROR;
  const LineInfo* info = el_line(el);
  const std::string typed(info->buffer, static_cast<size_t>(info->cursor - info->buffer));
  const size_t slash = typed.rfind('/');
  const std::string dir = slash == std::string::npos ? "" : typed.substr(0, slash + 1);
  const std::string stem = typed.substr(dir.size());
  const std::vector<std::string> names = Matches(dir, stem);
  if (names.empty()) return CC_REFRESH_BEEP;
  size_t agreed = names[0].size();
  for (const std::string& name : names) {
    size_t i = 0;
    while (i < agreed && i < name.size() && name[i] == names[0][i]) ++i;
    agreed = i;
  }
  if (agreed > stem.size()) {
    const std::string more = names[0].substr(stem.size(), agreed - stem.size());
    return el_insertstr(el, more.c_str()) == 0 ? CC_REFRESH : CC_ERROR;
  }
  if (names.size() == 1) return CC_REFRESH;
  std::string list = "\n";
  for (const std::string& name : names) list += name + "  ";
  list.back() = '\n';
  fwrite(list.data(), 1, list.size(), stderr);
  return CC_REDISPLAY;
}

bool Edit_line(const Console& console, std::string_view prompt, std::string_view& line) {
  prompt_shown.assign(prompt);
  completing = console.complete_paths;
  int count = 0;
  const char* got = el_gets(editor, &count);
  if (!got || count <= 0) return false;
  line_read.assign(got, static_cast<size_t>(count));
  if (!line_read.empty() && line_read.back() == '\n') line_read.pop_back();
  if (!line_read.empty()) {
    HistEvent event;
    history(history_of_lines, &event, H_ENTER, line_read.c_str());
  }
  line = line_read;
  return true;
}

}  // namespace

void Start_line_editing(Console& console) {
  if (!console.prompts_to_error || !isatty(2)) return;
  const char* term = std::getenv("TERM");
  if (!term || !*term || std::strcmp(term, "dumb") == 0) return;
  // An unknown terminal would make libedit complain and draw blindly.
  if (tgetent(nullptr, term) != 1) return;
  if (!Use_utf8()) return;
  editor = el_init("glorp", stdin, stderr, stderr);
  if (!editor) return;
  history_of_lines = history_init();
  HistEvent event;
  history(history_of_lines, &event, H_SETSIZE, 500);
  el_set(editor, EL_HIST, history, history_of_lines);
  el_set(editor, EL_EDITOR, "emacs");
  // The terminal is set back to how it was before a signal ends glorp.
  el_set(editor, EL_SIGNAL, 1);
  el_set(editor, EL_PROMPT, Prompt_of);
  el_set(editor, EL_ADDFN, "glorp-complete", "complete a file name", Complete);
  el_set(editor, EL_BIND, "^I", "glorp-complete", nullptr);
  console.edit_line = Edit_line;
}
