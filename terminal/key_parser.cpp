#include "terminal/key_parser.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <iterator>
#include <string>

#include "text/cp437.h"
#include "text/visible_text.h"
#include "terminal/keys.h"

namespace {

constexpr unsigned char kEsc = 0x1b;

constexpr DecodedKey Char(std::uint8_t ch) { return {DecodedKey::Kind::Key, {ch, 0}}; }
constexpr DecodedKey Ext(std::uint8_t scan) { return {DecodedKey::Kind::Key, {0, scan}}; }
constexpr DecodedKey kUnknownKey = Ext(kUnknownScan);
constexpr DecodedKey kIgnore = {DecodedKey::Kind::Ignore, {}};
// How the answer to the version query starts; ESC \ ends it.
constexpr std::string_view kVersionReportStart = "\x1bP>|";

// Terminfo key capabilities that give a PC key. The PC reports the shifted
// grey keys (kLFT, kHOM, kri, ...) as the plain ones.
struct Capability {
  const char* name;
  DecodedKey key;
};
constexpr Capability kPcKeyCapabilities[] = {
    {"kcuu1", Ext(Key::Up)},
    {"kcud1", Ext(Key::Down)},
    {"kcub1", Ext(Key::Left)},
    {"kcuf1", Ext(Key::Right)},
    {"khome", Ext(Key::Home)},
    {"kend", Ext(Key::End)},
    {"kpp", Ext(Key::PgUp)},
    {"knp", Ext(Key::PgDn)},
    {"kcbt", Ext(Key::ShiftTab)},
    {"kich1", Ext(82)},  // Insert
    {"kdch1", Ext(83)},  // Delete
    {"kbs", Char(Key::Backspace)},
    {"kent", Char(Key::Enter)},
    // The keypad's corners and centre.
    {"ka1", Ext(Key::Home)},
    {"ka3", Ext(Key::PgUp)},
    {"kb2", Ext(76)},
    {"kc1", Ext(Key::End)},
    {"kc3", Ext(Key::PgDn)},
    // Shifted.
    {"kri", Ext(Key::Up)},
    {"kind", Ext(Key::Down)},
    {"kLFT", Ext(Key::Left)},
    {"kRIT", Ext(Key::Right)},
    {"kHOM", Ext(Key::Home)},
    {"kEND", Ext(Key::End)},
    {"kPRV", Ext(Key::PgUp)},
    {"kNXT", Ext(Key::PgDn)},
    {"kIC", Ext(82)},
    {"kDC", Ext(83)},
    // Extended names (ncurses' user-defined capabilities): 5 is Ctrl, 3 Alt.
    {"kPRV5", Ext(Key::CtrlPgUp)},
    {"kNXT5", Ext(Key::CtrlPgDn)},
    {"kHOM5", Ext(119)},
    {"kEND5", Ext(117)},
    {"kLFT5", Ext(115)},
    {"kRIT5", Ext(116)},
    {"kUP5", Ext(141)},
    {"kDN5", Ext(145)},
    {"kIC5", Ext(146)},
    {"kDC5", Ext(147)},
    {"kPRV3", Ext(153)},
    {"kNXT3", Ext(161)},
    {"kHOM3", Ext(151)},
    {"kEND3", Ext(159)},
    {"kLFT3", Ext(155)},
    {"kRIT3", Ext(157)},
    {"kUP3", Ext(152)},
    {"kDN3", Ext(160)},
    {"kDC3", Ext(163)},
};

// Function keys as xterm numbers them: F13-F24 are Shift-F1..F12, F25-F36
// Ctrl-F1..F12, F49-F60 Alt-F1..F12. The PC's scan codes for each group;
// the rest (F37-F48 Ctrl-Shift, F61-F63) have no PC key.
constexpr std::array<std::uint8_t, 12> kPlainF = {59, 60, 61, 62, 63, 64, 65, 66, 67, 68, 133, 134};
constexpr std::array<std::uint8_t, 12> kShiftF = {84, 85, 86, 87, 88, 89, 90, 91, 92, 93, 135, 136};
constexpr std::array<std::uint8_t, 12> kCtrlF = {94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 137, 138};
constexpr std::array<std::uint8_t, 12> kAltF = {104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 139, 140};

DecodedKey FunctionKey(int n) {
  if (n >= 1 && n <= 12) return Ext(kPlainF[n - 1]);
  if (n >= 13 && n <= 24) return Ext(kShiftF[n - 13]);
  if (n >= 25 && n <= 36) return Ext(kCtrlF[n - 25]);
  if (n >= 49 && n <= 60) return Ext(kAltF[n - 49]);
  return kUnknownKey;
}

// Sequences terminals send for keys the screens use while terminfo for the
// TERM in force lacks them: Home and End inside tmux and screen under any
// TERM, rxvt's Ctrl-PgUp/PgDn, the linux console's F1 and F2, Shift-Tab as
// most terminals send it, and the arrows in both cursor-key modes.
struct Extra {
  const char* bytes;
  std::uint8_t scan;
};
constexpr Extra kExtraSequences[] = {
    {"\x1b[1~", Key::Home},     {"\x1b[7~", Key::Home},       {"\x1b[H", Key::Home},      {"\x1bOH", Key::Home},
    {"\x1b[4~", Key::End},      {"\x1b[8~", Key::End},        {"\x1b[F", Key::End},       {"\x1bOF", Key::End},
    {"\x1b[Z", Key::ShiftTab},  {"\x1b[5;5~", Key::CtrlPgUp}, {"\x1b[5^", Key::CtrlPgUp}, {"\x1b[6;5~", Key::CtrlPgDn},
    {"\x1b[6^", Key::CtrlPgDn}, {"\x1b[11~", Key::F1},        {"\x1b[[A", Key::F1},       {"\x1bOP", Key::F1},
    {"\x1b[12~", Key::F2},      {"\x1b[[B", Key::F2},         {"\x1bOQ", Key::F2},        {"\x1b[13~", Key::F3},
    {"\x1b[[C", Key::F3},       {"\x1bOR", Key::F3},          {"\x1b[5~", Key::PgUp},     {"\x1b[6~", Key::PgDn},
    {"\x1b[A", Key::Up},        {"\x1b[B", Key::Down},        {"\x1b[C", Key::Right},     {"\x1b[D", Key::Left},
    {"\x1bOA", Key::Up},        {"\x1bOB", Key::Down},        {"\x1bOC", Key::Right},     {"\x1bOD", Key::Left},
};

// Key capabilities with no PC key. Listed so that a terminal's own string
// for them is taken whole (as one unknown key) even where it is not shaped
// like an escape sequence.
constexpr const char* kOtherKeyCapabilities[] = {
    "kf0",  "kbeg", "kcan", "kclo", "kclr", "kcmd", "kcpy",  "kcrt", "kctab", "kdl1", "ked",  "kel",
    "kext", "kfnd", "khlp", "khts", "kil1", "kll",  "kmov",  "kmrk", "kmsg",  "knxt", "kopn", "kopt",
    "kprt", "kprv", "krdo", "kref", "kres", "krfr", "krmir", "kron", "krpl",  "krst", "ksav", "kslt",
    "kspd", "ktbc", "kund", "kBEG", "kCAN", "kCMD", "kCPY",  "kCRT", "kDL",   "kEOL", "kEXT", "kFND",
    "kHLP", "kMOV", "kMSG", "kOPT", "kPRT", "kRDO", "kRES",  "kRPL", "kSAV",  "kSPD", "kUND",
};

// A character (a Unicode code point, or a Latin-1 byte without UTF-8) as
// the PC gives it.
DecodedKey CharacterKey(char32_t ch) {
  if (ch == 3) return {DecodedKey::Kind::Break, {}};
  if (ch == 127) return Char(Key::Backspace);  // Backspace as ^?
  if (ch == 0) return Ext(3);                  // Ctrl-@, as the PC reports it (0, 3)
  if (ch < 127) return Char(static_cast<std::uint8_t>(ch));
  for (int byte = 128; byte < 256; ++byte)
    if (Cp437ToUnicode(static_cast<std::uint8_t>(byte)) == ch) return Char(static_cast<std::uint8_t>(byte));
  return kUnknownKey;
}

bool IsParameter(unsigned char b) { return b >= 0x30 && b <= 0x3f; }
bool IsIntermediate(unsigned char b) { return b >= 0x20 && b <= 0x2f; }
bool IsFinal(unsigned char b) { return b >= 0x40 && b <= 0x7e; }

}  // namespace

