#include "terminal/terminal_console.h"

#include <fcntl.h>
#include <langinfo.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "terminal/child_process.h"
#include "text/cp437.h"
#include "files/regular_file.h"
#include "terminal/frame_writer.h"
#include "terminal/glyph_fallback.h"
#include "terminal/key_parser.h"
#include "terminal/shown_part.h"
#include "terminal/terminfo.h"
#include "text/visible_text.h"

// Last: term.h defines the long capability names (lines, columns, bell, ...)
// as macros.
#include <term.h>

namespace {

// The terminal's own cursor, as found at start-up. Neither the hidden shape
// nor an editing one, so putting it back means "give the terminal its own".
constexpr CursorShape kTerminalOwnCursor{0, 0};

constexpr int kDefaultEscDelayMs = 25;

// ---------------------------------------------------------------------------
// What the signal handlers reach, and nothing else lives outside the
// console: flags they set or read, and what the console sets before it
// installs them (the terminal's modes, the bytes that leave and enter the
// program's screen, built from terminfo whatever their length), which the
// handlers only read and write out.

volatile sig_atomic_t breakSignal = 0;       // SIGINT: acts as Ctrl-Break
volatile sig_atomic_t endSignal = 0;         // SIGHUP or SIGTERM: end cleanly
volatile sig_atomic_t resized = 0;           // SIGWINCH
volatile sig_atomic_t continued = 0;         // SIGCONT: the terminal needs a whole frame
volatile sig_atomic_t terminalRestored = 1;  // the terminal is as the shell had it
volatile sig_atomic_t shapeChanged = 0;      // the editing cursor's shape is on
volatile sig_atomic_t screenEntered = 0;     // the program's screen and keypad mode are on

struct HandlerState {
  termios shellModes{};
  termios ourModes{};
  bool haveShellModes = false;
  // Out of the program's screen; the reset of attributes and cursor, with
  // and without the cursor's shape; back into the program's screen.
  std::string leave, resetPlain, resetWithShape, enter;
};
HandlerState handlerState;

const std::vector<int>& EndingSignals() {
  static const std::vector<int> signals = [] {
    std::vector<int> s = {
        SIGQUIT,   SIGSEGV, SIGABRT,   SIGBUS,  SIGFPE,  SIGILL, SIGPIPE, SIGUSR1,
        SIGUSR2,   SIGALRM, SIGVTALRM, SIGPROF, SIGTRAP, SIGSYS, SIGXCPU, SIGIO,
#ifdef SIGSTKFLT
        SIGSTKFLT,
#endif
#ifdef SIGPWR
        SIGPWR,
#endif
    };
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) s.push_back(sig);
    return s;
  }();
  return signals;
}

// Async-signal-safe: the handlers write with it too. A terminal left
// non-blocking by another program is waited on for room. False when the
// bytes could not all be written: the terminal is gone (EIO after a
// hang-up), and there is nothing more to tell it.
bool WriteToTerminal(int fd, std::string_view bytes) { return WriteAll(fd, bytes, nullptr, WhenFull::Wait) == 0; }

void WriteOut(const std::string& bytes) { WriteToTerminal(STDOUT_FILENO, bytes); }

void RestoreFromHandler() {
  if (terminalRestored) return;
  if (screenEntered) WriteOut(handlerState.leave);
  WriteOut(shapeChanged ? handlerState.resetWithShape : handlerState.resetPlain);
  if (handlerState.haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.shellModes);
}

void FlagSignal(int sig) {
  const int saved = errno;
  if (sig == SIGINT)
    breakSignal = 1;
  else if (sig == SIGWINCH)
    resized = 1;
  else if (sig == SIGCONT)
    continued = 1;
  else
    endSignal = sig;
  errno = saved;
}

void EndingSignal(int sig) {
  RestoreFromHandler();
  terminalRestored = 1;
  RunEndCleanup();
  // SA_RESETHAND has put the default action back; the signal, raised again,
  // is delivered as the handler returns and ends the process as it would
  // have (a fault simply happens again).
  raise(sig);
}

