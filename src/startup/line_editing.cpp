// Line editing with libedit: one editor for the whole session, reading
// from standard input and drawing on standard error. The characters are
// read here, not by libedit, so that the line given is the bytes typed.
#include "startup/line_editing.h"

#include <dirent.h>
#include <histedit.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <termcap.h>
#include <termios.h>
#include <unistd.h>

#include <langinfo.h>

#include <algorithm>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <vector>

#include "base/budget.h"
#include "base/shown_text.h"
#include "base/utf8.h"

namespace {

EditLine* editor = nullptr;
// One history for each kind of prompt: paths typed at the path prompt
// come back there, lines typed at uwu's prompts at those.
HistoryW* path_history = nullptr;
HistoryW* line_history = nullptr;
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

// ---- The bytes typed, as libedit's characters and back ----

// A byte typed that is no part of well-formed UTF-8 is kept in the line as
// a character above U+10FFFF, which no UTF-8 can spell: the line given
// back has that byte again. libedit shows it as "\U+1" and the byte in
// hex.
constexpr wchar_t kept_byte = 0x110000;

void Append_typed(std::string& bytes, const wchar_t* from, const wchar_t* to) {
  for (; from < to; ++from) {
    const auto c = static_cast<char32_t>(*from);
    if (c >= static_cast<char32_t>(kept_byte)) {
      bytes.push_back(static_cast<char>(c - static_cast<char32_t>(kept_byte)));
    } else {
      Append_code_point(bytes, c);
    }
  }
}

// The characters of bytes: code points, and kept bytes for the rest.
std::wstring Characters_of(std::string_view bytes) {
  std::wstring characters;
  const char* p = bytes.data();
  const char* const end = p + bytes.size();
  while (p < end) {
    if (Sequence_at(p, end) <= 0) {
      characters.push_back(kept_byte + static_cast<unsigned char>(*p++));
    } else {
      characters.push_back(static_cast<wchar_t>(Decode_code_point(p)));
    }
  }
  return characters;
}

// What the read of one line met besides characters.
bool out_of_memory = false;  // the line would outgrow the memory budget
volatile sig_atomic_t redraw = false;  // the terminal came back (SIGCONT)
volatile sig_atomic_t resized = false;  // SIGWINCH
termios cooked_modes;  // the terminal's modes before the read
termios raw_modes;     // line editing's, taken at the read's first character
bool raw_known = false;

// Bytes that the line may hold for each character in it: libedit keeps
// the line, its kill, undo and redo copies and a history copy, 4 bytes a
// character each, in buffers that grow by doubling; then the line becomes
// bytes here and in the history.
constexpr uint64_t bytes_per_character = 64;

// The bytes read ahead of the character being decoded.
char pending[4];
int pending_count = 0;

// One byte from standard input: 1, 0 at its end, -1 when reading failed.
// Waits for a terminal left non-blocking; an interrupted read goes on,
// after redrawing the line when the terminal came back.
int Read_byte(EditLine* el, char& byte) {
  for (;;) {
    const ssize_t got = read(STDIN_FILENO, &byte, 1);
    if (got >= 0) return static_cast<int>(got);
    if (errno == EINTR) {
      if (resized) {
        resized = false;
        el_resize(el);
      }
      if (redraw) {
        redraw = false;
        el_set(el, EL_REFRESH);
      }
    } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
      pollfd input = {STDIN_FILENO, POLLIN, 0};
      poll(&input, 1, -1);
    } else {
      return -1;
    }
  }
}

