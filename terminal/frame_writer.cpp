#include "terminal/frame_writer.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "text/cp437.h"
#include "text/dos_colour.h"
#include "terminal/glyph_fallback.h"

// Last: term.h defines the long capability names (lines, columns, ...) as
// macros.
#include <term.h>

namespace {

// DECSCUSR's steady underline, the parameter of Ss for the editing cursor,
// and 0, the terminal's own shape.
constexpr int kSteadyUnderline = 4;
constexpr int kTerminalsOwnShape = 0;

// A cursor move is at most this many bytes on any terminal worth the name;
// rewriting more cells than that to get past them can't be cheaper.
constexpr int kLongestGapToRewrite = 12;

// Terminfo's padding, "$<" digits with an optional "." digit, "*" and "/",
// then ">": a delay for terminals of long ago, never sent, never waited.
std::string WithoutPadding(const char* expanded) {
  if (expanded == nullptr) return {};
  std::string out = expanded;
  for (std::size_t at = out.find("$<"); at != std::string::npos; at = out.find("$<", at)) {
    std::size_t end = at + 2;
    while (end < out.size() && (std::isdigit(static_cast<unsigned char>(out[end])) || out[end] == '.' ||
                                out[end] == '*' || out[end] == '/'))
      ++end;
    if (end < out.size() && out[end] == '>' && end > at + 2) {
      out.erase(at, end + 1 - at);
    } else {
      at += 2;
    }
  }
  return out;
}

std::string Repeat(const std::string& s, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += s;
  return out;
}

}  // namespace

bool RepeatsEveryGlyph(std::string_view version) { return version.starts_with("XTerm("); }

std::string FrameWriter::Expand(const std::string& capability) {
  if (capability.empty()) return {};
  return WithoutPadding(capability.c_str());
}

std::string FrameWriter::Expand(const std::string& capability, int p1) {
  if (capability.empty()) return {};
  return WithoutPadding(tiparm(capability.c_str(), p1));
}

std::string FrameWriter::Expand(const std::string& capability, int p1, int p2) {
  if (capability.empty()) return {};
  return WithoutPadding(tiparm(capability.c_str(), p1, p2));
}

FrameWriter::FrameWriter(const TerminalCapabilities& caps) : caps_(caps) {
  sgr0_ = Expand(caps_.sgr0);
  bold_ = Expand(caps_.bold);
  blink_ = Expand(caps_.blink);
  rev_ = Expand(caps_.rev);
  smul_ = Expand(caps_.smul);
  smacs_ = Expand(caps_.smacs);
  rmacs_ = Expand(caps_.rmacs);
  civis_ = Expand(caps_.civis);
  cnorm_ = Expand(caps_.cnorm);
  // The terminal's own shape comes back with Ss 0 where there is Ss; Se is
  // a fixed shape (xterm's steady block), not necessarily the user's.
  ownShape_ = caps_.ss.empty() ? Expand(caps_.se) : Expand(caps_.ss, kTerminalsOwnShape);
  if (!caps_.ss.empty()) editShape_ = Expand(caps_.ss, kSteadyUnderline);
  el_ = Expand(caps_.el);
  cr_ = Expand(caps_.cr);
  cud1_ = Expand(caps_.cud1);
  cub1_ = Expand(caps_.cub1);
  cuf1_ = Expand(caps_.cuf1);
  home_ = Expand(caps_.home);
  clear_ = Expand(caps_.clear);
  smam_ = Expand(caps_.smam);
  rmam_ = Expand(caps_.rmam);
  insertOne_ = !caps_.ich1.empty() ? Expand(caps_.ich1) : Expand(caps_.ich, 1);
  const bool colour = caps_.colours >= 8 && !caps_.setaf.empty() && !caps_.setab.empty();
  if (!colour) caps_.colours = 0;
  if (colour) {
    for (int fg = 0; fg < 16; ++fg) {
      const int ansi = AnsiFromDos(fg) + ((fg & 8) && caps_.colours >= 16 ? 8 : 0);
      setaf_[fg] = Expand(caps_.setaf, ansi);
    }
    for (int bg = 0; bg < 8; ++bg) setab_[bg] = Expand(caps_.setab, AnsiFromDos(bg));
  }
  // Both without their padding (vt220's rmacs is ESC ( B and a delay).
  sgr0EndsAcs_ = !rmacs_.empty() && sgr0_.find(rmacs_) != std::string::npos;

  BuildGlyphs();

  // rep repeats a character; where its expansion is the character followed
  // by a sequence of its own (xterm's REP, "repeat the preceding
  // character"), the sequence alone repeats the glyph just written.
  if (!caps_.rep.empty()) {
    const std::string a = Expand(caps_.rep, 'A', 3);
    const std::string b = Expand(caps_.rep, 'B', 3);
    repRepeatsLastGlyph_ = a.size() > 1 && a[0] == 'A' && b.size() > 1 && b[0] == 'B' &&
                           a.compare(1, std::string::npos, b, 1, std::string::npos) == 0 &&
                           a.find('A', 1) == std::string::npos;
  }
}