// The signals that stop the process: from the keyboard (SIGTSTP) and for
// touching the terminal from the background (SIGTTIN, SIGTTOU).
constexpr int kStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

void InstallStop(int sig);

// Gives the terminal back, stops as the signal would have, and takes the
// terminal again once continued.
void StopSignal(int sig) {
  const int saved = errno;
  const bool had = !terminalRestored;
  if (had) {
    RestoreFromHandler();
    terminalRestored = 1;
  }
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  sigaction(sig, &dfl, nullptr);
  sigset_t stop;
  sigemptyset(&stop);
  sigaddset(&stop, sig);
  sigprocmask(SIG_UNBLOCK, &stop, nullptr);
  raise(sig);  // stops here until SIGCONT
  sigprocmask(SIG_BLOCK, &stop, nullptr);
  InstallStop(sig);
  if (had) {
    tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.ourModes);
    WriteOut(handlerState.enter);
    terminalRestored = 0;
  }
  continued = 1;
  errno = saved;
}

sigset_t BuildHandledSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGWINCH, SIGCONT}) sigaddset(&set, sig);
  for (int sig : kStopSignals) sigaddset(&set, sig);
  for (int sig : EndingSignals()) sigaddset(&set, sig);
  return set;
}

// Built before any handler is installed, so the handlers only read it.
const sigset_t& HandledSignals() {
  static const sigset_t set = BuildHandledSignals();
  return set;
}

// The signals that only set a flag for the key read to act on.
const sigset_t& WaitSignals() {
  static const sigset_t set = [] {
    sigset_t s;
    sigemptyset(&s);
    for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGWINCH, SIGCONT}) sigaddset(&s, sig);
    for (int sig : kStopSignals) sigaddset(&s, sig);
    return s;
  }();
  return set;
}

void InstallStop(int sig) {
  struct sigaction stop {};
  stop.sa_handler = StopSignal;
  stop.sa_mask = HandledSignals();
  sigdelset(&stop.sa_mask, SIGCONT);
  stop.sa_flags = 0;
  sigaction(sig, &stop, nullptr);
}

void InstallSignalHandlers() {
  struct sigaction flag {};
  flag.sa_handler = FlagSignal;
  sigemptyset(&flag.sa_mask);
  flag.sa_flags = 0;  // no SA_RESTART: a blocked wait wakes up at once
  for (int sig : {SIGINT, SIGHUP, SIGTERM, SIGWINCH, SIGCONT}) sigaction(sig, &flag, nullptr);
  struct sigaction ending {};
  ending.sa_handler = EndingSignal;
  ending.sa_mask = HandledSignals();
  ending.sa_flags = SA_RESETHAND;
  for (int sig : EndingSignals()) sigaction(sig, &ending, nullptr);
  // A file-size limit is then an ordinary write error (EFBIG).
  signal(SIGXFSZ, SIG_IGN);
  for (int sig : kStopSignals) InstallStop(sig);
}

std::string CapabilityOrEmpty(const char* name) {
  const char* value = TerminfoString(name);
  return value ? value : "";
}

int EscDelayMs() {
  const char* value = std::getenv("ESCDELAY");
  if (value == nullptr || *value == '\0') return kDefaultEscDelayMs;
  char* end = nullptr;
  const long ms = std::strtol(value, &end, 10);
  if (*end != '\0' || ms < 0 || ms > 60000) return kDefaultEscDelayMs;
  return static_cast<int>(ms);
}

// The message as lines for the normal screen, each control byte visible,
// the last one ended; nothing for an empty message.
std::string Lines(std::string_view message) {
  if (message.empty()) return {};
  std::string out = VisibleControls(message, true);
  if (out.back() != '\n') out += '\n';
  return out;
}

