#include "screen/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "screen/cp437.h"
#include "screen/glyph_fallback.h"
#include "screen/key_decoding.h"

// Last: term.h defines capability names (lines, columns, bell, ...) as macros.
#include <curses.h>
#include <term.h>

namespace {

// The terminal's own cursor, as found at start-up. Neither the hidden shape
// nor an editing one, so putting it back means "give the terminal its own".
constexpr CursorShape kTerminalOwnCursor{0, 0};

// How long one key read waits before it looks at the signal flags and the
// terminal's size again.
constexpr int kReadTimeoutMs = 100;
constexpr int kDefaultEscDelayMs = 25;

// DOS colour numbers order blue and red the other way round from ANSI.
constexpr std::array<short, 8> kDosToAnsi = {0, 4, 2, 6, 1, 5, 3, 7};

// --- State the signal handlers touch. Set up before the handlers are
// installed and only read by them.
volatile sig_atomic_t breakSignal = 0;  // SIGINT: acts as Ctrl-Break
volatile sig_atomic_t endSignal = 0;    // SIGHUP or SIGTERM: end cleanly
volatile sig_atomic_t terminalRestored = 1;
termios shellModes{};
bool haveShellModes = false;
// The bytes that take the terminal out of our modes (attributes off,
// cursor normal and its shape, keypad off, alternate screen left), built
// from terminfo when the terminal is opened so a crash handler only has to
// write them.
char restoreBytes[512];
std::size_t restoreLength = 0;

constexpr std::array<int, 6> kCrashSignals = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void FlagSignal(int sig) {
  if (sig == SIGINT)
    breakSignal = 1;
  else
    endSignal = sig;
}

void CrashSignal(int sig) {
  if (!terminalRestored) {
    if (restoreLength > 0) {
      const ssize_t ignored = write(STDOUT_FILENO, restoreBytes, restoreLength);
      (void)ignored;
    }
    if (haveShellModes) tcsetattr(STDIN_FILENO, TCSANOW, &shellModes);
  }
  RunEndCleanup();
  // SA_RESETHAND has put the default action back; it runs when we return.
  raise(sig);
}

void InstallSignalHandlers() {
  struct sigaction flag{};
  flag.sa_handler = FlagSignal;
  sigemptyset(&flag.sa_mask);
  flag.sa_flags = 0;  // no SA_RESTART: a blocked read wakes up at once
  for (int sig : {SIGINT, SIGHUP, SIGTERM}) sigaction(sig, &flag, nullptr);
  struct sigaction crash{};
  crash.sa_handler = CrashSignal;
  sigemptyset(&crash.sa_mask);
  crash.sa_flags = SA_RESETHAND;
  for (int sig : kCrashSignals) sigaction(sig, &crash, nullptr);
}

// A child starts with every disposition we changed back at its default.
void DefaultSignalsForChild() {
  struct sigaction dfl{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGTSTP, SIGWINCH, SIGPIPE}) sigaction(sig, &dfl, nullptr);
  for (int sig : kCrashSignals) sigaction(sig, &dfl, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
}

const char* Capability(const char* name) {
  char* value = tigetstr(name);
  if (value == nullptr || value == reinterpret_cast<char*>(-1)) return nullptr;
  return value;
}

// tputs sends through a function with no context; it collects here.
std::string* tputsSink = nullptr;
int CollectByte(int c) {
  if (tputsSink) *tputsSink += static_cast<char>(c);
  return c;
}

// ncurses's own output routine: appends a byte to the library's output
// buffer. Not in its headers, but exported by every ncurses 6 built with
// the SCREEN-pointer functions; weak, so that without it the cursor's look
// goes out through curs_set and a write of its own.
extern "C" int _nc_outch_sp(SCREEN*, int) __attribute__((weak));
int (*const NcursesOutputByte)(SCREEN*, int) = _nc_outch_sp;

// A terminfo string with its padding applied, as bytes to write.
std::string Expand(const char* capability) {
  std::string out;
  if (capability == nullptr) return out;
  tputsSink = &out;
  tputs(capability, 1, CollectByte);
  tputsSink = nullptr;
  return out;
}

void WriteAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;  // the terminal is gone; nothing more to tell it
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

class TerminalConsole final : public Console {
 public:
  bool Open(std::string& error);

