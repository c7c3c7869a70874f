#include "profile/detail/markup.hpp"

#include <cstddef>

namespace vorm::profile::detail {

namespace {

/// The length of the UTF-8 sequence that starts `text` at `at`, or 0 when the bytes there
/// are no well-formed sequence (a file name or a title in Latin-1, a byte cut in half).
std::size_t utf8_length(std::string_view text, std::size_t at) {
  const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
  const unsigned char lead = byte(0);
  std::size_t length = 0;
  unsigned char low = 0x80;
  unsigned char high = 0xBF;
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing past U+10FFFF
  } else {
    return 0;
  }
  if (at + length > text.size()) return 0;
  if (byte(1) < low || byte(1) > high) return 0;
  for (std::size_t k = 2; k < length; ++k) {
    if (byte(k) < 0x80 || byte(k) > 0xBF) return 0;
  }
  return length;
}

/// Calls `take(character)` for each character of `text`, a byte that starts no well-formed
/// UTF-8 sequence as U+FFFD.
template <class Take>
void each_character(std::string_view text, Take take) {
  for (std::size_t at = 0; at < text.size();) {
    const std::size_t length = utf8_length(text, at);
    if (length == 0) {
      take(std::string_view("\xEF\xBF\xBD"));
      ++at;
    } else {
      take(text.substr(at, length));
      at += length;
    }
  }
}

}  // namespace

void append_markup(std::string& out, std::string_view text) {
  each_character(text, [&out](std::string_view c) {
    switch (c[0]) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      case '\'':
        out += "&#39;";
        break;
      case '\n':
      case '\r':
      case '\t':
        out += ' ';
        break;
      default:
        // Other control characters show as nothing useful, and HTML does not allow most.
        if (c.size() > 1 || static_cast<unsigned char>(c[0]) >= 0x20) out += c;
    }
  });
}

void append_json_string(std::string& out, std::string_view text) {
  static const char kHex[] = "0123456789abcdef";
  out += '"';
  each_character(text, [&out](std::string_view c) {
    const auto u = static_cast<unsigned char>(c[0]);
    if (c.size() > 1) {
      out += c;
    } else if (c[0] == '"' || c[0] == '\\') {
      out += '\\';
      out += c[0];
    } else if (c[0] == '\n') {
      out += "\\n";
    } else if (u < 0x20 || c[0] == '<' || c[0] == '>' || c[0] == '&') {
      out += "\\u00";
      out += kHex[u >> 4];
      out += kHex[u & 0xF];
    } else {
      out += c[0];
    }
  });
  out += '"';
}

}  // namespace vorm::profile::detail