// What each byte of a cell sends: its UTF-8 glyph, or its look-alike in
// the terminal's line-drawing set or in ASCII.
void FrameWriter::BuildGlyphs() {
  // The alternate character set: pairs of (line-drawing letter, the byte
  // this terminal shows it for).
  const bool haveAcs = !smacs_.empty() && !rmacs_.empty();
  for (std::size_t i = 0; haveAcs && i + 1 < caps_.acsc.size(); i += 2) {
    const auto letter = static_cast<unsigned char>(caps_.acsc[i]);
    const auto shown = static_cast<unsigned char>(caps_.acsc[i + 1]);
    if (letter < 128 && shown > 32 && shown < 127) acsMap_[letter] = static_cast<char>(shown);
  }
  for (int b = 0; b < 256; ++b) {
    Glyph& g = glyphs_[b];
    if (caps_.utf8) {
      std::string bytes;
      AppendUtf8(bytes, Cp437ToUnicode(static_cast<std::uint8_t>(b)));
      g.length = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), 4));
      std::memcpy(g.bytes, bytes.data(), g.length);
      continue;
    }
    const FallbackGlyph fallback = GlyphFallback(static_cast<std::uint8_t>(b));
    const auto letter = static_cast<unsigned char>(fallback.acs);
    if (letter != 0 && letter < 128 && acsMap_[letter] != 0) {
      g.bytes[0] = acsMap_[letter];
      g.acs = true;
    } else {
      const auto ascii = static_cast<unsigned char>(fallback.ascii);
      g.bytes[0] = ascii >= 32 && ascii < 127 ? static_cast<char>(ascii) : '?';
    }
    g.length = 1;
  }
}

void FrameWriter::SetTerminalSize(int rows, int cols) {
  termRows_ = rows;
  termCols_ = cols;
}

std::string FrameWriter::RepSuffix(int count) const { return Expand(caps_.rep, 'A', count).substr(1); }

std::string FrameWriter::ResetBytes(bool shapeChanged) const {
  std::string out = sgr0_ + cnorm_;
  if (shapeChanged) out += ownShape_;
  return out;
}

std::string FrameWriter::EnterBytes() const { return Expand(caps_.smcup) + Expand(caps_.enacs) + Expand(caps_.smkx); }

std::string FrameWriter::LeaveBytes() const {
  if (caps_.rmcup.empty()) return Expand(caps_.rmkx) + sgr0_ + clear_;
  return Expand(caps_.rmkx) + Expand(caps_.rmcup);
}

std::string FrameWriter::PlainAttributeBytes(std::uint8_t attr) const {
  std::string out = sgr0_;
  if ((attr & 127) == 7 || caps_.colours < 8) return out;
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  if ((fg & 8) && caps_.colours < 16) out += bold_;
  // The background too, black included: light cyan on a terminal's white
  // would be barely legible.
  out += setaf_[fg];
  out += setab_[bg];
  return out;
}