  void Present(const TextScreen& screen) override;
  KeyRead ReadKey() override;
  bool KeyAvailable() override;
  bool BreakRequested() override;
  CursorShape InitialCursorShape() override { return kTerminalOwnCursor; }
  void SetCursorShape(CursorShape shape) override { shape_ = shape; }
  std::uint8_t VideoMode() override { return hasColour_ ? 3 : 7; }
  void ToneOn(unsigned) override { beep(); }
  void ToneOff() override {}
  void Sleep(unsigned milliseconds) override;
  bool RunChild(std::string_view program) override;
  [[noreturn]] void Terminate(int exitCode, EndKind kind, std::string_view message,
                              const TextScreen& screen) override;

 private:
  enum class CursorLook { Unknown, Hidden, Editing, TerminalOwn };
  struct RawRead {
    int status = ERR;
    wint_t ch = 0;
  };

  static CursorLook LookOf(CursorShape shape);
  static bool TooSmall() { return LINES < kScreenRows || COLS < kScreenCols; }
  short PairNumber(int fg, int bg) const;
  void InitColours();
  void BuildRestoreBytes();
  void Draw();
  void DrawSizeNotice();
  void PutCell(int row, int col, Cell cell);
  void ApplyCursorLook(CursorLook look);
  bool InputGone();
  void Restore();
  void WriteClosingLines(const TextScreen& screen);
  std::string AttrSequence(std::uint8_t attr) const;

  SCREEN* term_ = nullptr;
  bool utf8_ = true;
  bool hasColour_ = false;
  bool colours16_ = false;
  RuntimeKeyCodes runtimeKeys_;
  const char* cursorStyle_ = nullptr;       // Ss
  const char* cursorStyleReset_ = nullptr;  // Se
  TextScreen frame_{};                      // the cells last presented
  bool haveFrame_ = false;
  bool noticeShown_ = false;
  CursorShape shape_ = kTerminalOwnCursor;
  CursorLook sentLook_ = CursorLook::Unknown;
  bool havePending_ = false;  // a read that KeyAvailable took ahead
  RawRead pending_{};
  int failedReads_ = 0;
  bool restored_ = false;
};

bool TerminalConsole::Open(std::string& error) {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "askwrite: standard input and output must be a terminal";
    return false;
  }
  const char* termName = std::getenv("TERM");
  if (termName == nullptr || *termName == '\0') {
    error = "askwrite: TERM is not set; set it to the terminal's type (for example xterm-256color)";
    return false;
  }
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;

  // Check the terminal type quietly first: newterm would print its own
  // complaint, and a type without cursor addressing would give a garbled
  // screen.
  int setupError = 0;
  if (setupterm(termName, STDOUT_FILENO, &setupError) != OK) {
    error = std::string("askwrite: TERM=") + termName + " is not a terminal type this system knows";
    return false;
  }
  const bool addressable = Capability("cup") != nullptr && Capability("clear") != nullptr;
  del_curterm(cur_term);
  if (!addressable || std::strcmp(termName, "dumb") == 0) {
    error = std::string("askwrite: TERM=") + termName +
            " cannot place the cursor; askwrite needs a full-screen terminal";
    return false;
  }

  haveShellModes = tcgetattr(STDIN_FILENO, &shellModes) == 0;
  term_ = newterm(termName, stdout, stdin);
  if (term_ == nullptr) {
    error = std::string("askwrite: cannot open the terminal (TERM=") + termName + ")";
    return false;
  }
  set_term(term_);
  if (std::getenv("ESCDELAY") == nullptr) set_escdelay(kDefaultEscDelayMs);
  raw();
  noecho();
  nonl();
  keypad(stdscr, TRUE);
  intrflush(stdscr, FALSE);
  meta(stdscr, TRUE);
  scrollok(stdscr, FALSE);
  leaveok(stdscr, TRUE);
  wtimeout(stdscr, kReadTimeoutMs);
  InitColours();
  // Until the screen has once been suspended and resumed, ncurses 6.4
  // flushes its output after every cursor move of an update, so a frame
  // went out as dozens of small writes. One endwin/doupdate cycle before
  // the first frame makes every later update a single write.
  endwin();
  doupdate();

  cursorStyle_ = Capability("Ss");
  cursorStyleReset_ = Capability("Se");

  for (const TerminfoKeyName& k : kTerminfoKeyNames) {
    const char* sequence = Capability(k.name);
    if (sequence != nullptr) runtimeKeys_.Add(key_defined(sequence), k.scan);
  }
  // Only sequences the library knows nothing of, not even as a prefix of
  // a longer one (key_defined is then -1).
  for (const ExtraKeySequence& k : kExtraKeySequences)
    if (key_defined(k.sequence) == 0) define_key(k.sequence, kPrivateKeyBase + k.scan);