// libedit's character reader (EL_GETCFN): the next character typed, a
// code point or a kept byte. libedit's own drops bytes that are not UTF-8.
int Read_character(EditLine* el, wchar_t* character) {
  if (!raw_known) raw_known = tcgetattr(STDIN_FILENO, &raw_modes) == 0;
  const LineInfoW* line = el_wline(el);
  if (!Budget_allows(bytes_per_character * static_cast<uint64_t>(line->lastchar - line->buffer + 1))) {
    out_of_memory = true;
    return -1;
  }
  for (;;) {
    const int sequence = pending_count > 0 ? Sequence_at(pending, pending + pending_count) : -1;
    if (sequence >= 0) {
      const char* p = pending;
      *character = sequence > 0 ? static_cast<wchar_t>(Decode_code_point(p))
                                : kept_byte + static_cast<unsigned char>(pending[0]);
      const int used = sequence > 0 ? sequence : 1;
      pending_count -= used;
      std::memmove(pending, pending + used, static_cast<size_t>(pending_count));
      return 1;
    }
    const int got = Read_byte(el, pending[pending_count]);
    if (got == 1) {
      ++pending_count;
    } else if (pending_count > 0) {
      // A sequence cut short by the end of input or a failed read: its
      // first byte is kept as it is, the rest looked at again.
      *character = kept_byte + static_cast<unsigned char>(pending[0]);
      std::memmove(pending, pending + 1, static_cast<size_t>(--pending_count));
      return 1;
    } else {
      return got;
    }
  }
}

// ---- Signals during a read ----

// libedit's own handling (EL_SIGNAL) passes each signal on to the whole
// process group with kill(0, ...): a SIGTERM sent to glorp alone would
// reach the shell that started it too. Here the terminal's modes are set
// back and the signal goes on to glorp alone.
constexpr int read_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGTSTP, SIGCONT, SIGWINCH};
struct sigaction before_read[std::size(read_signals)];

struct sigaction& Before_read(int number) {
  size_t i = 0;
  while (read_signals[i] != number) ++i;
  return before_read[i];
}

extern "C" void On_read_signal(int number) {
  const int saved_errno = errno;
  switch (number) {
    case SIGWINCH: resized = true; break;
    case SIGCONT:
      // Continued, maybe after a stop that was not ours (SIGSTOP), while
      // a shell may have changed the terminal's modes.
      if (raw_known) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
      redraw = true;
      break;
    case SIGTSTP: {
      // A stop: the terminal as it was, then line editing's modes again.
      tcsetattr(STDIN_FILENO, TCSADRAIN, &cooked_modes);
      struct sigaction stop = {};
      stop.sa_handler = SIG_DFL;
      struct sigaction ours;
      sigaction(SIGTSTP, &stop, &ours);
      sigset_t only;
      sigemptyset(&only);
      sigaddset(&only, SIGTSTP);
      sigprocmask(SIG_UNBLOCK, &only, nullptr);
      kill(getpid(), SIGTSTP);  // stops here until continued
      sigprocmask(SIG_BLOCK, &only, nullptr);
      sigaction(SIGTSTP, &ours, nullptr);
      if (raw_known) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
      redraw = true;
      break;
    }
    default: {
      // An end signal: the terminal as it was, then the handler from
      // before the read, which ends the process (the default action
      // once this handler returns).
      tcsetattr(STDIN_FILENO, TCSADRAIN, &cooked_modes);
      const struct sigaction& before = Before_read(number);
      struct sigaction ours;
      sigaction(number, &before, &ours);
      if (before.sa_handler == SIG_DFL) {
        raise(number);
        break;
      }
      if (before.sa_flags & SA_SIGINFO) before.sa_sigaction(number, nullptr, nullptr);
      else before.sa_handler(number);
      // The handler let the process go on: so does the read.
      sigaction(number, &ours, nullptr);
      if (raw_known) tcsetattr(STDIN_FILENO, TCSADRAIN, &raw_modes);
      break;
    }
  }
  errno = saved_errno;
}

// Glorp leads its session (a tmux window, ssh -t, setsid): no job control
// can continue it once stopped, so Ctrl-Z is ignored.
bool Leads_its_session() { return getsid(0) == getpid(); }

void Catch_read_signals() {
  tcgetattr(STDIN_FILENO, &cooked_modes);
  struct sigaction action = {};
  action.sa_handler = On_read_signal;
  for (const int number : read_signals) sigaddset(&action.sa_mask, number);
  for (size_t i = 0; i < std::size(read_signals); ++i) {
    const int number = read_signals[i];
    sigaction(number, nullptr, &before_read[i]);
    // A signal ignored from the start (a background job's) stays ignored.
    if (before_read[i].sa_handler == SIG_IGN) continue;
    struct sigaction chosen = action;
    if (number == SIGTSTP && Leads_its_session()) chosen.sa_handler = SIG_IGN;
    sigaction(number, &chosen, nullptr);
  }
}

