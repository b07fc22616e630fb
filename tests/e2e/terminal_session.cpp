/*
 * Runs a program on a pseudo-terminal and feeds what it prints to a libvterm screen, which the
 * tests then read cell by cell. The constructor builds the scratch directory, the emulator and the
 * child process, in that order. From then on the program's output is read only in Pump, which
 * WaitFor calls in a loop, so nothing new reaches the screen or output_ except during a wait.
 * Keystrokes and the emulator's replies both leave through Send. Once exited_ is set, reading and
 * sending stop and WaitExit can collect the child.
 */
#include "terminal_session.h"
#include "text/cp437.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vterm.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

namespace {

using Clock = std::chrono::steady_clock;

int SetTermPropCallback(VTermProp prop, VTermValue* value, void* user) {
  auto* session = static_cast<TerminalSession*>(user);
  switch (prop) {
    case VTERM_PROP_ALTSCREEN:
    case VTERM_PROP_CURSORVISIBLE:
      session->NoteTermProp(prop, value->boolean != 0, 0);
      break;
    case VTERM_PROP_CURSORSHAPE:
      session->NoteTermProp(prop, false, value->number);
      break;
    default:
      break;
  }
  // A zero here would tell libvterm that the change is refused, and it would not switch to the
  // alternate screen.
  return 1;
}

void OutputCallbackFn(const char* bytes, std::size_t length, void* user) {
  static_cast<TerminalSession*>(user)->AnswerTerminalQuery(bytes, length);
}

// ASKWRITE.CFG with the default settings: the .Q-A and .SVY prefixes as
// counted texts of capacity 40, then the four switches.
std::string DefaultConfigBytes() {
  std::string bytes;
  for (std::string_view prefix : {std::string_view("C:\\RA\\"), std::string_view("C:\\RA\\ASKWRITE\\")}) {
    // One length byte and 40 bytes of text: "C:\RA\" gives a 6, its six characters and 34 zeros.
    std::string field(41, '\0');
    field[0] = static_cast<char>(prefix.size());
    field.replace(1, prefix.size(), prefix);
    bytes += field;
  }
  // The explicit length keeps the zero bytes; without it the string would end after the first
  // switch.
  bytes += std::string("\x01\x00\x01\x00", 4);
  return bytes;
}

void AppendCellUtf8(std::string& out, const VTermScreenCell& cell) {
  // A cell never written to holds no character; a space keeps the later columns in place.
  if (cell.chars[0] == 0) {
    out += ' ';
    return;
  }
  for (int i = 0; i < VTERM_MAX_CHARS_PER_CELL && cell.chars[i] != 0; ++i)
    AppendUtf8(out, static_cast<char32_t>(cell.chars[i]));
}

}  // namespace