  BuildRestoreBytes();
  terminalRestored = 0;
  InstallSignalHandlers();
  return true;
}

void TerminalConsole::InitColours() {
  hasColour_ = has_colors();
  if (!hasColour_) return;
  start_color();
  colours16_ = COLORS >= 16 && COLOR_PAIRS >= 129;
  // The library ends every update by going back to pair 0. With 16 colours
  // pair 0 is left as the terminal's own colours and no cell uses it, which
  // makes that return 10 bytes shorter on every frame. With 8 colours pair
  // 0 is light grey on black (attribute 7), the commonest cell, and that
  // also holds on terminals with only 64 pairs.
  if (colours16_)
    use_default_colors();
  else
    assume_default_colors(COLOR_WHITE, COLOR_BLACK);
  const int foregrounds = colours16_ ? 16 : 8;
  for (int bg = 0; bg < 8; ++bg)
    for (int fg = 0; fg < foregrounds; ++fg) {
      const short pair = PairNumber(fg, bg);
      if (pair == 0) continue;
      const short ansiFg = static_cast<short>(kDosToAnsi[fg & 7] + ((fg & 8) ? 8 : 0));
      init_pair(pair, ansiFg, kDosToAnsi[bg]);
    }
}

short TerminalConsole::PairNumber(int fg, int bg) const {
  if (colours16_) return static_cast<short>(1 + fg + 16 * bg);
  // fg XOR 7 puts light grey on black at pair 0.
  return static_cast<short>(((fg & 7) ^ 7) + 8 * bg);
}

void TerminalConsole::BuildRestoreBytes() {
  std::string bytes;
  for (const char* name : {"sgr0", "cnorm", "Se", "rmkx", "rmcup"}) bytes += Expand(Capability(name));
  restoreLength = std::min(bytes.size(), sizeof restoreBytes);
  std::memcpy(restoreBytes, bytes.data(), restoreLength);
}

void TerminalConsole::Present(const TextScreen& screen) {
  frame_ = screen;
  haveFrame_ = true;
  Draw();
}

void TerminalConsole::Draw() {
  if (TooSmall()) {
    DrawSizeNotice();
    return;
  }
  if (noticeShown_) {
    werase(stdscr);
    noticeShown_ = false;
  }
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col) PutCell(row, col, frame_.cells[row][col]);
  const CursorLook look = LookOf(shape_);
  // The cursor's look goes first, into the same write as the update: a
  // hidden cursor does not wander over the cells being drawn, and a hidden
  // cursor need not be parked after every update.
  ApplyCursorLook(look);
  if (look == CursorLook::Hidden) {
    leaveok(stdscr, TRUE);
  } else {
    leaveok(stdscr, FALSE);
    wmove(stdscr, frame_.cursorRow - 1, frame_.cursorCol - 1);
  }
  wnoutrefresh(stdscr);
  doupdate();
}

void TerminalConsole::DrawSizeNotice() {
  werase(stdscr);
  const std::string first = "Askwrite needs a terminal of at least 80 x 25.";
  const std::string second =
      "This one is " + std::to_string(COLS) + " x " + std::to_string(LINES) + "; please make it larger.";
  int row = LINES / 2 - 1;
  if (row < 0) row = 0;
  for (const std::string* text : {&first, &second}) {
    const int col = COLS > static_cast<int>(text->size()) ? (COLS - static_cast<int>(text->size())) / 2 : 0;
    mvwaddnstr(stdscr, row++, col, text->c_str(), COLS);
  }
  leaveok(stdscr, TRUE);
  ApplyCursorLook(CursorLook::Hidden);
  wnoutrefresh(stdscr);
  doupdate();
  noticeShown_ = true;
}

void TerminalConsole::PutCell(int row, int col, Cell cell) {
  const int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  attr_t attrs = A_NORMAL;
  short pair = 0;
  if (hasColour_) {
    pair = PairNumber(fg, bg);
    if (!colours16_ && (fg & 8)) attrs |= A_BOLD;
  } else {
    if (bg != 0) attrs |= A_REVERSE;
    if (fg & 8) attrs |= A_BOLD;
  }
  if (cell.attr & 128) attrs |= A_BLINK;
  if (utf8_) {
    wchar_t text[2] = {static_cast<wchar_t>(Cp437ToUnicode(cell.ch)), L'\0'};
    cchar_t cc;
    setcchar(&cc, text, attrs, pair, nullptr);
    mvwadd_wch(stdscr, row, col, &cc);
  } else {
    const FallbackGlyph glyph = GlyphFallback(cell.ch);
    const chtype ch = glyph.acs != 0 ? NCURSES_ACS(glyph.acs) : static_cast<unsigned char>(glyph.ascii);
    mvwaddch(stdscr, row, col, ch | attrs | COLOR_PAIR(pair));
  }
}