void Release_read_signals() {
  for (size_t i = 0; i < std::size(read_signals); ++i) sigaction(read_signals[i], &before_read[i], nullptr);
}

// ---- Keys ----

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
// the line when they agree no further, each name shown as untrusted text.
unsigned char Complete(EditLine* el, int) {
  if (!completing) return el_insertstr(el, "\t") == 0 ? CC_REFRESH : CC_ERROR;
  const LineInfoW* info = el_wline(el);
  std::string typed;
  Append_typed(typed, info->buffer, info->cursor);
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
  // Agreement that ends inside a character goes back to its start.
  while (agreed > stem.size() && agreed < names[0].size() &&
         (static_cast<unsigned char>(names[0][agreed]) & 0xC0) == 0x80)
    --agreed;
  if (agreed > stem.size()) {
    const std::wstring more = Characters_of(std::string_view(names[0]).substr(stem.size(), agreed - stem.size()));
    return el_winsertstr(el, more.c_str()) == 0 ? CC_REFRESH : CC_ERROR;
  }
  if (names.size() == 1) return CC_REFRESH;
  std::string list = "\n";
  for (const std::string& name : names) {
    Append_shown_text(list, name);
    list += "  ";
  }
  list.resize(list.size() - 1);
  list.back() = '\n';
  fwrite(list.data(), 1, list.size(), stderr);
  return CC_REDISPLAY;
}

// Ctrl-D: the end of input at an empty line, which shows nothing (libedit's
// own writes "^D"); else the character under the cursor is deleted.
unsigned char Delete_or_end(EditLine* el, int) {
  const LineInfoW* info = el_wline(el);
  if (info->buffer == info->lastchar) return CC_EOF;
  if (info->cursor == info->lastchar) return CC_ERROR;
  el_cursor(el, 1);
  el_deletestr(el, 1);
  return CC_REFRESH;
}

bool Edit_line(const Console& console, std::string_view prompt, std::string_view& line) {
  // The prompt is a word of the script: its controls are shown, not obeyed
  // nor dropped.
  prompt_shown.clear();
  Append_shown_text(prompt_shown, prompt);
  completing = console.complete_paths;
  HistoryW* history = completing ? path_history : line_history;
  el_wset(editor, EL_HIST, history_w, history);
  out_of_memory = false;
  raw_known = false;
  int count = 0;
  Catch_read_signals();
  const wchar_t* got = el_wgets(editor, &count);
  const int read_errno = errno;
  Release_read_signals();
  if (out_of_memory || (!got && read_errno == ENOMEM)) {
    // The error line starts a line of its own, under what was typed.
    std::fputs("\n", stderr);
    std::fflush(stderr);
    throw std::bad_alloc();
  }
  if (!got || count <= 0) return false;
  const wchar_t* end = got + count;
  if (end > got && end[-1] == L'\n') --end;
  line_read.clear();
  Append_typed(line_read, got, end);
  if (end > got) {
    const std::wstring entered(got, end);
    HistEventW event;
    history_w(history, &event, H_ENTER, entered.c_str());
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
  HistEventW event;
  for (HistoryW** history : {&path_history, &line_history}) {
    *history = history_winit();
    history_w(*history, &event, H_SETSIZE, 500);
  }
  el_set(editor, EL_EDITOR, "emacs");
  el_set(editor, EL_PROMPT, Prompt_of);
  el_set(editor, EL_GETCFN, Read_character);
  el_set(editor, EL_ADDFN, "glorp-complete", "complete a file name", Complete);
  el_set(editor, EL_BIND, "^I", "glorp-complete", nullptr);
  el_set(editor, EL_ADDFN, "glorp-delete-or-end", "delete a character, or end the input", Delete_or_end);
  el_set(editor, EL_BIND, "^D", "glorp-delete-or-end", nullptr);
  console.edit_line = Edit_line;
}
