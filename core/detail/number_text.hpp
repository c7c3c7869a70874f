// Numbers as text, both ways, in the C locale whatever locale the process has set. Internal;
// not installed.
//
// Reading follows the C library's conversions exactly (strtod, strtol, std::stoi, stream
// extraction): each reader states which rule a field follows and calls the helper for it.
// Plain decimals take one exact fast path; everything else goes to strtod_l in the C locale.
// Writing gives exactly the text printf would give in the C locale.
#ifndef VORM_CORE_DETAIL_NUMBER_TEXT_HPP
#define VORM_CORE_DETAIL_NUMBER_TEXT_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>  // for std::memcpy
#include <optional>
#include <string>
#include <string_view>

#include "core/detail/text.hpp"

namespace vorm::detail {

// ---------------------------------------------------------------------------------------
// Reading

inline constexpr double kExactPowersOfTen[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,
                                               1e7,  1e8,  1e9,  1e10, 1e11, 1e12, 1e13,
                                               1e14, 1e15, 1e16, 1e17, 1e18, 1e19};

/// Appends the decimal digits at `p` to `mantissa` (wrapping around past 19 digits, which
/// the caller refuses by their count) and returns where they end. On little-endian machines
/// up to eight digits are taken at a time: the bytes are tested together, and the digits
/// before the first other byte are converted at once.
inline const char* read_digits(const char* p, const char* last, std::uint64_t& mantissa) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  static constexpr std::uint64_t kPowers[] = {1,      10,      100,      1000,     10000,
                                              100000, 1000000, 10000000, 100000000};
  while (last - p >= 8) {
    std::uint64_t chunk = 0;
    std::memcpy(&chunk, p, 8);
    // Bits set in every byte that is not '0' to '9': its high nibble is not 3, or adding 6
    // carries it past 0x3F. A carry out of a byte only reaches bytes after a non-digit.
    const std::uint64_t other =
        ((chunk & 0xF0F0F0F0F0F0F0F0U) ^ 0x3030303030303030U) |
        (((chunk + 0x0606060606060606U) & 0xF0F0F0F0F0F0F0F0U) ^ 0x3030303030303030U);
    const unsigned digits = other == 0 ? 8U : static_cast<unsigned>(__builtin_ctzll(other)) / 8;
    if (digits == 0) return p;
    // The digits moved to the top bytes, zeros below: the number they spell.
    chunk = (chunk - 0x3030303030303030U) << (8 * (8 - digits));
    chunk = chunk * 10 + (chunk >> 8);  // pairs of digits
    chunk = (((chunk & 0x000000FF000000FFU) * (100 + (std::uint64_t{1000000} << 32))) +
             (((chunk >> 16) & 0x000000FF000000FFU) * (1 + (std::uint64_t{10000} << 32)))) >>
            32;
    mantissa = mantissa * kPowers[digits] + (chunk & 0xFFFFFFFFU);
    p += digits;
    if (digits < 8) return p;
  }
#endif
  for (; p < last; ++p) {
    const unsigned digit = static_cast<unsigned char>(*p) - unsigned{'0'};
    if (digit > 9) break;
    mantissa = mantissa * 10 + digit;
  }
  return p;
}

/// The exact fast path for plain decimals: reads "-?D*[.D*]" at `first` (at least one digit,
/// at most 19, no '+', no exponent) whose digits form an integer of at most 2^53. Such a
/// number is an exact double divided by an exact power of ten, and that one division rounds
/// correctly, so `value` is the double strtod gives for the same characters. Returns where
/// the number ends, which the caller must check (a following 'e' or '.' makes it another
/// number), or nullptr when the text at `first` does not qualify.
inline const char* read_plain_decimal(const char* first, const char* last, double& value) {
  const char* p = first;
  const bool negative = p < last && *p == '-';
  if (negative) ++p;
  std::uint64_t mantissa = 0;
  const char* const integer_begin = p;
  p = read_digits(p, last, mantissa);
  auto digits = static_cast<std::size_t>(p - integer_begin);
  std::size_t fraction_digits = 0;
  if (p < last && *p == '.') {
    const char* const fraction_begin = ++p;
    p = read_digits(p, last, mantissa);
    fraction_digits = static_cast<std::size_t>(p - fraction_begin);
    digits += fraction_digits;
  }
  if (digits == 0 || digits > 19 || mantissa > (std::uint64_t{1} << 53)) return nullptr;
  const double magnitude =
      static_cast<double>(static_cast<std::int64_t>(mantissa)) / kExactPowersOfTen[fraction_digits];
  value = negative ? -magnitude : magnitude;
  return p;
}