std::string DescribeTerm(const char* termName) {
  if (termName == nullptr || *termName == '\0') return "TERM is not set";
  return "TERM=" + VisibleControls(termName);
}

class TerminalConsole final : public Console {
 public:
  ~TerminalConsole() override;
  bool Open(std::string& error);

  void Present(const TextScreen& screen) override;
  KeyRead ReadKey() override;
  bool KeyAvailable() override;
  bool BreakRequested() override;
  int EndRequested() override;
  CursorShape InitialCursorShape() override { return kTerminalOwnCursor; }
  void SetCursorShape(CursorShape shape) override { shape_ = shape; }
  std::uint8_t VideoMode() override { return hasColour_ ? 3 : 7; }
  void ToneOn(unsigned) override { pendingOut_ += bell_; }
  void Sleep(unsigned milliseconds) override;
  bool RunChild(std::string_view program) override;
  [[noreturn]] void Terminate(int exitCode, EndKind kind, std::string_view message, const TextScreen& screen) override;

 private:
  static CursorLook LookOf(CursorShape shape);
  bool TooSmall() const { return rows_ < kLeastTerminalRows || cols_ < kScreenCols; }
  bool LoadTerminal(const char* termName, std::string& error);
  void PrepareHandlerState();
  void QuerySize();
  void Draw();
  void Send(const std::string& bytes);
  bool Fill(int timeoutMs, bool& closed);
  std::optional<DecodedKey> NextKey(bool escDelayExpired);
  void Restore();
  std::string ClosingLines(const TextScreen& screen) const;

  std::optional<FrameWriter> writer_;
  std::optional<KeyParser> parser_;
  bool utf8_ = true;
  bool hasColour_ = false;
  int rows_ = kScreenRows, cols_ = kScreenCols;
  int escDelayMs_ = kDefaultEscDelayMs;
  std::string bell_, clear_;
  std::string pendingOut_;  // goes out with the next frame (the bell, entering the screen)
  TextScreen frame_{};      // the cells last presented
  bool haveFrame_ = false;
  bool noticeShown_ = false;
  CursorShape shape_ = kTerminalOwnCursor;
  std::deque<DecodedKey> pendingKeys_;  // keys that KeyAvailable read ahead
  bool outputGone_ = false;             // a frame could not be written: the terminal is gone
};

// The terminal gone on output ends the run as it does on input, as after a
// hang-up.
int TerminalConsole::EndRequested() {
  if (endSignal != 0) return 128 + endSignal;
  return outputGone_ ? 128 + SIGHUP : 0;
}

TerminalConsole::~TerminalConsole() { Restore(); }

bool TerminalConsole::Open(std::string& error) {
  const char* termName = std::getenv("TERM");
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) {
    error = "askwrite: standard input and output must be a terminal (" + DescribeTerm(termName) + ")";
    return false;
  }
  if (termName == nullptr || *termName == '\0') {
    error = "askwrite: TERM is not set; set it to the terminal's type (for example xterm-256color)";
    return false;
  }
  std::setlocale(LC_ALL, "");
  utf8_ = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
  if (!LoadTerminal(termName, error)) return false;
  PrepareHandlerState();
  InstallSignalHandlers();
  if (handlerState.haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.ourModes);
  terminalRestored = 0;
  // The program's screen is entered with the first frame, in its write.
  pendingOut_ = handlerState.enter;
  // The terminal is asked who it is, in the same write: REP is used only
  // once the answer names a terminal known to repeat every glyph. Nothing
  // waits for it; a terminal that doesn't answer gets no REP.
  if (writer_->CanRepeat()) pendingOut_ += kVersionQuery;
  return true;
}