void FrameWriter::NoteReset() {
  pen_ = {};
  visibility_ = Visibility::Shown;
  shape_ = Shape::Own;
}

void FrameWriter::Retake() {
  NoteReset();
  Forget();
}

MonoLook MonoLookOf(std::uint8_t attr) {
  constexpr int kBlue = 1, kRed = 4;
  const int fg = attr & 15;
  const int bg = (attr >> 4) & 7;
  MonoLook look;
  look.reverse = bg != 0;
  look.bold = (fg & 8) != 0;
  look.underline = (fg & 7) == kRed || bg == kRed || (bg == 0 && (fg & 7) == kBlue);
  return look;
}

void FrameWriter::Forget() {
  cellsKnown_ = false;
  pen_ = {};
  row_ = col_ = -1;
  visibility_ = Visibility::Unknown;
}

FrameWriter::Rendition FrameWriter::Want(Cell cell) const {
  Rendition want;
  want.known = true;
  const int fg = cell.attr & 15;
  const int bg = (cell.attr >> 4) & 7;
  if (caps_.colours >= 8) {
    want.fg = fg;
    want.bg = bg;
    // Eight colours: the bright half of the foregrounds is shown bold.
    want.bold = (fg & 8) && caps_.colours < 16;
  } else {
    const MonoLook look = MonoLookOf(cell.attr);
    want.reverse = look.reverse && !rev_.empty();
    want.bold = look.bold && !bold_.empty();
    want.underline = look.underline && !smul_.empty();
  }
  want.blink = (cell.attr & 128) != 0;
  return want;
}

void FrameWriter::SetAttributes(Rendition& pen, const Rendition& want, std::string& out) const {
  // Attributes can only be switched off all together.
  if (!pen.known || (pen.bold && !want.bold) || (pen.blink && !want.blink) || (pen.reverse && !want.reverse) ||
      (pen.underline && !want.underline)) {
    out += sgr0_;
    const int acs = sgr0EndsAcs_ ? 0 : pen.acs;
    pen = {};
    pen.known = true;
    pen.acs = acs;
  }
  if (want.bold && !pen.bold) out += bold_;
  if (want.blink && !pen.blink) out += blink_;
  if (want.reverse && !pen.reverse) out += rev_;
  if (want.underline && !pen.underline) out += smul_;
  pen.bold = want.bold;
  pen.blink = want.blink;
  pen.reverse = want.reverse;
  pen.underline = want.underline;
}

void FrameWriter::Transition(Rendition& pen, Rendition want, bool blank, std::string& out) const {
  if (blank && pen.known) {
    // A blank shows no foreground: the colour, bold and blink in force do.
    // (Underline and reverse show on a blank.)
    if (!want.reverse) {
      want.fg = pen.fg;
      want.bold = pen.bold;
      want.blink = pen.blink;
    }
  }
  // Mostly the attributes stay as they are; only the colours change.
  if (!pen.known || pen.bold != want.bold || pen.blink != want.blink || pen.reverse != want.reverse ||
      pen.underline != want.underline)
    SetAttributes(pen, want, out);
  if (want.fg >= 0 && want.fg != pen.fg) {
    out += setaf_[want.fg];
    pen.fg = want.fg;
  }
  if (want.bg >= 0 && want.bg != pen.bg) {
    out += setab_[want.bg];
    pen.bg = want.bg;
  }
}

void FrameWriter::WriteGlyph(Rendition& pen, Cell cell, std::string& out) const {
  Transition(pen, Want(cell), Blank(cell), out);
  const Glyph& g = glyphs_[cell.ch];
  if (!caps_.utf8) {
    const int acs = g.acs ? 1 : 0;
    if (pen.acs != acs) {
      out += g.acs ? smacs_ : rmacs_;
      pen.acs = acs;
    }
  }
  out.append(g.bytes, g.length);
}