/// read_plain_decimal over the whole text.
inline bool parse_plain_decimal(std::string_view text, double& value) {
  const char* const last = text.data() + text.size();
  return read_plain_decimal(text.data(), last, value) == last;
}

/// One strtod conversion: the value, how many characters it used (0 when nothing
/// converted) and whether it reported a range error.
struct DoubleScan {
  double value = 0.0;
  std::size_t consumed = 0;
  bool range_error = false;
};

/// strtod_l in the C locale on `text`, which need not end in NUL (a NUL inside ends the
/// conversion there). With `fortran_exponent` every D and d reads as E and e. Leading
/// white space is skipped as strtod skips it; errno is left as it was.
DoubleScan scan_double(std::string_view text, bool fortran_exponent = false);

/// The longest number strtod reads at the start of `text` (after white space): false when
/// nothing converts or strtod reports a range error.
bool parse_double_prefix(std::string_view text, double& value, bool fortran_exponent = false);

/// strtod over the whole text: false when the text is empty or strtod stops early; a range
/// error does not fail but is reported in `range_error`. With `fortran_exponent` every D and
/// d reads as E and e.
bool parse_whole_double(std::string_view text, double& value, bool& range_error,
                        bool fortran_exponent = false);

/// Whether `text` is a decimal number as people write one: an optional sign, digits with at
/// most one point (at least one digit), and an optional exponent, 'e' or 'E' (with
/// `fortran_exponent` also 'd' or 'D'), an optional sign and at least one digit. No white
/// space, hexadecimal, "inf" or "nan"; strtod reads all of such a text.
bool is_decimal_number(std::string_view text, bool fortran_exponent = false);

/// One strtol (base 10) conversion, reported like scan_double.
struct IntegerScan {
  long value = 0;
  std::size_t consumed = 0;
  bool range_error = false;
};

/// strtol in base 10 on `text`, which need not end in NUL. errno is left as it was.
IntegerScan scan_long(std::string_view text);

/// An optional '+' or '-' followed by digits, and nothing else.
bool is_plain_integer(std::string_view text);

/// The value of a plain integer that fits in an int; nothing for any other text. Values
/// outside the int range are refused, never narrowed.
std::optional<int> parse_plain_int(std::string_view text);

/// std::stoi on a prefix: strtol after leading white space; false when nothing converts or
/// the value leaves int. `consumed` counts the characters used, white space included.
bool parse_int_prefix(std::string_view text, int& value, std::size_t& consumed);

/// std::stoi that must use the whole text.
bool parse_whole_int(std::string_view text, int& value);

/// Formatted stream extraction of one int (`stream >> value` in the classic locale): skips
/// white space, reads an optional sign and at least one digit, and fails when there is no
/// digit or the value leaves int. On success `pos` is just past the last digit.
bool stream_read_int(std::string_view text, std::size_t& pos, int& value);

// ---------------------------------------------------------------------------------------
// Writing

/// "%.*f": fixed notation with `precision` decimals, the correctly rounded decimal of the
/// binary value ("inf", "-nan" and the sign of -0.0 as printf writes them).
void append_fixed(std::string& out, double value, int precision);

/// append_fixed, except that a value whose text shows only zeros ("-0.000" for -0.0 or
/// -0.0004 with 3 decimals) is written without its minus sign, as tables and plots show a
/// zero. NaN and the infinities are written as append_fixed writes them.
void append_fixed_unsigned_zero(std::string& out, double value, int precision);

/// "%.6f" of an ordinary value (magnitude under 8796093), written backwards from `end`, which
/// has at least kFixed6FastRoom bytes before it: returns where the text starts, or nullptr
/// for a value append_fixed6 writes through append_fixed (large magnitudes, values that lie
/// near a tie, NaN and the infinities). For writers that fill a line buffer themselves.
inline constexpr std::size_t kFixed6FastRoom = 16;
char* format_fixed6_fast(double value, char* end);

/// "%*.6f": fixed notation with 6 decimals, right-aligned in `width` columns. Ordinary
/// values take a fast path that is exact where it answers; the rest go through
/// append_fixed.
void append_fixed6(std::string& out, double value, std::size_t width = 0);

/// "%lld".
void append_int(std::string& out, long long value);

/// The shortest text that strtod reads back as the same double, in fixed or exponent form,
/// whichever is shorter ("-382.308116734", "0.0012", "1e-05"); "inf" and "nan" for the
/// others. std::to_chars without a precision, so the locale never changes it.
void append_shortest(std::string& out, double value);

}  // namespace vorm::detail

#endif  // VORM_CORE_DETAIL_NUMBER_TEXT_HPP
