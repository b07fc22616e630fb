// A stand-in program for exercising the terminal backend alone. It presents
// a frame after each key and then writes a marker (an OSC sequence that
// terminals ignore), so the measuring side can count each update's bytes.
//   f: change every cell    any other key: change one cell
//   e, h, r: the editing cursor at row 3 column 5, the hidden one, the
//            terminal's own    c: run $PROBE_CHILD ("child 1" when it ran)
//   F: end as a fatal error with exit code 5
//   W: end normally with two "wrote" lines as the message, the second with
//      an escape sequence in it
//   Ctrl-C: end with 255
// With PROBE_NO_HUP set it ignores SIGHUP, so a terminal that goes away is
// only seen by the key read.
// With PROBE_ECHO set it also shows each key's bytes on row 1 as
// "key <ch> <scan>", for the tests of key decoding on a real terminal.

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "terminal/terminal_console.h"

namespace {

constexpr std::string_view kMark = "\x1b]9999;mark\x07";

void Mark() {
  const ssize_t ignored = write(STDOUT_FILENO, kMark.data(), kMark.size());
  (void)ignored;
}

void Toggle(Cell& cell) { cell.ch = static_cast<std::uint8_t>(cell.ch == 'A' ? 'B' : 'A'); }

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<Console> console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  if (std::getenv("PROBE_NO_HUP") != nullptr) signal(SIGHUP, SIG_IGN);
  const bool echo = std::getenv("PROBE_ECHO") != nullptr;
  // A screen like the program's: the shade pattern, one colour a row.
  TextScreen screen{};
  for (int row = 0; row < kScreenRows; ++row)
    for (Cell& cell : screen.cells[row]) cell = Cell{176, static_cast<std::uint8_t>(row < 12 ? 7 : 31)};
  console->SetCursorShape(kHiddenCursor);
  console->Present(screen);
  Mark();
  for (;;) {
    const KeyRead read = console->ReadKey();
    if (read.kind == KeyRead::Kind::Break) console->Terminate(255, EndKind::Break, "", screen);
    if (read.kind == KeyRead::Kind::Closed) console->Terminate(read.exitCode, EndKind::InputEnded, "", screen);
    if (read.key.ch == 'F')
      console->Terminate(5, EndKind::Fatal, "probe: cannot write PROBE.DAT: No space left on device", screen);
    if (read.key.ch == 'W')
      console->Terminate(0, EndKind::Normal, "probe: wrote A.Q-A\nprobe: wrote \x1b[2JB.SVY", screen);
    std::string note;
    if (read.key.ch == 'e') {
      screen.cursorCol = 5;
      screen.cursorRow = 3;
      console->SetCursorShape(kEditCursorColour);
    } else if (read.key.ch == 'h') {
      console->SetCursorShape(kHiddenCursor);
    } else if (read.key.ch == 'r') {
      console->SetCursorShape(console->InitialCursorShape());
    } else if (read.key.ch == 'c') {
      const char* child = std::getenv("PROBE_CHILD");
      note = console->RunChild(child ? child : "") ? " child 1" : " child 0";
    }
    if (read.key.ch == 'f') {
      for (auto& row : screen.cells)
        for (Cell& cell : row) Toggle(cell);
    } else {
      Toggle(screen.cells[12][40]);
    }
    if (echo) {
      const std::string text = "key " + std::to_string(read.key.ch) + " " + std::to_string(read.key.scan) + note;
      for (int col = 0; col < 20; ++col)
        screen.cells[0][col] =
            Cell{static_cast<std::uint8_t>(col < static_cast<int>(text.size()) ? text[col] : ' '), 7};
    }
    console->Present(screen);
    Mark();
  }
}