std::vector<KeyString> BuildKeyTable(const std::function<const char*(const char* capName)>& lookup) {
  std::vector<KeyString> table;
  auto add = [&table](const char* bytes, DecodedKey key) {
    if (bytes == nullptr) return;
    const std::string s = bytes;
    if (s.empty() || (s.size() == 1 && static_cast<unsigned char>(s[0]) < 0x80)) return;
    for (const KeyString& k : table)
      if (k.bytes == s) return;  // the first listing wins
    table.push_back({s, key});
  };
  for (const Capability& c : kPcKeyCapabilities) add(lookup(c.name), c.key);
  for (int n = 1; n <= 63; ++n) {
    const std::string name = "kf" + std::to_string(n);
    add(lookup(name.c_str()), FunctionKey(n));
  }
  for (const Extra& e : kExtraSequences) add(e.bytes, Ext(e.scan));
  for (const char* name : kOtherKeyCapabilities) add(lookup(name), kUnknownKey);
  return table;
}

KeyParser::KeyParser(std::vector<KeyString> table, bool utf8) : table_(std::move(table)), utf8_(utf8) {
  std::erase_if(table_, [](const KeyString& k) { return k.bytes.empty(); });
  std::stable_sort(table_.begin(), table_.end(),
                   [](const KeyString& a, const KeyString& b) { return a.bytes < b.bytes; });
  // One key per string: the first given.
  table_.erase(std::unique(table_.begin(), table_.end(),
                           [](const KeyString& a, const KeyString& b) { return a.bytes == b.bytes; }),
               table_.end());
  for (const KeyString& k : table_) {
    longest_ = std::max(longest_, k.bytes.size());
    firstBytes_[static_cast<unsigned char>(k.bytes[0])] = true;
  }
}