TerminalConsole::CursorLook TerminalConsole::LookOf(CursorShape shape) {
  if (shape.start & 0x20) return CursorLook::Hidden;
  if (shape == kEditCursorColour || shape == kEditCursorMono) return CursorLook::Editing;
  return CursorLook::TerminalOwn;
}

void TerminalConsole::ApplyCursorLook(CursorLook look) {
  if (look == sentLook_) return;
  sentLook_ = look;
  const bool visible = look != CursorLook::Hidden;
  std::string style;
  if (look == CursorLook::Editing) {
    if (cursorStyle_) style = Expand(tiparm(cursorStyle_, 4));  // steady underline
  } else if (visible) {
    style = Expand(cursorStyleReset_);
  }
  if (NcursesOutputByte != nullptr) {
    // Into the library's output buffer, so the doupdate that follows sends
    // it with the update in one write (curs_set would flush it at once, a
    // write of its own). The library's idea of the cursor then stays as it
    // was; Restore and RunChild show the cursor themselves.
    const std::string bytes = Expand(Capability(visible ? "cnorm" : "civis")) + style;
    for (char c : bytes) NcursesOutputByte(term_, static_cast<unsigned char>(c));
    return;
  }
  curs_set(visible ? 1 : 0);
  // curs_set has flushed the library's own output, so these follow it.
  std::fflush(stdout);
  WriteAll(STDOUT_FILENO, style);
}

bool TerminalConsole::InputGone() {
  if (errno == EIO) return true;
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  if (poll(&pfd, 1, 0) < 0) return false;
  if (pfd.revents & (POLLHUP | POLLERR | POLLNVAL)) return true;
  // Input said to be ready that still reads as nothing is an end of file.
  if (pfd.revents & POLLIN) return ++failedReads_ >= 3;
  failedReads_ = 0;
  return false;
}

KeyRead TerminalConsole::ReadKey() {
  for (;;) {
    if (endSignal != 0) return {KeyRead::Kind::Closed, {}, 128 + endSignal};
    if (breakSignal != 0) {
      breakSignal = 0;
      return {KeyRead::Kind::Break, {}, 255};
    }
    RawRead raw;
    if (havePending_) {
      raw = pending_;
      havePending_ = false;
    } else {
      errno = 0;
      raw.status = wget_wch(stdscr, &raw.ch);
    }
    if (raw.status == ERR) {
      if (endSignal == 0 && breakSignal == 0 && InputGone()) return {KeyRead::Kind::Closed, {}, 128 + SIGHUP};
      continue;
    }
    failedReads_ = 0;
    const DecodedKey key = raw.status == KEY_CODE_YES ? DecodeKeyCode(static_cast<int>(raw.ch), runtimeKeys_)
                                                      : DecodeCharacter(static_cast<char32_t>(raw.ch));
    switch (key.kind) {
      case DecodedKey::Kind::Break:
        return {KeyRead::Kind::Break, {}, 255};
      case DecodedKey::Kind::Resize:
        if (haveFrame_) Draw();
        continue;
      case DecodedKey::Kind::Ignore:
        continue;
      case DecodedKey::Kind::Key:
        // Keys typed while only the size notice shows are not acted on.
        if (TooSmall()) continue;
        return {KeyRead::Kind::Key, key.key, 0};
    }
  }
}

bool TerminalConsole::KeyAvailable() {
  while (!havePending_) {
    wtimeout(stdscr, 0);
    RawRead raw;
    raw.status = wget_wch(stdscr, &raw.ch);
    wtimeout(stdscr, kReadTimeoutMs);
    if (raw.status == ERR) return false;
    if (raw.status == KEY_CODE_YES) {
      const DecodedKey key = DecodeKeyCode(static_cast<int>(raw.ch), runtimeKeys_);
      if (key.kind == DecodedKey::Kind::Resize) {
        if (haveFrame_) Draw();
        continue;
      }
      if (key.kind == DecodedKey::Kind::Ignore) continue;
    }
    pending_ = raw;
    havePending_ = true;
  }
  return true;
}

bool TerminalConsole::BreakRequested() {
  if (breakSignal == 0) return false;
  breakSignal = 0;
  return true;
}

