#pragma once
// Text-screen layer (textscreen/): may include text-screen, terminal and core headers.
// The one-line field editor that every typed value goes through, and the
// character sets that the fields allow.

#include <array>
#include <cstdint>
#include <initializer_list>

#include "textscreen/text_screen.h"

// A set of byte values, 256 bits in 32 bytes.
struct CharSet {
  std::array<std::uint8_t, 32> bits{};

  constexpr CharSet() = default;
  constexpr CharSet& Add(std::uint8_t v) {
    bits[v / 8] = static_cast<std::uint8_t>(bits[v / 8] | (1u << (v % 8)));
    return *this;
  }
  constexpr CharSet& AddRange(std::uint8_t first, std::uint8_t last) {
    for (unsigned v = first; v <= last; ++v) Add(static_cast<std::uint8_t>(v));
    return *this;
  }
  constexpr CharSet& Remove(std::uint8_t v) {
    bits[v / 8] = static_cast<std::uint8_t>(bits[v / 8] & ~(1u << (v % 8)));
    return *this;
  }
  constexpr bool Contains(std::uint8_t v) const { return (bits[v / 8] >> (v % 8)) & 1u; }
  bool operator==(const CharSet&) const = default;
};

inline constexpr CharSet FileNameChars = CharSet().Add('-').AddRange('A', 'Z').Add('_').AddRange('a', 'z');
inline constexpr CharSet PrintableChars = CharSet().AddRange(32, 126);
inline constexpr CharSet YesNoChars = CharSet().Add('N').Add('Y').Add('n').Add('y');
inline constexpr CharSet DigitChars = CharSet().AddRange('0', '9');
inline constexpr CharSet PathChars =
    CharSet().AddRange('0', '9').Add(':').AddRange('A', 'Z').Add('\\').AddRange('a', 'z');

// Edits the text at the cursor in currentAttr. The field's cells and one
// cell beyond them must lie on the cursor's row inside the current window.
// Returns true when the field was left with Esc (the text then holds what was
// typed until then; callers that keep their old value on Esc edit a copy),
// false when it was left with Enter.
bool EditFieldBytes(DosScreen& s, std::uint8_t& length, std::uint8_t* chars, int storage, const CharSet& allowed,
                    int capacity, bool upperCase, bool masked, std::uint8_t fillChar);

// Any counted text: a length byte and an array of character bytes whose
// size is the text's capacity.
template <class Text>
bool EditField(DosScreen& s, Text& text, const CharSet& allowed, int capacity, bool upperCase, bool masked,
               std::uint8_t fillChar) {
  return EditFieldBytes(s, text.length, text.chars.data(), static_cast<int>(text.chars.size()), allowed, capacity,
                        upperCase, masked, fillChar);
}
