#pragma once
// Core layer (text/): may include core headers only (text/, files/, config/, questionnaire/, script/, boards/).
// A counted text of fixed capacity: a length and up to N single-byte
// characters (code page 437). Storing a longer text keeps its first N
// characters, as the file formats do. Bytes beyond the length are kept at
// zero, so two texts with the same characters compare equal.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

template <std::size_t N>
struct CountedText {
  static_assert(N >= 1 && N <= 255, "a counted text holds 1 to 255 characters");
  static constexpr std::size_t capacity = N;

  std::uint8_t length = 0;
  std::array<std::uint8_t, N> chars{};

  constexpr CountedText() = default;
  constexpr CountedText(std::string_view text) { Assign(text); }  // NOLINT: implicit on purpose

  constexpr void Assign(std::string_view text) {
    chars.fill(0);
    length = static_cast<std::uint8_t>(text.size() < N ? text.size() : N);
    for (std::size_t i = 0; i < length; ++i) chars[i] = static_cast<std::uint8_t>(text[i]);
  }
  // Takes a stored length byte and its character bytes; a length above the
  // capacity is cut to the capacity.
  constexpr void AssignStored(std::uint8_t storedLength, const std::uint8_t* bytes) {
    chars.fill(0);
    length = storedLength < N ? storedLength : static_cast<std::uint8_t>(N);
    for (std::size_t i = 0; i < length; ++i) chars[i] = bytes[i];
  }
  constexpr void Clear() { Assign({}); }
  constexpr bool Empty() const { return length == 0; }
  constexpr std::size_t Size() const { return length; }
  constexpr bool Append(std::uint8_t ch) {
    if (length >= N) return false;
    chars[length++] = ch;
    return true;
  }
  constexpr void RemoveLast() {
    if (length > 0) chars[--length] = 0;
  }
  std::string_view View() const { return {reinterpret_cast<const char*>(chars.data()), length}; }
  std::string Str() const { return std::string(View()); }
  constexpr std::uint8_t operator[](std::size_t i) const { return chars[i]; }

  bool operator==(const CountedText&) const = default;
};