// The terminal type's capabilities, and the writer and key table built
// from them.
bool TerminalConsole::LoadTerminal(const char* termName, std::string& error) {
  int setupError = 0;
  if (setupterm(termName, STDOUT_FILENO, &setupError) != 0) {
    error = "askwrite: " + DescribeTerm(termName) + " is not a terminal type this system knows";
    return false;
  }
  const bool addressable = TerminfoString("cup") != nullptr && TerminfoString("clear") != nullptr;
  if (!addressable || std::strcmp(termName, "dumb") == 0) {
    error = "askwrite: " + DescribeTerm(termName) + " cannot place the cursor; askwrite needs a full-screen terminal";
    return false;
  }
  const TerminalCapabilities caps = CapabilitiesFromTerminfo(utf8_);
  hasColour_ = caps.colours >= 8 && !caps.setaf.empty() && !caps.setab.empty();
  writer_.emplace(caps);
  QuerySize();
  writer_->SetTerminalSize(rows_, cols_);
  parser_.emplace(BuildKeyTable(TerminfoString), utf8_);
  escDelayMs_ = EscDelayMs();
  bell_ = FrameWriter::Expand(CapabilityOrEmpty("bel"));
  clear_ = FrameWriter::Expand(caps.clear);
  return true;
}

// What the handlers need, set before they are installed.
void TerminalConsole::PrepareHandlerState() {
  HandlerState& h = handlerState;
  h.enter = writer_->EnterBytes();
  // Leaving the alternate screen may restore what entering it saved; the
  // attributes and the cursor are put right after it.
  h.leave = writer_->LeaveBytes();
  h.resetPlain = writer_->ResetBytes(false);
  h.resetWithShape = writer_->ResetBytes(true);
  h.haveShellModes = tcgetattr(STDIN_FILENO, &h.shellModes) == 0;
  termios& ours = h.ourModes;
  ours = h.shellModes;
  ours.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON);
  // No output processing: a line feed is the terminal's cursor-down.
  ours.c_oflag &= ~static_cast<tcflag_t>(OPOST);
  ours.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
  ours.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB);
  ours.c_cflag |= CS8;
  ours.c_cc[VMIN] = 1;
  ours.c_cc[VTIME] = 0;
}

void TerminalConsole::QuerySize() {
  winsize size{};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_row > 0 && size.ws_col > 0) {
    rows_ = size.ws_row;
    cols_ = size.ws_col;
    return;
  }
  const int rows = tigetnum("lines");
  const int cols = tigetnum("cols");
  rows_ = rows > 0 ? rows : kScreenRows;
  cols_ = cols > 0 ? cols : kScreenCols;
}

CursorLook TerminalConsole::LookOf(CursorShape shape) {
  if (shape.start & 0x20) return CursorLook::Hidden;
  if (shape == kEditCursorColour || shape == kEditCursorMono) return CursorLook::Editing;
  return CursorLook::TerminalOwn;
}

