#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// The terminal backend's output: the bytes that take a terminal from the
// frame it shows to the next one. It remembers what the terminal shows (the
// cells, the cursor's place, look and shape, the colours and attributes in
// force) and sends only what differs, choosing the shorter of a cursor move
// or rewriting the cells between, and the terminal's erase and repeat
// sequences where they are shorter than the cells themselves.
//
// It knows no terminal itself: every sequence comes from the terminfo
// strings it is given, expanded with the terminfo library's tiparm (and
// with its padding ("$<5>") left out: the program never waits for the
// terminal). It writes nothing; the caller sends the bytes in one write.

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "terminal/screen_cells.h"
#include "terminal/terminfo.h"

// How a DOS attribute shows on a terminal without colour, so that what the
// screens keep apart by colour stays apart: a background is reverse video
// (the windows against the desktop, the selection bar), a bright
// foreground is bold, and red, the colour both schemes give the hot keys
// and the colour scheme gives the edited field's background, is underlined,
// as is the monochrome adapter's underline attribute (blue on black, the
// monochrome scheme's field).
struct MonoLook {
  bool bold = false, underline = false, reverse = false;
  bool operator==(const MonoLook&) const = default;
};
MonoLook MonoLookOf(std::uint8_t attr);

// The query for the terminal's name and version (XTVERSION), sent with the
// first frame where the terminfo entry has a repeat, and never waited for;
// the key parser takes the answer out of the keys (terminal/key_parser.h).
inline constexpr std::string_view kVersionQuery = "\x1b[>0q";
// Whether a terminal that answered the version query with this text is
// known to repeat every glyph with REP, those of several UTF-8 bytes
// included: xterm (every xterm that answers the query, patch 354 and
// later). Terminals that claim TERM=xterm-256color without repeating
// correctly (urxvt, GNU screen) answer nothing, or another name; tmux 3.3
// repeats one-byte glyphs only.
bool RepeatsEveryGlyph(std::string_view version);

// What the cursor looks like in a frame.
enum class CursorLook : std::uint8_t {
  Hidden,
  Editing,      // shown at the frame's cursor, as a steady underline
  TerminalOwn,  // shown at the frame's cursor, in the terminal's own shape
};

// One frame as the backend presents it.
struct Frame {
  const TextScreen* screen = nullptr;  // cells and the cursor's place
  CursorLook look = CursorLook::Hidden;
};

class FrameWriter {
 public:
  explicit FrameWriter(const TerminalCapabilities& caps);

  // The terminal's size; the frame is drawn in its top-left 80 x 25 cells,
  // or where it has 24 rows, its first 24 rows in the terminal's 24 (the
  // caller chooses which part: ShownPart).
  void SetTerminalSize(int rows, int cols);

  // Appends the bytes that change what the terminal shows into `frame`.
  void Render(const Frame& frame, std::string& out);

  // Whether the terminfo entry has a repeat the writer could use (xterm's
  // REP: the character, then a sequence that repeats it); only then is the
  // version query worth sending.
  bool CanRepeat() const { return repRepeatsLastGlyph_; }
  // Lets the writer use that repeat, for every glyph, from the next frame
  // on: only once the terminal has shown it repeats correctly
  // (RepeatsEveryGlyph). Until then no repeat is sent.
  void AllowRepeat(bool allowed) { repeatAllowed_ = allowed && repRepeatsLastGlyph_; }
  bool RepeatAllowed() const { return repeatAllowed_; }

  // Appends the size notice shown while the terminal is smaller than
  // 80 x 24: a cleared screen, the two lines centred, the cursor hidden.
  // The next Render repaints everything.
  void RenderSizeNotice(std::string& out);

  // What the terminal shows is no longer known (after a child, a stop or a
  // resize): the next Render clears the screen and draws every cell, and
  // sets colours, cursor look and place afresh.
  void Forget();

  // Bytes that put the attributes and the cursor back as the terminal had
  // them, for the exit and before a child: attributes off, the cursor shown,
  // and its shape reset only when this writer has changed it. Keypad and
  // alternate screen are the caller's.
  std::string ResetBytes() const { return ResetBytes(shape_ == Shape::Editing); }
  std::string ResetBytes(bool shapeChanged) const;
  // True while the terminal shows the editing shape that this writer set.
  bool ShapeChanged() const { return shape_ == Shape::Editing; }
  // The terminal's attributes and cursor were put back (ResetBytes was
  // sent): the writer knows them so again.
  void NoteReset();
  // The terminal was given back (LeaveBytes and ResetBytes) and taken again
  // (EnterBytes), by a stop and continue or around a child: its cursor
  // shape is its own again, and the next Render repaints everything.
  void Retake();

