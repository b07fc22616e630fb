#pragma once
// Core layer (text/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// Letter case the DOS way: only ASCII a to z have a capital; every other
// byte, code page 437's accented letters among them, stays as it is.

#include <cstddef>
#include <string_view>

// a to z become A to Z; other bytes stay. For char and std::uint8_t alike.
template <typename Byte>
constexpr Byte UpperAscii(Byte c) {
  return (c >= 'a' && c <= 'z') ? static_cast<Byte>(c - 'a' + 'A') : c;
}

// The same bytes but for the case of ASCII letters.
constexpr bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}
