/*
 * Lets the user scroll through a script's lines, reorder or delete the locked ones and ask what a
 * line is. Loop draws, blocks for a key and acts on it, so a key handler only changes the
 * selection, the script or the message, and the next Draw shows the result. Edits go straight into
 * the run's own script source, with no copy and no undo on Esc.
 */
#include "screens/script_lines.h"

#include <algorithm>
#include <string>

#include "script/script_source.h"
#include "terminal/keys.h"
#include "textscreen/drawing.h"
#include "textscreen/text_screen.h"

namespace {

// The frame takes the outermost rows and columns, leaving 79 - 2 - 1 = 76 columns by 17 - 3 - 1 =
// 13 rows inside; the message row is the last of them.
constexpr int kLeft = 2, kTop = 3, kRight = 79, kBottom = 17;
constexpr int kShown = 11;       // rows 1 to 11 of the inside list lines (all drawing is inside the window)
constexpr int kMessageRow = 13;  // the row under them says what a key did
constexpr int kTagWidth = 19;

class Window {
 public:
  explicit Window(Run& run) : run_(run) {}

  void Loop() {
    Open();
    for (;;) {
      Draw();
      const std::uint8_t key = ReadKeyByte(run_.screen);
      if (key == Key::Esc) return;
      if (key == Key::Enter) {
        Explain();
        continue;
      }
      // A zero byte announces an extended key, whose scan code is the next byte; any other byte
      // left here is an ordinary key without a use.
      if (key != 0) {
        Beep(run_.screen);
        continue;
      }
      Extended(ReadKeyByte(run_.screen));
    }
  }

 private:
  ScriptSource& Source() { return run_.extension.source; }
  int Count() { return static_cast<int>(Source().lines.size()); }

  void Open() {
    DosScreen& s = run_.screen;
    SetWindow(s, 1, 1, 80, 24);
    SetForeground(s, run_.palette.fieldBack);
    SetBackground(s, 7);
    FillChars(s, 1, 18, 80, 176, 7);
    FillChars(s, 1, 19, 80, 176, 7);
    CenterLine(s, 18, " Up/Down = Line ; Enter = What it is ; ESC = Question ");
    CenterLine(s, 19, " Locked lines: F7 = Move Up ; F8 = Move Down ; Del = Delete ");
    OpenTitledWindow(s, run_.palette, kLeft, kTop, kRight, kBottom, " Script Lines ", run_.palette.windowBack);
  }

  void Draw() {
    DosScreen& s = run_.screen;
    HideCursor(s);
    const int count = Count();
    // A delete can leave the selection one past the end, so it is pulled back before use; the
    // inner max keeps the range valid for an empty script.
    current_ = std::clamp(current_, 0, std::max(count - 1, 0));
    if (current_ < first_) first_ = current_;
    // Scrolls just far enough to make the selection the bottom row: with current_ 11 and first_ 0,
    // first_ becomes 1.
    if (current_ >= first_ + kShown) first_ = current_ - kShown + 1;
    const int width = kRight - kLeft - 1;
    const auto back = static_cast<std::uint8_t>(run_.palette.windowBack << 4);
    for (int row = 0; row < kShown; ++row) {
      const int index = first_ + row;
      const int y = 1 + row;  // inside the window
      FillChars(s, 1, y, width, ' ', back | kWindowFore);
      if (index >= count) continue;
      const SourceLine& line = Source().lines[static_cast<std::size_t>(index)];
      const bool locked = line.role == SourceRole::Locked;
      std::string number = std::to_string(index + 1);
      number.insert(0, number.size() < 4 ? 4 - number.size() : 0, ' ');
      std::string tag = SourceLineTag(line);
      tag.resize(kTagWidth, ' ');
      // The number, tag and their blanks fill 4 + 1 + 19 + 1 = 25 columns, so 76 - 25 = 51 bytes
      // of text fit, starting at column 26.
      const std::string text = line.bytes.substr(0, static_cast<std::size_t>(width - 6 - kTagWidth));
      const std::uint8_t attr = index == current_
                                    ? static_cast<std::uint8_t>(run_.palette.selectBack << 4 | run_.palette.selectFore)
                                    : static_cast<std::uint8_t>(back | (locked ? 7 : run_.palette.valueFore));
      FastWrite(s, 1, y, number + " " + tag + " ", attr);
      FastWrite(s, 6 + kTagWidth + 1, y, text, attr);
    }
    if (!message_.empty()) {
      FillChars(s, 1, kMessageRow, width, ' ', back | 12);
      FastWrite(s, 2, kMessageRow, message_.substr(0, static_cast<std::size_t>(width - 2)), back | 12);
    }
  }

