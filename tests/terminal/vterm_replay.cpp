#include "vterm_replay.h"

#include <fcntl.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <string>

#include <vterm.h>

#include "text/cp437.h"
#include "terminal/glyph_fallback.h"

// Last: term.h defines the long capability names as macros.
#include <term.h>

namespace {

// DOS colour numbers order blue and red the other way round from ANSI.
constexpr std::array<int, 8> kAnsiOfDos = {0, 4, 2, 6, 1, 5, 3, 7};

// The DEC special graphics set as libvterm draws it, for the letters `
// to ~; 0 where it has no glyph and shows the letter itself.
char32_t DecGraphic(char letter) {
  static constexpr char32_t kTable[] = {
      0x25C6, 0x2592, 0x2409, 0x240C, 0x240D, 0x240A, 0x00B0, 0x00B1,  // ` a b c d e f g
      0x2424, 0x240B, 0x2518, 0x2510, 0x250C, 0x2514, 0x253C, 0x23BA,  // h i j k l m n o
      0x23BB, 0x2500, 0x23BC, 0x23BD, 0x251C, 0x2524, 0x2534, 0x252C,  // p q r s t u v w
      0x2502, 0x2A7D, 0x2A7E, 0x03C0, 0x2260, 0x00A3, 0x00B7,          // x y z { | } ~
  };
  if (letter >= 0x60 && letter <= 0x7e) return kTable[letter - 0x60];
  return 0;
}

std::string Utf8(char32_t cp) {
  std::string out;
  AppendUtf8(out, cp);
  return out;
}

int Settermprop(VTermProp prop, VTermValue* val, void* user) {
  auto* t = static_cast<ReplayTerminal*>(user);
  if (prop == VTERM_PROP_CURSORVISIBLE) t->cursorVisible_ = val->boolean != 0;
  if (prop == VTERM_PROP_CURSORSHAPE) t->cursorShape_ = val->number;
  return 1;
}

const VTermScreenCallbacks kCallbacks = {nullptr, nullptr, nullptr, Settermprop, nullptr, nullptr, nullptr, nullptr};

}  // namespace

TerminalCapabilities LoadTerminfo(const char* term, bool utf8) {
  if (cur_term != nullptr) del_curterm(cur_term);
  int master = -1, slave = -1;
  termios modes{};
  cfmakeraw(&modes);
  cfsetospeed(&modes, B38400);
  cfsetispeed(&modes, B38400);
  if (openpty(&master, &slave, nullptr, &modes, nullptr) != 0) return {};
  int error = 0;
  setupterm(term, slave, &error);
  ::close(slave);
  ::close(master);
  return CapabilitiesFromTerminfo(utf8);
}

// libvterm 0.1.4 gets REP (CSI b, xterm's rep) wrong; a replay that lets
// the writer repeat writes the repeated glyphs out itself (RepeatExpander).
TerminalCapabilities WithoutRep(TerminalCapabilities caps) {
  caps.rep.clear();
  return caps;
}

ReplayTerminal::ReplayTerminal(const char* term, bool utf8, bool repeat)
    : caps_(repeat ? LoadTerminfo(term, utf8) : WithoutRep(LoadTerminfo(term, utf8))), writer_(caps_) {
  writer_.SetTerminalSize(kScreenRows, kScreenCols);
  writer_.AllowRepeat(repeat);
  colour_ = caps_.colours >= 8 && !caps_.setaf.empty() && !caps_.setab.empty();
  vt_ = vterm_new(kScreenRows, kScreenCols);
  vterm_set_utf8(vt_, utf8 ? 1 : 0);
  VTermScreen* screen = vterm_obtain_screen(vt_);
  vterm_screen_set_callbacks(screen, &kCallbacks, this);
  vterm_screen_enable_altscreen(screen, 1);
  vterm_screen_reset(screen, 1);
  Feed(writer_.EnterBytes());
}

ReplayTerminal::~ReplayTerminal() { vterm_free(vt_); }

void ReplayTerminal::Feed(const std::string& sentBytes) {
  sent_ += sentBytes;
  const std::string bytes = repeats_.Feed(sentBytes);
  if (!caps_.autoMargins || caps_.eatNewlineGlitch) {
    vterm_input_write(vt_, bytes.data(), bytes.size());
    return;
  }
  // libvterm holds the cursor in the last column after a glyph there, as
  // xenl terminals do; this one wraps at once (and at the bottom row
  // scrolls), which a carriage return and line feed show.
  VTermState* state = vterm_obtain_state(vt_);
  int escape = 0;    // 0 none, 1 after ESC, 2 in CSI, 3 before a designation's final byte
  int utf8Left = 0;  // continuation bytes still to come
  for (const char c : bytes) {
    const auto b = static_cast<unsigned char>(c);
    VTermPos before{};
    vterm_state_get_cursorpos(state, &before);
    vterm_input_write(vt_, &c, 1);
    bool glyph = false;
    if (escape == 1) {
      escape = b == '[' ? 2 : (b == '(' || b == ')') ? 3 : 0;
    } else if (escape == 2) {
      if (b >= 0x40 && b <= 0x7e) escape = 0;
    } else if (escape == 3) {
      escape = 0;
    } else if (b == 0x1b) {
      escape = 1;
    } else if (b >= 0xc0) {
      utf8Left = b >= 0xf0 ? 3 : b >= 0xe0 ? 2 : 1;
    } else if (b >= 0x80) {
      glyph = utf8Left > 0 && --utf8Left == 0;
    } else {
      glyph = b >= 0x20 && b != 0x7f;
    }
    if (!glyph || before.col != kScreenCols - 1) continue;
    VTermPos after{};
    vterm_state_get_cursorpos(state, &after);
    if (after.col == kScreenCols - 1 && after.row == before.row) vterm_input_write(vt_, "\r\n", 2);
  }
}