void TerminalConsole::Send(const std::string& bytes) {
  if (bytes.empty()) return;
  // A handler that restores the terminal must not cut into a sequence.
  const sigset_t handled = HandledSignals();
  sigset_t old;
  sigprocmask(SIG_BLOCK, &handled, &old);
  if (!WriteToTerminal(STDOUT_FILENO, bytes)) outputGone_ = true;
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void TerminalConsole::Present(const TextScreen& screen) {
  frame_ = screen;
  haveFrame_ = true;
  Draw();
}

void TerminalConsole::Draw() {
  if (continued) {
    // The stop gave the terminal back, its cursor shape included.
    continued = 0;
    writer_->Retake();
    noticeShown_ = false;
    resized = 1;  // the size may have changed while stopped
  }
  if (resized) {
    resized = 0;
    QuerySize();
    writer_->SetTerminalSize(rows_, cols_);
    writer_->Forget();
    noticeShown_ = false;
  }
  std::string out;
  out.swap(pendingOut_);
  if (TooSmall()) {
    if (!noticeShown_) writer_->RenderSizeNotice(out);
    noticeShown_ = true;
  } else {
    noticeShown_ = false;
    // A terminal of 24 rows shows the 24 that matter now.
    const TextScreen shown = ShownPart(frame_, FirstShownRow(frame_, rows_));
    writer_->Render({&shown, LookOf(shape_)}, out);
  }
  shapeChanged = writer_->ShapeChanged() ? 1 : 0;
  Send(out);
  screenEntered = 1;
}

bool TerminalConsole::Fill(int timeoutMs, bool& closed) {
  if (!pendingOut_.empty()) {
    std::string out;
    out.swap(pendingOut_);
    Send(out);
    screenEntered = 1;
  }
  // The signals that end a wait are blocked from the look at their flags
  // until ppoll unblocks them, atomically with going to sleep: one that
  // comes just before the wait interrupts it instead of being missed.
  sigset_t old;
  sigprocmask(SIG_BLOCK, &WaitSignals(), &old);
  if (breakSignal || endSignal || resized || continued) {
    sigprocmask(SIG_SETMASK, &old, nullptr);
    return true;
  }
  pollfd fds[1] = {{STDIN_FILENO, POLLIN, 0}};
  timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
  const int ready = ppoll(fds, 1, timeoutMs < 0 ? nullptr : &timeout, &old);
  sigprocmask(SIG_SETMASK, &old, nullptr);
  if (ready < 0) return true;  // a signal: its flag says what to do
  if (ready == 0) return false;
  if (fds[0].revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) {
    char buffer[4096];
    const ssize_t n = read(STDIN_FILENO, buffer, sizeof buffer);
    if (n > 0) {
      parser_->Feed(std::string_view(buffer, static_cast<std::size_t>(n)));
    } else if (n == 0 || (errno != EINTR && errno != EAGAIN)) {
      closed = true;  // end of input, or the terminal has gone
    }
  }
  return true;
}

std::optional<DecodedKey> TerminalConsole::NextKey(bool escDelayExpired) {
  std::optional<DecodedKey> next;
  while (std::optional<DecodedKey> key = parser_->Next(escDelayExpired)) {
    if (key->kind == DecodedKey::Kind::Ignore) continue;
    next = key;
    break;
  }
  // The answer to the version query, taken out of the keys on the way.
  if (const std::optional<std::string> version = parser_->TakeVersionReport())
    writer_->AllowRepeat(RepeatsEveryGlyph(*version));
  return next;
}

KeyRead TerminalConsole::ReadKey() {
  bool escDelayExpired = false;
  for (;;) {
    if (const int code = EndRequested(); code != 0) return {KeyRead::Kind::Closed, {}, code};
    if (breakSignal != 0) {
      breakSignal = 0;
      return {KeyRead::Kind::Break, {}, 255};
    }
    if (resized || continued) {
      if (haveFrame_) {
        Draw();
      } else {
        // Nothing shown yet: the first frame finds the size itself.
        continued = 0;
        resized = 0;
        QuerySize();
        writer_->SetTerminalSize(rows_, cols_);
        writer_->Forget();
      }
    }
    std::optional<DecodedKey> key;
    if (!pendingKeys_.empty()) {
      key = pendingKeys_.front();
      pendingKeys_.pop_front();
    } else {
      key = NextKey(escDelayExpired);
    }
    escDelayExpired = false;
    if (!key) {
      bool closed = false;
      // Sleeps until a byte or a signal arrives; only a half-read key
      // sequence has a deadline.
      const bool woke = Fill(parser_->WaitingForMore() ? escDelayMs_ : -1, closed);
      if (closed) return {KeyRead::Kind::Closed, {}, 128 + SIGHUP};
      if (!woke && parser_->WaitingForMore()) escDelayExpired = true;
      continue;
    }
    switch (key->kind) {
      case DecodedKey::Kind::Break:
        return {KeyRead::Kind::Break, {}, 255};
      case DecodedKey::Kind::Key:
        // Keys typed while only the size notice shows are not acted on.
        if (TooSmall()) continue;
        return {KeyRead::Kind::Key, key->key, 0};
      default:
        continue;
    }
  }
}

bool TerminalConsole::KeyAvailable() {
  if (!pendingKeys_.empty()) return true;
  bool closed = false;
  pollfd pfd{STDIN_FILENO, POLLIN, 0};
  if (poll(&pfd, 1, 0) > 0) Fill(0, closed);
  if (std::optional<DecodedKey> key = NextKey(false)) {
    pendingKeys_.push_back(*key);
    return true;
  }
  return false;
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
  // Out of the program's screen, then the frame's lines (the shell's own
  // notice) on the normal screen after a clear, as the child finds it.
  std::string out;
  if (screenEntered) {
    out.swap(pendingOut_);  // a bell still to go
    out += handlerState.leave;
  }
  pendingOut_.clear();
  out += writer_->ResetBytes();
  Send(out);
  screenEntered = 0;
  writer_->NoteReset();
  shapeChanged = 0;
  if (handlerState.haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.shellModes);
  terminalRestored = 1;
  WriteToTerminal(STDOUT_FILENO, clear_ + ClosingLines(frame_));

  // The child's stops are its own affair: the terminal is already given back.
  struct sigaction dfl {};
  struct sigaction old[std::size(kStopSignals)]{};
  dfl.sa_handler = SIG_DFL;
  sigemptyset(&dfl.sa_mask);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &dfl, &old[i]);
  const bool started = RunChildProgram(program);
  for (std::size_t i = 0; i < std::size(kStopSignals); ++i) sigaction(kStopSignals[i], &old[i], nullptr);

  if (handlerState.haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.ourModes);
  terminalRestored = 0;
  // The child drew over everything: the next frame repaints it all.
  pendingOut_ = handlerState.enter;
  writer_->Retake();
  resized = 1;
  if (haveFrame_) Draw();
  return started;
}

