// The harness's ProBoard: runs the board's questionnaire() on a script in
// the current directory for a caller whose keys are given, writing what the
// caller is sent to standard output and the user's state to STATE.OUT.
//
//   pb_question NAME KEYS [SECURITY [FLAGS]]
//
// NAME is the script's name without .Q-A; KEYS the caller's keys, with \r
// for Enter, \b for Backspace, \e for Esc, \t for Tab, \\ and \xNN.
// The user has ANSI and clear-screen on. Answers go to NAME.ASW.
#include <stdexcept>
#include <string>

#include "proboard.hpp"

namespace {

std::string keys;
std::size_t nextKey = 0;
bool ansiMode = true, clsMode = true;
const int kPromptColor = 1;  // the field's background while an answer is typed

struct HungUp : std::runtime_error {
  HungUp() : std::runtime_error("the caller's keys ran out") {}
};

void Send(char c) { std::fputc(static_cast<unsigned char>(c), stdout); }
void SendText(const std::string& s) {
  for (char c : s) Send(c);
}

// The caller's line shows what the board does outside the script in
// brackets: "[DisplayFile NEWS]".
void Event(const std::string& what) { SendText("[" + what + "]"); }

std::string Decode(const char* text) {
  std::string out;
  for (const char* p = text; *p; ++p) {
    if (*p != '\\' || p[1] == '\0') {
      out += *p;
      continue;
    }
    switch (*++p) {
      case 'r':
        out += '\r';
        break;
      case 'b':
        out += '\b';
        break;
      case 'e':
        out += '\x1b';
        break;
      case 't':
        out += '\t';
        break;
      case 'x': {
        char hex[3] = {p[1], p[1] ? p[2] : '\0', '\0'};
        out += static_cast<char>(std::strtol(hex, nullptr, 16));
        p += 2;
        break;
      }
      default:
        out += *p;
    }
  }
  return out;
}

void MenuFunctionCalled(int n, char* data) { Event("MenuCmnd " + std::to_string(n) + " " + data); }
template <int N>
void MenuEntry(char* data) {
  MenuFunctionCalled(N, data);
}
template <int... N>
struct MenuTable {
  static constexpr MenuFunction table[] = {&MenuEntry<N>...};
};
template <std::size_t... I>
constexpr auto MakeTable(std::index_sequence<I...>) {
  return MenuTable<static_cast<int>(I)...>{};
}

}  // namespace

// Every entry of the board's table of menu functions, each named in the
// screen log with its data.
MenuFunction menufunctions[256];