  // The bytes that enter the program's screen: the alternate screen, the
  // line-drawing set made ready (enacs), keypad mode. And those that leave
  // it: keypad off, the alternate screen left, or where the terminal has
  // none, the screen cleared, so that what follows lands on a blank one.
  std::string EnterBytes() const;
  std::string LeaveBytes() const;

  // The rendition of an attribute from scratch (attributes off first), for
  // text written after the terminal was given back: the closing lines.
  // Colours only where the terminal has them, the background (black
  // too) with the foreground; attribute 7 is the terminal's own colours;
  // no blink.
  std::string PlainAttributeBytes(std::uint8_t attr) const;
  // Expands a terminfo string, as bytes to send, without its padding.
  static std::string Expand(const std::string& capability);
  static std::string Expand(const std::string& capability, int p1);
  static std::string Expand(const std::string& capability, int p1, int p2);

 private:
  struct Rendition {
    bool known = false;  // false: nothing is known, sgr0 comes first
    int fg = -1, bg = -1;
    bool bold = false, blink = false, reverse = false, underline = false;
    int acs = -1;  // -1 unknown, 0 off, 1 on
  };
  struct Glyph {
    char bytes[4] = {' ', 0, 0, 0};
    std::uint8_t length = 1;
    bool acs = false;
  };

  void BuildGlyphs();
  Rendition Want(Cell cell) const;
  void SetRendition(const Rendition& want, bool blankCell, std::string& out);
  void SetAcs(bool on, std::string& out);
  static bool Blank(Cell cell) { return cell.ch == ' ' || cell.ch == 0; }
  void Transition(Rendition& pen, Rendition want, bool blank, std::string& out) const;
  void SetAttributes(Rendition& pen, const Rendition& want, std::string& out) const;
  void WriteGlyph(Rendition& pen, Cell cell, std::string& out) const;
  std::string BestMove(int fromRow, int fromCol, int row, int col) const;
  void MoveTo(int row, int col, const TextScreen& next, std::string& out);
  void WriteSpan(int row, int first, int end, const TextScreen& next, std::string& out);
  void WriteCorner(int row, const TextScreen& next, std::string& out);
  void WriteRun(int row, int first, int end, bool more, const TextScreen& next, std::string& out);
  std::string EraseRun(int row, int first, int end, bool more, Cell cell, std::size_t& cost) const;
  void Shape(CursorLook look, std::string& out);
  void AfterLastColumn(int row);
  void Cursor(const Frame& frame, std::string& out);
  bool IsCorner(int row, int col) const;
  std::string RepSuffix(int count) const;
  // The frame's rows that the terminal has room for.
  int ShownRows() const { return std::min(termRows_, kScreenRows); }

  TerminalCapabilities caps_;
  // Fixed strings, expanded once.
  std::string sgr0_, bold_, blink_, rev_, smul_, smacs_, rmacs_, civis_, cnorm_, ownShape_, editShape_;
  std::string el_, cr_, cud1_, cub1_, cuf1_, home_, clear_, smam_, rmam_, insertOne_;
  std::array<char, 128> acsMap_{};  // line-drawing letter -> the terminal's byte, 0 when none
  std::array<std::string, 16> setaf_{};
  std::array<std::string, 8> setab_{};
  std::array<Glyph, 256> glyphs_{};
  bool sgr0EndsAcs_ = false;
  bool repRepeatsLastGlyph_ = false;  // rep's expansion is the character, then a sequence
  bool repeatAllowed_ = false;        // the terminal has shown it repeats every glyph
  int termRows_ = kScreenRows, termCols_ = kScreenCols;

  // What the terminal shows.
  bool cellsKnown_ = false;
  TextScreen shown_{};
  Rendition pen_{};
  int row_ = -1, col_ = -1;  // the terminal's cursor, -1: not known
  enum class Visibility : std::uint8_t { Unknown, Hidden, Shown } visibility_ = Visibility::Unknown;
  enum class Shape : std::uint8_t { Own, Editing } shape_ = Shape::Own;
};