  void Say(std::string message) {
    // Draw skips the message row when the message is empty, which would leave the old text on
    // screen; a single blank makes it wipe the row.
    if (message.empty()) message.push_back(' ');
    message_ = std::move(message);
  }

  void Explain() {
    if (Count() == 0) return Beep(run_.screen);
    const SourceLine& line = Source().lines[static_cast<std::size_t>(current_)];
    if (line.role == SourceRole::Locked)
      return Say("Kept as written: moved with F7 and F8, deleted with Del, never edited");
    if (line.role == SourceRole::Kept) return Say("Held by the questionnaire: changed through the question's settings");
    Say(std::string("Its ") + SourceLineTag(line) + " is edited in the question editor; Save writes it here");
  }

  void Extended(std::uint8_t scan) {
    const int count = Count();
    switch (scan) {
      case Key::Up:
        current_ = std::max(current_ - 1, 0);
        break;
      case Key::Down:
        current_ = std::min(current_ + 1, std::max(count - 1, 0));
        break;
      case Key::PgUp:
        current_ = std::max(current_ - kShown, 0);
        break;
      case Key::PgDn:
        current_ = std::min(current_ + kShown, std::max(count - 1, 0));
        break;
      case Key::Home:
        current_ = 0;
        break;
      case Key::End:
        current_ = std::max(count - 1, 0);
        break;
      case Key::F7:
      case Key::F8: {
        const int by = scan == Key::F7 ? -1 : 1;
        if (!MoveLockedLine(Source(), static_cast<std::size_t>(current_), by))
          return Say("Only a locked line moves, and not past either end");
        // The selection follows the moved line, so repeated presses carry the same line along.
        current_ += by;
        Say("");
        break;
      }
      case Key::Delete:
        // The count is tested first because an empty script has no line at current_ to look at.
        if (count == 0 || Source().lines[static_cast<std::size_t>(current_)].role != SourceRole::Locked)
          return Say("Only a locked line is deleted");
        Say("Delete this line from the script? (Y/N)");
        // Loop draws only after this handler returns, so the question must be drawn here, before
        // the wait for its answer.
        Draw();
        if (const std::uint8_t key = ReadKeyByte(run_.screen); key == 'y' || key == 'Y') {
          DeleteLockedLine(Source(), static_cast<std::size_t>(current_));
          Say("Deleted");
        } else {
          // An extended key counts as no, and its scan code is read away so that Loop doesn't take
          // it for the next key.
          if (key == 0) ReadKeyByte(run_.screen);
          Say("Not deleted");
        }
        break;
      default:
        Beep(run_.screen);
        break;
    }
  }

  Run& run_;
  // Both are 0-based indexes into the script's lines: the selected one and the one on the top row.
  // Draw restores first_ <= current_ < first_ + kShown after each change.
  int current_ = 0, first_ = 0;
  std::string message_;
};

}  // namespace

void ScriptLinesWindow(Run& run) {
  if (!run.extension.source.present) return;
  Window(run).Loop();
  CloseWindow(run.screen, kLeft, kTop, kRight, kBottom);
}