CallerIo io;
User user;
Language pb_curlang;
char syspath[80] = "";
bool updatemenu = false;
const char* S_PRESS_ENTER_TO_CONTINUE = "Press [Enter] to continue";
const char* months_short[] = {"", "Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// A fixed moment, so that transcripts compare: 2 January 2027, 12:34.
Date::Date(int) : v_{2, 1, 2027} {}
Time::Time(int) : v_{12, 34, 0} {}

File::~File() {
  if (f_) std::fclose(f_);
}

bool File::open(const char* name, int mode) {
  const char* how = (mode & fmode_write) ? ((mode & fmode_append) ? "ab" : "wb") : "rb";
  f_ = std::fopen(name, how);
  return f_ != nullptr;
}

bool File::readLine(char* s, int max) {
  int i = 0;
  while (i < max && !atEnd_) {
    const int c = std::fgetc(f_);
    if (c == EOF) break;
    if (c == '\r') continue;
    if (c == 26) {
      atEnd_ = true;
      break;
    }
    s[i++] = static_cast<char>(c);
    if (c == '\n') break;
  }
  s[i] = '\0';
  return i > 0;
}

File& File::operator<<(const char* s) {
  for (; *s; ++s) {
    if (*s == '\n') std::fputc('\r', f_);
    std::fputc(static_cast<unsigned char>(*s), f_);
  }
  return *this;
}

CallerIo& CallerIo::operator<<(char c) {
  if (c == '\f' && !clsMode) return *this;
  if (c == '\f') color(7);
  if (c == '\n') Send('\r');
  if (static_cast<byte>(c) == 255) return *this;  // a flush mark, never sent
  Send(c);
  return *this;
}

// Text as the board sends it: Tab waits for Enter, bytes 1-7 set a
// colour, 0x11-0x17 (not 0x16) a blinking one, Ctrl-Z and a byte a full
// attribute, 24 and 25 run or show the file named after them.
CallerIo& CallerIo::operator<<(const char* s) {
  for (; *s; ++s) {
    const byte c = static_cast<byte>(*s);
    if (c == '\t') {
      wait('\r');
    } else if (c == 26 && s[1]) {
      ++s;
      SendText("\x1b[" + std::to_string(static_cast<byte>(*s)) + "a");  // a full attribute, as the log shows it
    } else if (c > 0 && c < 8) {
      color(c);
    } else if (c == 24 || c == 25) {
      const int l = static_cast<byte>(s[1]);
      const std::string name(s + 2, strnlen(s + 2, static_cast<std::size_t>(l)));
      Event(std::string(c == 24 ? "run " : "show ") + name);
      s += l + 1;
    } else if (c > 0x10 && c < 0x18 && c != 0x16) {
      color((c - 0x10) | 0x80);
    } else {
      *this << static_cast<char>(c);
    }
  }
  return *this;
}

byte CallerIo::wait() {
  std::fflush(stdout);
  if (nextKey >= keys.size()) throw HungUp();
  return static_cast<byte>(keys[nextKey++]);
}

void CallerIo::wait(char c) {
  while (std::toupper(wait()) != std::toupper(static_cast<byte>(c))) {
  }
}

byte CallerIo::wait(char* s) {
  strupr(s);
  for (;;) {
    const char k = static_cast<char>(std::toupper(wait()));
    if (std::strchr(s, k)) return static_cast<byte>(k);
  }
}

// The answer field: drawn on the prompt colour as blanks, the cursor put
// back; typed keys are echoed; Enter ends it.
void CallerIo::read(char* s, int max, int mode) {
  if (ansiMode) {
    SendText("\x1b[4" + std::to_string(kPromptColor) + "m");
    SendText(std::string(static_cast<std::size_t>(max > 0 ? max : 0), ' '));
    SendText("\x1b[" + std::to_string(max) + "D");
  }
  int i = 0;
  char k;
  while ((k = static_cast<char>(wait())) != 13) {
    if (k == 27 || k == 10 || k == 9) continue;
    if (k == 8) {
      if (i > 0) {
        --i;
        *this << "\b \b";
      }
    } else if (i < max && (std::isprint(static_cast<byte>(k)) || (k & 0x80))) {
      if ((mode & 7) == READMODE_UPFIRST)
        k = (i == 0 || s[i - 1] == '.' || s[i - 1] == ' ' || s[i - 1] == '-') ? static_cast<char>(std::toupper(k))
                                                                              : static_cast<char>(std::tolower(k));
      s[i++] = k;
      *this << k;
    }
  }
  *this << '\r';
  s[i] = '\0';
  if (ansiMode) SendText("\x1b[40m");
}

void CallerIo::color(int c) {
  const bool blink = (c & 0x80) != 0;
  c &= 7;
  if (!ansiMode) return;
  SendText("\x1b[0;1;3" + std::to_string(c) + (blink ? ";5" : "") + "m");
}

void CallerIo::cls() { *this << '\f' << static_cast<char>(0xFF); }

char* form(const char* format, ...) {
  static char buffer[1024];
  va_list args;
  va_start(args, format);
  std::vsnprintf(buffer, sizeof buffer, format, args);
  va_end(args);
  return buffer;
}

int strcmpl(const char* a, const char* b) { return strcasecmp(a, b); }

char* strupr(char* s) {
  for (char* p = s; *p; ++p) *p = static_cast<char>(std::toupper(static_cast<byte>(*p)));
  return s;
}

void strip_linefeed(char* s) {
  const std::size_t n = std::strlen(s);
  if (n > 0 && s[n - 1] == '\n') s[n - 1] = '\0';
}

void showansasc(char* name) { Event(std::string("DisplayFile ") + name); }
void shell(char* command) { Event(std::string("Exec ") + command); }

namespace {
void WriteState(const char* outcome) {
  std::FILE* f = std::fopen("STATE.OUT", "wb");
  if (!f) return;
  std::fprintf(f, "security %d\nflags", user.level);
  for (int n = 1; n <= 32; ++n)
    if (user.aFlags.bits & (1ul << (n - 1))) std::fprintf(f, " %c%d", 'A' + (n - 1) / 8, (n - 1) % 8 + 1);
  std::fprintf(f, "\nkeys left %zu\nend %s\n", keys.size() - (nextKey < keys.size() ? nextKey : keys.size()), outcome);
  std::fclose(f);
}
}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: pb_question NAME KEYS [SECURITY [FLAGS]]\n");
    return 2;
  }
  keys = Decode(argv[2]);
  std::strcpy(user.name, "John Caller");
  user.level = argc > 3 ? std::atoi(argv[3]) : 10;
  if (argc > 4)
    for (const char* p = argv[4]; p[0] && p[1]; p += (p[2] == ',') ? 3 : 2)
      if (p[0] >= 'A' && p[0] <= 'D' && p[1] >= '1' && p[1] <= '8')
        user.aFlags.setflag((p[0] - 'A') * 8 + (p[1] - '0'));
  constexpr auto table = MakeTable(std::make_index_sequence<256>{});
  for (int i = 0; i < 256; ++i) menufunctions[i] = decltype(table)::table[i];
  std::string name = argv[1];
  const char* outcome = "script ended";
  try {
    questionnaire(name.data());
  } catch (const HungUp&) {
    outcome = "hung up: the caller's keys ran out";
  }
  std::fflush(stdout);
  WriteState(outcome);
  return 0;
}