void KeyParser::Feed(std::string_view bytes) {
  // What was taken goes first, so a stream whose reads keep ending inside
  // a sequence does not grow the buffer.
  buffer_.erase(0, pos_);
  pos_ = 0;
  buffer_.append(bytes);
}

std::optional<DecodedKey> KeyParser::Next(bool escDelayExpired) {
  while (pos_ < buffer_.size()) {
    const Scan s = ScanAt(pos_, escDelayExpired);
    if (s.state == Scan::State::Incomplete) return std::nullopt;
    if (s.versionReport)
      versionReport_ = buffer_.substr(pos_ + kVersionReportStart.size(), s.length - kVersionReportStart.size() - 2);
    pos_ += s.length;
    if (pos_ == buffer_.size()) {
      buffer_.clear();
      pos_ = 0;
    }
    if (s.key.kind != DecodedKey::Kind::Ignore) return s.key;
  }
  return std::nullopt;
}

std::optional<std::string> KeyParser::TakeVersionReport() {
  std::optional<std::string> report;
  report.swap(versionReport_);
  return report;
}

bool KeyParser::WaitingForMore() const {
  std::size_t pos = pos_;
  while (pos < buffer_.size()) {
    const Scan s = ScanAt(pos, false);
    if (s.state == Scan::State::Incomplete) return true;
    if (s.key.kind != DecodedKey::Kind::Ignore) return false;
    pos += s.length;
  }
  return false;
}

KeyParser::Scan KeyParser::ScanAt(std::size_t pos, bool escDelayExpired) const {
  const std::string_view in = std::string_view(buffer_).substr(pos);
  const auto first = static_cast<unsigned char>(in[0]);

  if (firstBytes_[first]) {
    // The longest listed string that the input starts with, unless the
    // input could still become a longer one.
    const auto from = std::lower_bound(table_.begin(), table_.end(), in,
                                       [](const KeyString& k, std::string_view v) { return k.bytes < v; });
    const bool couldGrow = from != table_.end() && from->bytes.size() > in.size() &&
                           std::string_view(from->bytes).substr(0, in.size()) == in;
    if (couldGrow && !escDelayExpired && in.size() < kMaxSequence) return {Scan::State::Incomplete, 0, {}};
    for (std::size_t len = std::min(longest_, in.size()); len > 0; --len) {
      const std::string_view head = in.substr(0, len);
      const auto it = std::lower_bound(table_.begin(), table_.end(), head,
                                       [](const KeyString& k, std::string_view v) { return k.bytes < v; });
      if (it != table_.end() && it->bytes == head) return {Scan::State::Key, len, it->key};
    }
  }
  if (first == kEsc) return ScanEscape(in, escDelayExpired);
  if (first >= 0x80 && utf8_) return ScanUtf8(in, escDelayExpired);
  return {Scan::State::Key, 1, CharacterKey(first)};
}