TerminalSession::TerminalSession(const std::string& program, const SessionOptions& options)
    : rows_(options.rows), cols_(options.cols), versionAnswer_(options.versionAnswer) {
  // mkdtemp overwrites the X's in place, so scratch holds the real name afterwards.
  std::string scratch = (std::filesystem::temp_directory_path() / "askwrite-e2e-XXXXXX").string();
  if (mkdtemp(scratch.data()) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  dir_ = scratch;
  if (options.writeConfig) {
    std::ofstream(dir_ / "ASKWRITE.CFG", std::ios::binary) << DefaultConfigBytes();
  }

  vt_ = vterm_new(rows_, cols_);
  vterm_set_utf8(vt_, 1);
  screen_ = vterm_obtain_screen(vt_);
  // libvterm keeps the pointer, so the table must outlive the constructor. All sessions share it;
  // the user pointer tells them apart.
  static VTermScreenCallbacks callbacks{};
  callbacks.settermprop = SetTermPropCallback;
  vterm_screen_set_callbacks(screen_, &callbacks, this);
  vterm_screen_enable_altscreen(screen_, 1);
  vterm_screen_reset(screen_, 1);
  vterm_output_set_callback(vt_, OutputCallbackFn, this);

  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows_);
  size.ws_col = static_cast<unsigned short>(cols_);
  pid_ = forkpty(&master_, nullptr, nullptr, &size);
  if (pid_ < 0) throw std::runtime_error(std::string("forkpty: ") + std::strerror(errno));
  if (pid_ == 0) {
    // The directory changes before the exec, so a relative program path is looked up from the
    // scratch directory. Exit code 126 means this step failed, 127 that the exec did.
    if (chdir(dir_.c_str()) != 0) _exit(126);
    const char* path = std::getenv("PATH");
    // Copied because clearenv may invalidate what getenv returned.
    const std::string keepPath = path ? path : "/usr/bin:/bin";
    clearenv();
    setenv("PATH", keepPath.c_str(), 1);
    setenv("HOME", dir_.c_str(), 1);
    if (!options.term.empty()) setenv("TERM", options.term.c_str(), 1);
    if (!options.lang.empty()) setenv("LANG", options.lang.c_str(), 1);
    // Set last, so a test's entry replaces a PATH, HOME, TERM or LANG set above.
    for (const auto& [name, value] : options.env) setenv(name.c_str(), value.c_str(), 1);
    execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
}

TerminalSession::~TerminalSession() {
  // A reaped pid may already belong to another process, so only an uncollected child is killed.
  if (!reaped_ && pid_ > 0) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  if (master_ >= 0) close(master_);
  if (vt_) vterm_free(vt_);
  std::error_code ignored;
  std::filesystem::remove_all(dir_, ignored);
}

void TerminalSession::NoteTermProp(int prop, bool flag, int number) {
  if (prop == VTERM_PROP_ALTSCREEN) altScreen_ = flag;
  if (prop == VTERM_PROP_CURSORVISIBLE) cursorVisible_ = flag;
  if (prop == VTERM_PROP_CURSORSHAPE) cursorShape_ = number;
}

// Runs inside vterm_input_write, so an answer goes out while Pump is still handling the query.
void TerminalSession::AnswerTerminalQuery(const char* bytes, std::size_t length) {
  Send(std::string_view(bytes, length));
}

void TerminalSession::Send(std::string_view bytes) {
  while (!bytes.empty() && !exited_) {
    const ssize_t n = write(master_, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

// Does at most one poll and one read, so WaitFor can test its condition after each chunk. An
// interrupted poll counts as nothing read, and WaitFor tries again with the time left.
void TerminalSession::Pump(int timeoutMs) {
  if (exited_) return;
  pollfd pfd{master_, POLLIN, 0};
  const int ready = poll(&pfd, 1, timeoutMs);
  if (ready <= 0) return;
  char buffer[8192];
  const ssize_t n = read(master_, buffer, sizeof buffer);
  if (n > 0) {
    output_.append(buffer, static_cast<std::size_t>(n));
    vterm_input_write(vt_, buffer, static_cast<std::size_t>(n));
    // Searches all the output so far, since a query may be split between two reads.
    if (!versionAnswer_.empty() && !versionAnswered_ && output_.find("\x1b[>0q") != std::string::npos) {
      versionAnswered_ = true;
      Send("\x1bP>|" + versionAnswer_ + "\x1b\\");
    }
  } else if (n == 0 || errno == EIO) {
    exited_ = true;  // every holder of the slave side has closed it
  }
}

bool TerminalSession::WaitFor(const std::function<bool()>& condition, int timeoutMs) {
  const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
  for (;;) {
    if (condition()) return true;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    // The last chunk may have met the condition, so it is tested once more at the deadline or
    // after the program's exit.
    if (left <= 0 || exited_) return condition();
    Pump(static_cast<int>(left));
  }
}

bool TerminalSession::WaitForText(int row, int col, std::string_view utf8, int timeoutMs) {
  // The length in cells of a UTF-8 text: its bytes that start a character.
  int cells = 0;
  // "é" is C3 A9: C3 counts and A9 does not, giving one cell. This holds for characters one cell
  // wide.
  for (unsigned char c : utf8) cells += (c & 0xC0) != 0x80;
  return WaitFor([&] { return Text(row, col, cells) == utf8; }, timeoutMs);
}

bool TerminalSession::WaitForRaw(std::string_view bytes, std::size_t from, int timeoutMs) {
  return WaitFor([&] { return output_.find(bytes, from) != std::string::npos; }, timeoutMs);
}

int TerminalSession::HangUp() {
  close(master_);
  master_ = -1;
  // With the descriptor closed, no read can report the end, so it is noted here. WaitExit then
  // goes straight to waitpid, which blocks until the program ends.
  exited_ = true;
  return WaitExit(0);
}

int TerminalSession::WaitExit(int timeoutMs) {
  if (!WaitFor([&] { return exited_; }, timeoutMs)) return -1;
  // A child can be collected only once; later calls return the stored status.
  if (!reaped_) {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    reaped_ = true;
    // A program ended by SIGKILL, signal 9, gives 137.
    exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  return exitStatus_;
}

std::string TerminalSession::Text(int row, int col, int length) const {
  std::string out;
  // Clipped at the right edge: on 80 columns, ten cells from column 78 yield three.
  for (int c = col; c < col + length && c <= cols_; ++c) {
    VTermScreenCell cell;
    vterm_screen_get_cell(screen_, VTermPos{row - 1, c - 1}, &cell);
    AppendCellUtf8(out, cell);
  }
  return out;
}

std::string TerminalSession::RowText(int row) const {
  std::string text = Text(row, 1, cols_);
  // In a blank row the search gives npos, and adding 1 wraps to 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

CellColours TerminalSession::Colours(int row, int col) const {
  VTermScreenCell cell;
  vterm_screen_get_cell(screen_, VTermPos{row - 1, col - 1}, &cell);
  CellColours colours;
  // Default and direct RGB colours both leave the -1 in place.
  if (VTERM_COLOR_IS_INDEXED(&cell.fg) && !VTERM_COLOR_IS_DEFAULT_FG(&cell.fg)) colours.fg = cell.fg.indexed.idx;
  if (VTERM_COLOR_IS_INDEXED(&cell.bg) && !VTERM_COLOR_IS_DEFAULT_BG(&cell.bg)) colours.bg = cell.bg.indexed.idx;
  colours.bold = cell.attrs.bold != 0;
  colours.blink = cell.attrs.blink != 0;
  colours.reverse = cell.attrs.reverse != 0;
  return colours;
}

std::pair<int, int> TerminalSession::cursorPosition() const {
  VTermPos pos;
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return {pos.row + 1, pos.col + 1};
}

std::string TerminalSession::Dump() const {
  std::string out;
  for (int row = 1; row <= rows_; ++row) out += RowText(row) + "\n";
  return out;
}

void TerminalSession::Resize(int rows, int cols) {
  // Text and Dump take their bounds from these, so they must change together with the emulator's
  // size and the kernel's. What the program redraws shows up only in a later wait.
  rows_ = rows;
  cols_ = cols;
  vterm_set_size(vt_, rows, cols);
  winsize size{};
  size.ws_row = static_cast<unsigned short>(rows);
  size.ws_col = static_cast<unsigned short>(cols);
  ioctl(master_, TIOCSWINSZ, &size);  // the kernel sends SIGWINCH
}

OwnDir::OwnDir(std::string_view prefix) {
  std::string name = (std::filesystem::temp_directory_path() / (std::string(prefix) + "-XXXXXX")).string();
  // If this throws, the destructor does not run, so nothing is removed.
  if (mkdtemp(name.data()) == nullptr) throw std::runtime_error(std::string("mkdtemp: ") + std::strerror(errno));
  path = name;
}

OwnDir::~OwnDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path, ignored);
}