std::string FrameWriter::BestMove(int fromRow, int fromCol, int row, int col) const {
  std::string best = Expand(caps_.cup, row, col);
  auto consider = [&best](std::string candidate) {
    if (candidate.size() < best.size()) best = std::move(candidate);
  };
  if (row == 0 && col == 0 && !home_.empty()) consider(home_);
  if (fromRow < 0 || fromCol < 0) return best;
  const int right = col - fromCol;
  const int down = row - fromRow;
  if (down == 0) {
    if (!caps_.hpa.empty()) consider(Expand(caps_.hpa, col));
    if (right > 0) {
      if (!caps_.cuf.empty()) consider(Expand(caps_.cuf, right));
      if (!cuf1_.empty() && right <= 4) consider(Repeat(cuf1_, right));
    } else if (right < 0) {
      if (!caps_.cub.empty()) consider(Expand(caps_.cub, -right));
      if (!cub1_.empty() && -right <= 4) consider(Repeat(cub1_, -right));
    }
    if (!cr_.empty() && right != 0) {
      if (col == 0)
        consider(cr_);
      else if (!caps_.cuf.empty())
        consider(cr_ + Expand(caps_.cuf, col));
    }
  } else if (down > 0 && down <= 4 && !cud1_.empty()) {
    if (right == 0) consider(Repeat(cud1_, down));
    if (col == 0 && !cr_.empty()) consider(cr_ + Repeat(cud1_, down));
    if (right != 0 && !caps_.hpa.empty()) consider(Repeat(cud1_, down) + Expand(caps_.hpa, col));
  }
  if (down != 0 && right == 0 && !caps_.vpa.empty()) consider(Expand(caps_.vpa, row));
  return best;
}

void FrameWriter::MoveTo(int row, int col, const TextScreen& next, std::string& out) {
  if (row == row_ && col == col_) return;
  if (!caps_.moveInStandout && (pen_.bold || pen_.blink || pen_.reverse || pen_.underline)) {
    // This terminal can't move safely with attributes on.
    out += sgr0_;
    pen_ = {};
  }
  const Cell target = next.cells[row][col];
  std::string moved = BestMove(row_, col_, row, col);
  Rendition movedPen = pen_;
  Transition(movedPen, Want(target), Blank(target), moved);
  // The cells between, unchanged, written again on the way.
  if (row == row_ && col_ >= 0 && col > col_ && col - col_ <= kLongestGapToRewrite && cellsKnown_ &&
      caps_.moveInStandout) {
    std::string rewritten;
    Rendition rewrittenPen = pen_;
    for (int c = col_; c < col && rewritten.size() < moved.size(); ++c)
      WriteGlyph(rewrittenPen, next.cells[row][c], rewritten);
    Transition(rewrittenPen, Want(target), Blank(target), rewritten);
    if (rewritten.size() < moved.size()) {
      out += rewritten;
      pen_ = rewrittenPen;
      col_ = col;
      return;
    }
  }
  out += moved;
  pen_ = movedPen;
  row_ = row;
  col_ = col;
}

bool FrameWriter::IsCorner(int row, int col) const {
  return caps_.autoMargins && !caps_.eatNewlineGlitch && row == termRows_ - 1 && col == termCols_ - 1;
}

void FrameWriter::AfterLastColumn(int row) {
  if (col_ < termCols_) return;
  if (!caps_.autoMargins) {
    col_ = termCols_ - 1;
  } else if (caps_.eatNewlineGlitch) {
    row_ = col_ = -1;  // where the next character or move lands varies
  } else {
    row_ = row + 1;
    col_ = 0;
  }
}

void FrameWriter::WriteSpan(int row, int first, int end, const TextScreen& next, std::string& out) {
  const auto& cells = next.cells[row];
  int i = first;
  while (i < end) {
    int j = i + 1;
    while (j < end && cells[j] == cells[i]) ++j;
    if (IsCorner(row, j - 1)) {
      // Writing the bottom-right cell would scroll this terminal.
      if (j - 1 > i) WriteRun(row, i, j - 1, true, next, out);
      WriteCorner(row, next, out);
    } else {
      WriteRun(row, i, j, j < end, next, out);
    }
    i = j;
  }
}

