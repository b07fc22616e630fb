#pragma once
// Terminal layer (terminal/): may include terminal and core headers.
// Turning the bytes a terminal sends into the PC's keys: a character code,
// or 0 and a scan code for an extended key. Pure: no terminal, no clock, no
// globals. The terminal backend builds the table once from terminfo, feeds
// the parser whatever it read and takes keys out; it alone knows the time,
// so it tells Next when the Esc delay has run out.

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "terminal/decoded_key.h"

// One byte string a terminal sends for a key, and the key it stands for.
struct KeyString {
  std::string bytes;
  DecodedKey key;
  bool operator==(const KeyString&) const = default;
};

// The sequences a terminal sends for its keys. First every terminfo key
// capability that gives a PC key and that `lookup` has a string for (kcuu1,
// khome, kf1, kcbt, ... and the extended kPRV5, kNXT5 and friends), then the
// forms terminals send without their terminfo entry saying so (Home and End
// as tmux and screen send them under any TERM, both cursor-key modes, rxvt's
// Ctrl-PgUp, Shift-Tab as ESC [ Z), then the remaining key capabilities
// (kfnd, kslt, ...), which give an unknown key. A byte string keeps the
// first key it was listed with, so rxvt's and vt220's "Find" and "Select"
// (ESC [ 1 ~, ESC [ 4 ~) read as Home and End, as tmux means them.
//
// Left out: strings of one byte below 128 (^H and ^? stay Backspace, ^C
// stays Break, Tab and Enter stay themselves whatever terminfo says), and
// kmous, whose reports the parser knows by their form. `lookup` returns
// nullptr for a capability the terminal lacks.
std::vector<KeyString> BuildKeyTable(const std::function<const char*(const char* capName)>& lookup);

class KeyParser {
 public:
  // utf8: the terminal sends UTF-8; otherwise each byte above 127 is taken
  // as a Latin-1 character.
  KeyParser(std::vector<KeyString> table, bool utf8);

  // Bytes as read from the terminal, any number, split anywhere.
  void Feed(std::string_view bytes);

  // The next complete key, or nullopt when there is none yet. Mouse reports
  // are dropped here and never returned.
  //
  // When what is buffered could still grow into a known sequence (a lone
  // ESC, "ESC [", "ESC [ 1 ;", the first bytes of a UTF-8 character) it
  // waits, unless escDelayExpired; then a lone ESC is the Esc key, and any
  // longer unfinished sequence is one unknown key (0, kUnknownScan) that
  // takes all of its bytes, so the tail of a cut-off sequence is never typed
  // into a field as text. A complete escape sequence that is not in the
  // table is one unknown key as well. ESC followed by a byte that starts no
  // sequence is the Esc key, and that byte is the next key.
  //
  // Ctrl-C (byte 3) gives Kind::Break; ^H and ^? give Backspace (8);
  // Ctrl-@ gives 0, 3; a character with a code page 437 byte gives that
  // byte; any other character an unknown key.
  std::optional<DecodedKey> Next(bool escDelayExpired = false);

  // True when the buffer holds an unfinished sequence and nothing complete
  // before it: the reader waits at most ESCDELAY ms for more bytes, then
  // calls Next(true).
  bool WaitingForMore() const;

  // True when no bytes are buffered.
  bool Empty() const { return pos_ == buffer_.size(); }

  // The terminal's answer to the version query (XTVERSION, ESC [ > 0 q):
  // ESC P > | TEXT ESC \. Next takes it out of the key stream whole, as it
  // does a mouse report, so it never reaches the screens as keys, and keeps
  // TEXT here, for the caller to take once. An answer still unfinished
  // when the Esc delay runs out is dropped.
  std::optional<std::string> TakeVersionReport();
  // The longest answer waited for; a longer one is dropped.
  static constexpr std::size_t kMaxReport = 256;

  // The longest escape sequence the parser waits for; a longer one without
  // its final byte is taken as one unknown key at once.
  static constexpr std::size_t kMaxSequence = 32;

 private:
  struct Scan {
    enum class State { Key, Incomplete } state = State::Key;
    std::size_t length = 0;  // bytes the key takes
    DecodedKey key{};
    bool versionReport = false;  // the bytes are a whole answer to the version query
  };
  Scan ScanAt(std::size_t pos, bool escDelayExpired) const;
  Scan ScanEscape(std::string_view in, bool escDelayExpired) const;
  Scan ScanUtf8(std::string_view in, bool escDelayExpired) const;

  std::vector<KeyString> table_;  // sorted by bytes, each string once
  std::size_t longest_ = 0;
  std::array<bool, 256> firstBytes_{};  // bytes some table string starts with
  bool utf8_;
  std::string buffer_;
  std::size_t pos_ = 0;  // bytes before this were taken
  std::optional<std::string> versionReport_;
};