void TerminalConsole::Sleep(unsigned milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000), static_cast<long>(milliseconds % 1000) * 1000000L};
  while (clock_nanosleep(CLOCK_MONOTONIC, 0, &left, &left) == EINTR) {
  }
}

bool TerminalConsole::RunChild(std::string_view program) {
  const std::string path(program);
  def_prog_mode();
  endwin();
  // The library does not know the cursor was hidden (see ApplyCursorLook).
  WriteAll(STDOUT_FILENO, Expand(Capability("cnorm")) + Expand(cursorStyleReset_));
  sentLook_ = CursorLook::Unknown;

  // The child reports a failed exec through a pipe that a successful one
  // closes.
  int report[2];
  bool started = false;
  if (pipe2(report, O_CLOEXEC) == 0) {
    struct sigaction ignore{}, oldInt{}, oldQuit{};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGINT, &ignore, &oldInt);
    sigaction(SIGQUIT, &ignore, &oldQuit);
    const pid_t pid = fork();
    if (pid == 0) {
      DefaultSignalsForChild();
      close(report[0]);
      execl(path.c_str(), path.c_str(), static_cast<char*>(nullptr));
      const int reason = errno;
      const ssize_t ignored = write(report[1], &reason, sizeof reason);
      (void)ignored;
      _exit(127);
    }
    close(report[1]);
    if (pid > 0) {
      int reason = 0;
      ssize_t n;
      do n = read(report[0], &reason, sizeof reason);
      while (n < 0 && errno == EINTR);
      started = n == 0;
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }
    close(report[0]);
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
  }

  reset_prog_mode();
  // The child drew over everything: the next update repaints it all.
  clearok(curscr, TRUE);
  if (haveFrame_) Draw();
  return started;
}

void TerminalConsole::Restore() {
  if (restored_) return;
  restored_ = true;
  terminalRestored = 1;
  if (!isendwin()) {
    curs_set(1);
    endwin();
  }
  std::fflush(stdout);
  // The library need not know the cursor was hidden (see ApplyCursorLook).
  WriteAll(STDOUT_FILENO, Expand(Capability("cnorm")) + Expand(cursorStyleReset_));
  if (haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &shellModes);
}

std::string TerminalConsole::AttrSequence(std::uint8_t attr) const {
  std::string out = Expand(Capability("sgr0"));
  if ((attr & 127) == 7 || !hasColour_) return out;
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  const int ansiFg = kDosToAnsi[fg & 7] + ((fg & 8) && colours16_ ? 8 : 0);
  if ((fg & 8) && !colours16_) out += Expand(Capability("bold"));
  if (const char* setaf = Capability("setaf")) out += Expand(tiparm(setaf, ansiFg));
  if (bg != 0)
    if (const char* setab = Capability("setab")) out += Expand(tiparm(setab, kDosToAnsi[bg]));
  return out;
}

void TerminalConsole::WriteClosingLines(const TextScreen& screen) {
  std::string out;
  const std::string reset = Expand(Capability("sgr0"));
  for (const auto& row : screen.cells) {
    int last = kScreenCols - 1;
    while (last >= 0 && (row[last].ch == ' ' || row[last].ch == 0 || row[last].ch == 255)) --last;
    if (last < 0) continue;
    int currentAttr = -1;
    for (int col = 0; col <= last; ++col) {
      const Cell cell = row[col];
      if (cell.ch != ' ' && cell.attr != currentAttr) {
        currentAttr = cell.attr;
        out += AttrSequence(cell.attr);
      }
      if (utf8_)
        AppendUtf8(out, Cp437ToUnicode(cell.ch));
      else
        out += GlyphFallback(cell.ch).ascii;
    }
    out += reset;
    out += '\n';
  }
  WriteAll(STDOUT_FILENO, out);
}

void TerminalConsole::Terminate(int exitCode, EndKind kind, std::string_view message,
                                const TextScreen& screen) {
  Restore();
  switch (kind) {
    case EndKind::Normal:
      WriteClosingLines(screen);
      break;
    case EndKind::Break:
      WriteAll(STDOUT_FILENO, "^C\n");
      break;
    case EndKind::Fatal:
      WriteAll(STDERR_FILENO, std::string(message) + "\n");
      break;
    case EndKind::InputEnded:
      break;
  }
  RunEndCleanup();
  _exit(exitCode);
}

}  // namespace

std::unique_ptr<Console> OpenTerminalConsole(std::string& error) {
  auto console = std::make_unique<TerminalConsole>();
  if (!console->Open(error)) return nullptr;
  return console;
}