// The bottom-right cell of a terminal that scrolls when it is written: with
// the automatic margins off for it; else written one to the left and the
// cell before it inserted ahead of it, which pushes it into the corner; else
// it is left as it is.
void FrameWriter::WriteCorner(int row, const TextScreen& next, std::string& out) {
  const int col = kScreenCols - 1;
  const Cell cell = next.cells[row][col];
  if (!rmam_.empty() && !smam_.empty()) {
    MoveTo(row, col, next, out);
    out += rmam_;
    WriteGlyph(pen_, cell, out);
    out += smam_;
  } else if (!insertOne_.empty() && col > 0) {
    const Cell before = next.cells[row][col - 1];
    MoveTo(row, col - 1, next, out);
    WriteGlyph(pen_, cell, out);
    out += BestMove(row, col, row, col - 1);
    Transition(pen_, Want(before), Blank(before), out);
    out += insertOne_;
    WriteGlyph(pen_, before, out);
    shown_.cells[row][col - 1] = before;
  } else {
    return;
  }
  shown_.cells[row][col] = cell;
  row_ = col_ = -1;
}

// The cheapest of erasing a run of blanks (to the end of the line, or a
// count of cells) where the background fills erased cells; the cost
// includes the move to the run's end where more cells follow, as the cursor
// stays at its start. Empty where erasing is no cheaper than `cost`.
std::string FrameWriter::EraseRun(int row, int first, int end, bool more, Cell cell, std::size_t& cost) const {
  if (!Blank(cell) || !caps_.backColourErase || Want(cell).reverse || Want(cell).underline) return {};
  std::string setPen;
  Rendition erasePen = pen_;
  Transition(erasePen, Want(cell), true, setPen);
  const int n = end - first;
  if (!el_.empty() && end == kScreenCols && termCols_ == kScreenCols && setPen.size() + el_.size() < cost) {
    cost = setPen.size() + el_.size();
    return setPen + el_;
  }
  if (caps_.ech.empty() || n <= 1) return {};
  std::string candidate = setPen + Expand(caps_.ech, n);
  const std::size_t extra = more ? BestMove(row, first, row, end).size() : 0;
  if (candidate.size() + extra >= cost) return {};
  cost = candidate.size() + extra;
  return candidate;
}

// A run of one cell from `first` to `end` (`more`: other changed cells
// follow it): the glyphs themselves, the terminal's repeat, or an erase,
// whichever is shortest.
void FrameWriter::WriteRun(int row, int first, int end, bool more, const TextScreen& next, std::string& out) {
  const Cell cell = next.cells[row][first];
  MoveTo(row, first, next, out);
  const int n = end - first;

  std::string plain;
  Rendition pen = pen_;
  for (int k = 0; k < n; ++k) WriteGlyph(pen, cell, plain);
  std::size_t cost = plain.size();

  // rep only where the terminal has shown it repeats every glyph, those
  // of several UTF-8 bytes too (AllowRepeat): tmux 3.3 repeats one-byte
  // glyphs only, and urxvt and GNU screen under TERM=xterm-256color none,
  // which leaves the rest of the run unwritten.
  std::string prefix;  // the rendition change and the first glyph
  Rendition firstPen = pen_;
  WriteGlyph(firstPen, cell, prefix);
  std::string rep;
  if (n >= 2 && repeatAllowed_) {
    rep = RepSuffix(n);
    if (prefix.size() + rep.size() < cost) {
      cost = prefix.size() + rep.size();
    } else {
      rep.clear();
    }
  }
  const std::string erase = EraseRun(row, first, end, more, cell, cost);

  if (!erase.empty()) {
    std::string ignored;
    Transition(pen_, Want(cell), true, ignored);
    out += erase;  // the cursor does not move
  } else if (!rep.empty()) {
    out += prefix;
    out += rep;
    pen_ = firstPen;
    col_ = end;
  } else {
    out += plain;
    pen_ = pen;
    col_ = end;
  }
  for (int k = first; k < end; ++k) shown_.cells[row][k] = cell;
  AfterLastColumn(row);
}