void ReplayTerminal::StopAndContinue() {
  Feed(writer_.LeaveBytes() + writer_.ResetBytes() + writer_.EnterBytes());
  writer_.Retake();
}

std::string ReplayTerminal::CompareCell(const TextScreen& screen, int row, int col) const {
  const Cell cell = screen.cells[row][col];
  VTermScreenCell shown{};
  vterm_screen_get_cell(vterm_obtain_screen(vt_), VTermPos{row, col}, &shown);
  const char32_t got = shown.chars[0];
  const bool blank = cell.ch == ' ' || cell.ch == 0;
  char where[64];
  std::snprintf(where, sizeof where, "cell (%d, %d), byte %d attr 0x%02X: ", row + 1, col + 1, cell.ch, cell.attr);

  // The glyph, or its look-alike.
  bool glyphOk = false;
  if (blank) {
    glyphOk = got == 0 || got == ' ';
  } else if (caps_.utf8) {
    glyphOk = got == Cp437ToUnicode(cell.ch);
  } else {
    const FallbackGlyph fallback = GlyphFallback(cell.ch);
    glyphOk = got == static_cast<char32_t>(fallback.ascii) || (fallback.ascii == ' ' && got == 0);
    // In the line-drawing set the terminal shows the letter its acsc pairs
    // with the glyph's; libvterm draws that letter's DEC graphic, or the
    // letter itself where the set has none.
    for (std::size_t i = 0; fallback.acs != 0 && i + 1 < caps_.acsc.size(); i += 2) {
      if (caps_.acsc[i] != fallback.acs) continue;
      const char sent = caps_.acsc[i + 1];
      const char32_t dec = DecGraphic(sent);
      glyphOk = glyphOk || got == (dec != 0 ? dec : static_cast<char32_t>(sent));
    }
  }
  if (!glyphOk) return std::string(where) + "shows U+" + std::to_string(got) + " '" + Utf8(got) + "'";

  // Colours and attributes, as this terminal can show them.
  const int fg = cell.attr & 15, bg = (cell.attr >> 4) & 7;
  const bool blink = (cell.attr & 128) != 0;
  auto index = [](const VTermColor& c) {
    if (VTERM_COLOR_IS_DEFAULT_FG(&c) || VTERM_COLOR_IS_DEFAULT_BG(&c)) return -1;
    return VTERM_COLOR_IS_INDEXED(&c) ? static_cast<int>(c.indexed.idx) : -2;
  };
  std::string wrong;
  auto expect = [&wrong](const char* what, int want, int have) {
    if (want != have) wrong += std::string(what) + " " + std::to_string(have) + " not " + std::to_string(want) + "; ";
  };
  if (colour_) {
    expect("background", kAnsiOfDos[bg], index(shown.bg));
    expect("reverse", 0, shown.attrs.reverse);
    expect("underline", 0, shown.attrs.underline);
    if (!blank) {
      const bool sixteen = caps_.colours >= 16;
      expect("foreground", kAnsiOfDos[fg & 7] + ((fg & 8) && sixteen ? 8 : 0), index(shown.fg));
      expect("bold", (fg & 8) && !sixteen, shown.attrs.bold);
      expect("blink", blink, shown.attrs.blink);
    }
  } else {
    const MonoLook look = MonoLookOf(cell.attr);
    expect("background", -1, index(shown.bg));
    expect("reverse", look.reverse, shown.attrs.reverse);
    expect("underline", look.underline, shown.attrs.underline);
    if (!blank) {
      expect("foreground", -1, index(shown.fg));
      expect("bold", look.bold, shown.attrs.bold);
      expect("blink", blink, shown.attrs.blink);
    }
  }
  if (!wrong.empty()) return std::string(where) + wrong;
  return {};
}

std::string ReplayTerminal::Show(const TextScreen& screen, CursorLook look) {
  std::string out;
  writer_.Render({&screen, look}, out);
  Feed(out);
  for (int row = 0; row < kScreenRows; ++row)
    for (int col = 0; col < kScreenCols; ++col)
      if (std::string wrong = CompareCell(screen, row, col); !wrong.empty()) return wrong;
  if (look == CursorLook::Hidden && !caps_.civis.empty()) {
    if (cursorVisible_) return "the cursor shows";
    return {};
  }
  // vt100 and ansi can't hide it: it stands where the screens' cursor is,
  // not where the last drawing ended.
  if (!cursorVisible_) return "the cursor is hidden";
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  if (pos.row != screen.cursorRow - 1 || pos.col != screen.cursorCol - 1)
    return "the cursor is at (" + std::to_string(pos.row + 1) + ", " + std::to_string(pos.col + 1) + ")";
  if (look == CursorLook::Editing && !caps_.ss.empty() && cursorShape_ != VTERM_PROP_CURSORSHAPE_UNDERLINE)
    return "the cursor is not the editing underline (shape " + std::to_string(cursorShape_) + ")";
  return {};
}
