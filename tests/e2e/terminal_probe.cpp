// A stand-in program for measuring the terminal backend: it presents a
// frame after each key and then writes a marker (an OSC sequence terminals
// ignore) so the measuring side can count the bytes of each update.
//   o, x, Esc: change one cell    f: change every cell    q: end

#include <unistd.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "screen/terminal_console.h"

namespace {

constexpr std::string_view kMark = "\x1b]9999;mark\x07";

void Mark() {
  const ssize_t ignored = write(STDOUT_FILENO, kMark.data(), kMark.size());
  (void)ignored;
}

}  // namespace

int main() {
  std::string error;
  std::unique_ptr<Console> console = OpenTerminalConsole(error);
  if (!console) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  TextScreen screen{};
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col)
      screen.cells[row][col] = Cell{static_cast<std::uint8_t>(176 + (row + col) % 48),
                                    static_cast<std::uint8_t>((row * 16 + col) % 128)};
  console->SetCursorShape(kHiddenCursor);
  console->Present(screen);
  Mark();
  for (;;) {
    const KeyRead read = console->ReadKey();
    if (read.kind != KeyRead::Kind::Key) console->Terminate(read.exitCode, EndKind::InputEnded, "", screen);
    switch (read.key.ch) {
      case 'q':
        console->Terminate(0, EndKind::InputEnded, "", screen);
        break;
      case 'f':
        for (auto& row : screen.cells)
          for (Cell& cell : row) cell.ch = static_cast<std::uint8_t>(cell.ch == 'A' ? 'B' : 'A');
        break;
      default:
        screen.cells[12][40].ch = static_cast<std::uint8_t>(screen.cells[12][40].ch == 'A' ? 'B' : 'A');
        break;
    }
    console->Present(screen);
    Mark();
  }
}