void TerminalConsole::Restore() {
  if (terminalRestored || !writer_) return;
  std::string out;
  if (screenEntered) out += handlerState.leave;
  out += writer_->ResetBytes();
  Send(out);
  screenEntered = 0;
  if (handlerState.haveShellModes) tcsetattr(STDIN_FILENO, TCSADRAIN, &handlerState.shellModes);
  terminalRestored = 1;
}

std::string TerminalConsole::ClosingLines(const TextScreen& screen) const {
  std::string out;
  for (const auto& row : screen.cells) {
    int last = kScreenCols - 1;
    while (last >= 0 && (row[last].ch == ' ' || row[last].ch == 0 || row[last].ch == 255)) --last;
    if (last < 0) continue;
    int currentAttr = -1;
    for (int col = 0; col <= last; ++col) {
      const Cell cell = row[col];
      if (cell.ch != ' ' && cell.attr != currentAttr) {
        currentAttr = cell.attr;
        out += writer_->PlainAttributeBytes(cell.attr);
      }
      if (utf8_) {
        AppendUtf8(out, Cp437ToUnicode(cell.ch));
      } else {
        const char ascii = GlyphFallback(cell.ch).ascii;
        out += ascii >= 32 && ascii < 127 ? ascii : '?';
      }
    }
    out += writer_->PlainAttributeBytes(7);
    out += '\n';
  }
  return out;
}

void TerminalConsole::Terminate(int exitCode, EndKind kind, std::string_view message, const TextScreen& screen) {
  pendingOut_.clear();
  Restore();
  switch (kind) {
    case EndKind::Normal: {
      WriteToTerminal(STDOUT_FILENO, ClosingLines(screen) + Lines(message));
      break;
    }
    case EndKind::Break:
      WriteToTerminal(STDOUT_FILENO, "^C\n" + Lines(message));
      break;
    case EndKind::Fatal:
      WriteToTerminal(STDERR_FILENO, Lines(message));
      break;
    case EndKind::InputEnded:
      // The terminal may be gone: what there is to say goes to standard
      // error, which may be somewhere else.
      WriteToTerminal(STDERR_FILENO, Lines(message));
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