void FrameWriter::Shape(CursorLook look, std::string& out) {
  if (look == CursorLook::Editing && shape_ != Shape::Editing && !editShape_.empty()) {
    out += editShape_;
    shape_ = Shape::Editing;
  } else if (look == CursorLook::TerminalOwn && shape_ == Shape::Editing) {
    out += ownShape_;
    shape_ = Shape::Own;
  }
}

void FrameWriter::Cursor(const Frame& frame, std::string& out) {
  // A terminal that can't hide the cursor (vt100, ansi) shows it where the
  // screens' own cursor stands, not where the last drawing ended.
  const bool parked = frame.look == CursorLook::Hidden && civis_.empty();
  if (frame.look == CursorLook::Hidden && !parked) return;
  const TextScreen& s = *frame.screen;
  const int row = std::clamp(static_cast<int>(s.cursorRow), 1, ShownRows()) - 1;
  const int col = std::clamp(static_cast<int>(s.cursorCol), 1, kScreenCols) - 1;
  if (row != row_ || col != col_) {
    if (!caps_.moveInStandout && (pen_.bold || pen_.blink || pen_.reverse || pen_.underline)) {
      out += sgr0_;
      pen_ = {};
    }
    out += BestMove(row_, col_, row, col);
    row_ = row;
    col_ = col;
  }
  if (parked) return;
  if (visibility_ != Visibility::Shown) {
    out += cnorm_;
    visibility_ = Visibility::Shown;
  }
  Shape(frame.look, out);
}

void FrameWriter::Render(const Frame& frame, std::string& out) {
  const TextScreen& next = *frame.screen;
  // A hidden cursor goes first, so it doesn't wander over the cells drawn.
  if (frame.look == CursorLook::Hidden && visibility_ != Visibility::Hidden) {
    out += civis_;
    visibility_ = Visibility::Hidden;
  }
  if (!cellsKnown_) {
    out += clear_;  // clears and homes the cursor
    row_ = col_ = 0;
  }
  for (int row = 0; row < ShownRows(); ++row) {
    const auto& want = next.cells[row];
    auto& have = shown_.cells[row];
    if (cellsKnown_ && want == have) continue;
    int col = 0;
    while (col < kScreenCols) {
      if (cellsKnown_ && want[col] == have[col]) {
        ++col;
        continue;
      }
      int end = col + 1;
      while (end < kScreenCols && !(cellsKnown_ && want[end] == have[end])) ++end;
      WriteSpan(row, col, end, next, out);
      col = end;
    }
  }
  cellsKnown_ = true;
  Cursor(frame, out);
}

void FrameWriter::RenderSizeNotice(std::string& out) {
  out += sgr0_;
  pen_ = {};
  pen_.known = true;
  pen_.acs = sgr0EndsAcs_ ? 0 : -1;
  if (visibility_ != Visibility::Hidden) {
    out += civis_;
    visibility_ = Visibility::Hidden;
  }
  out += clear_;
  const std::string notice[2] = {"Askwrite needs a terminal of at least 80 x 24.",
                                 "This one is " + std::to_string(termCols_) + " x " + std::to_string(termRows_) +
                                     "; please make it larger."};
  int row = std::max(0, termRows_ / 2 - 1);
  for (const std::string& text : notice) {
    if (row >= termRows_) break;
    const int length = static_cast<int>(text.size());
    const int col = termCols_ > length ? (termCols_ - length) / 2 : 0;
    out += Expand(caps_.cup, row, col);
    // Never past the last column: a wrap at the bottom row would scroll.
    out += text.substr(0, static_cast<std::size_t>(std::max(0, std::min(length, termCols_ - col - 1))));
    ++row;
  }
  cellsKnown_ = false;
  row_ = col_ = -1;
}
