#include "text/visible_text.h"

namespace {

void AppendEscape(std::string& out, unsigned char byte) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\x";
  out += kHex[byte >> 4];
  out += kHex[byte & 15];
}

// The length of the valid UTF-8 character at the start of text that is not
// a C1 control, or 0.
std::size_t Utf8Length(std::string_view text) {
  const Utf8Char c = DecodeUtf8(text);
  if (c.kind != Utf8Char::Kind::Valid || (c.codePoint >= 0x80 && c.codePoint <= 0x9F)) return 0;
  return c.length;
}

}  // namespace

std::string VisibleControls(std::string_view text, bool keepLineEnds) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const auto byte = static_cast<unsigned char>(text[0]);
    if (byte == '\n' && keepLineEnds) {
      out += '\n';
      text.remove_prefix(1);
    } else if (byte < 32 || byte == 127) {
      AppendEscape(out, byte);
      text.remove_prefix(1);
    } else if (byte < 128) {
      out += static_cast<char>(byte);
      text.remove_prefix(1);
    } else if (const std::size_t length = Utf8Length(text); length > 0) {
      out.append(text.substr(0, length));
      text.remove_prefix(length);
    } else {
      AppendEscape(out, byte);
      text.remove_prefix(1);
    }
  }
  return out;
}

Utf8Char DecodeUtf8(std::string_view text) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(0);
  Utf8Char c;
  if (lead < 0x80) return {Utf8Char::Kind::Valid, 1, lead};
  std::size_t need = 0;
  if (lead >= 0xc2 && lead <= 0xdf) {
    need = 2;
    c.codePoint = lead & 0x1f;
  } else if (lead >= 0xe0 && lead <= 0xef) {
    need = 3;
    c.codePoint = lead & 0x0f;
  } else if (lead >= 0xf0 && lead <= 0xf4) {
    need = 4;
    c.codePoint = lead & 0x07;
  } else {
    return c;  // a stray continuation byte, C0, C1 or F5 to FF
  }
  for (std::size_t i = 1; i < need; ++i) {
    if (i >= text.size()) return {Utf8Char::Kind::Incomplete, text.size(), 0};
    unsigned char lo = 0x80, hi = 0xbf;
    if (i == 1) {  // no overlong forms, no surrogates, nothing above U+10FFFF
      if (lead == 0xe0) lo = 0xa0;
      if (lead == 0xed) hi = 0x9f;
      if (lead == 0xf0) lo = 0x90;
      if (lead == 0xf4) hi = 0x8f;
    }
    if (byte(i) < lo || byte(i) > hi) return {Utf8Char::Kind::Invalid, i, 0};
    c.codePoint = (c.codePoint << 6) | (byte(i) & 0x3f);
  }
  c.kind = Utf8Char::Kind::Valid;
  c.length = need;
  return c;
}

std::vector<std::string> WrapAtBlanks(std::string_view text, std::size_t width) {
  std::vector<std::string> lines;
  if (width == 0) width = 1;
  while (text.size() > width) {
    std::size_t cut = text.rfind(' ', width);
    std::size_t next = cut + 1;
    if (cut == std::string_view::npos || cut == 0) {
      cut = width;
      next = width;
    }
    lines.emplace_back(text.substr(0, cut));
    text.remove_prefix(next);
  }
  lines.emplace_back(text);
  return lines;
}