// An escape sequence that is not in the table: CSI (ESC [) and SS3 (ESC O)
// by their grammar, so that any such sequence is taken whole, and mouse
// reports, which are dropped.
KeyParser::Scan KeyParser::ScanEscape(std::string_view in, bool escDelayExpired) const {
  const std::size_t n = in.size();
  // Not finished yet: wait, or when the delay is over (or the sequence has
  // grown past any key's length) take what came as one key.
  auto unfinished = [&](DecodedKey asWhole) -> Scan {
    if (escDelayExpired || n >= kMaxSequence) return {Scan::State::Key, n, asWhole};
    return {Scan::State::Incomplete, 0, {}};
  };
  auto bytes = [&](std::size_t i) { return static_cast<unsigned char>(in[i]); };

  if (n == 1) return unfinished(Char(Key::Esc));
  const unsigned char introducer = bytes(1);
  if (introducer == 'P') {
    // DCS: the terminal's answer to the version query, ESC P > | TEXT
    // ESC \. ESC P and anything else is Esc, then what follows (Alt-P).
    const std::size_t known = std::min(n, kVersionReportStart.size());
    if (in.substr(0, known) != kVersionReportStart.substr(0, known)) return {Scan::State::Key, 1, Char(Key::Esc)};
    if (n < kVersionReportStart.size())
      return escDelayExpired ? Scan{Scan::State::Key, 1, Char(Key::Esc)} : Scan{Scan::State::Incomplete, 0, {}};
    const std::size_t end = in.find("\x1b\\", kVersionReportStart.size());
    if (end != std::string_view::npos && end + 2 <= kMaxReport) return {Scan::State::Key, end + 2, kIgnore, true};
    if (end != std::string_view::npos || escDelayExpired || n >= kMaxReport) {
      // Too long, or cut off: dropped, never typed.
      const std::size_t length = end != std::string_view::npos ? end + 2 : std::min(n, kMaxReport);
      return {Scan::State::Key, length, kIgnore};
    }
    return {Scan::State::Incomplete, 0, {}};
  }
  if (introducer != '[' && introducer != 'O') return {Scan::State::Key, 1, Char(Key::Esc)};
  if (n == 2) return unfinished(kUnknownKey);

  if (introducer == '[' && bytes(2) == 'M') {  // X10 mouse: three bytes follow
    if (n < 6) return unfinished(kIgnore);
    return {Scan::State::Key, 6, kIgnore};
  }
  if (introducer == '[' && bytes(2) == '<') {  // SGR mouse: ESC [ < b ; x ; y M or m
    std::size_t i = 3;
    while (i < n && (std::isdigit(bytes(i)) || bytes(i) == ';')) ++i;
    if (i == n) return unfinished(kIgnore);
    if (bytes(i) == 'M' || bytes(i) == 'm') return {Scan::State::Key, i + 1, kIgnore};
    return {Scan::State::Key, i, kUnknownKey};
  }

  std::size_t i = 2;
  while (i < n && IsParameter(bytes(i))) ++i;
  // rxvt ends its shifted keys with '$' (ESC [ 2 $): taken as a final byte
  // after parameters, as no key report uses it as an intermediate.
  if (introducer == '[' && i > 2 && i < n && bytes(i) == '$') return {Scan::State::Key, i + 1, kUnknownKey};
  if (introducer == '[')
    while (i < n && IsIntermediate(bytes(i))) ++i;
  if (i == n) return unfinished(kUnknownKey);
  if (IsFinal(bytes(i))) return {Scan::State::Key, i + 1, kUnknownKey};
  // Broken off by a byte no sequence holds (a control, another ESC): what
  // came is one unknown key, and that byte starts the next.
  return {Scan::State::Key, i, kUnknownKey};
}

KeyParser::Scan KeyParser::ScanUtf8(std::string_view in, bool escDelayExpired) const {
  const Utf8Char c = DecodeUtf8(in);
  if (c.kind == Utf8Char::Kind::Incomplete)
    return escDelayExpired ? Scan{Scan::State::Key, in.size(), kUnknownKey} : Scan{Scan::State::Incomplete, 0, {}};
  if (c.kind == Utf8Char::Kind::Invalid) return {Scan::State::Key, c.length, kUnknownKey};
  return {Scan::State::Key, c.length, CharacterKey(c.codePoint)};
}
