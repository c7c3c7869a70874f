#include "core/detail/number_text.hpp"

#include <locale.h>  // for newlocale and strtod_l: numbers are read in the C locale

#include <cerrno>
#include <charconv>  // for std::to_chars
#include <climits>   // for INT_MIN, INT_MAX
#include <cmath>     // for std::fabs, std::floor, std::signbit
#include <cstdlib>   // for std::strtol, std::strtod
#include <cstring>   // for std::memcpy
#include <limits>
#include <system_error>  // for std::errc

namespace vorm::detail {

namespace {

/// A NUL-terminated copy of a view for the C conversions, which need one; the view may point
/// into the middle of a buffer. Short texts stay on the stack.
class CText {
 public:
  CText(std::string_view text, bool fortran_exponent) {
    if (text.size() < sizeof(buffer_)) {
      ptr_ = buffer_;
    } else {
      heap_.assign(text.size() + 1, '\0');
      ptr_ = heap_.data();
    }
    std::memcpy(ptr_, text.data(), text.size());
    ptr_[text.size()] = '\0';
    if (fortran_exponent) {
      for (std::size_t i = 0; i < text.size(); ++i) {
        if (ptr_[i] == 'D') {
          ptr_[i] = 'E';
        } else if (ptr_[i] == 'd') {
          ptr_[i] = 'e';
        }
      }
    }
  }
  CText(const CText&) = delete;
  CText& operator=(const CText&) = delete;

  char* get() { return ptr_; }

 private:
  char buffer_[128];
  std::string heap_;
  char* ptr_ = nullptr;
};

/// Keeps errno as the caller left it, whatever the conversion in between sets.
class ErrnoGuard {
 public:
  ErrnoGuard() : saved_(errno) { errno = 0; }
  ~ErrnoGuard() { errno = saved_; }
  ErrnoGuard(const ErrnoGuard&) = delete;
  ErrnoGuard& operator=(const ErrnoGuard&) = delete;

 private:
  int saved_;
};

/// strtod in the C locale whatever the process locale is: a program embedding the library
/// may have switched LC_NUMERIC to one with a decimal comma, under which strtod would read
/// "1.0e-1" as 1 and stop.
double strtod_c(const char* text, char** end) {
  static const locale_t c_locale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(0));
  if (c_locale != static_cast<locale_t>(0)) return strtod_l(text, end, c_locale);
  return std::strtod(text, end);
}

/// "00" to "99", for writing two digits at a time.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

}  // namespace

/// "%.6f" of an ordinary value, or nullptr for the others, which append_fixed writes. The
/// product value * 1e6 is off the exact product by at most half an ulp, below 2^-10 while
/// it stays under 2^43; rounding it to an integer can then only go wrong when its fraction
/// lies near one half, and such values are left to the exact path as well (so are NaN and
/// the infinities). Ties go to even there, as printf does (1/128 = 0.0078125 gives
/// "0.007812"). Writes backwards from `end`; returns the start.
char* format_fixed6_fast(double value, char* end) {
  const double scaled = std::fabs(value) * 1e6;
  if (!(scaled < 8796093022208.0)) return nullptr;  // 2^43; also false for NaN
  const double whole = std::floor(scaled);
  const double fraction = scaled - whole;
  if (std::fabs(fraction - 0.5) < 0.01) return nullptr;
  const auto units = static_cast<std::uint64_t>(whole) + (fraction > 0.5 ? 1U : 0U);
  // Two digits at a time, in 32 bits: the integral part is below 2^43 / 10^6.
  auto integral = static_cast<std::uint32_t>(units / 1000000U);
  const auto decimals = static_cast<std::uint32_t>(units - std::uint64_t{integral} * 1000000U);
  char* p = end - 6;
  const std::uint32_t low = decimals % 10000U;
  std::memcpy(p, kDigitPairs + 2 * (decimals / 10000U), 2);
  std::memcpy(p + 2, kDigitPairs + 2 * (low / 100U), 2);
  std::memcpy(p + 4, kDigitPairs + 2 * (low % 100U), 2);
  *--p = '.';
  while (integral >= 100U) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * (integral % 100U), 2);
    integral /= 100U;
  }
  if (integral >= 10U) {
    p -= 2;
    std::memcpy(p, kDigitPairs + 2 * integral, 2);
  } else {
    *--p = static_cast<char>('0' + integral);
  }
  if (std::signbit(value)) *--p = '-';  // printf keeps the sign of -0.0 and of -0.0000001
  return p;
}

// ---------------------------------------------------------------------------------------
// Reading

DoubleScan scan_double(std::string_view text, bool fortran_exponent) {
  CText copy(text, fortran_exponent);
  char* const begin = copy.get();
  char* end = nullptr;
  const ErrnoGuard guard;
  DoubleScan scan;
  scan.value = strtod_c(begin, &end);
  scan.range_error = errno == ERANGE;
  scan.consumed = static_cast<std::size_t>(end - begin);
  return scan;
}

bool parse_double_prefix(std::string_view text, double& value, bool fortran_exponent) {
  if (parse_plain_decimal(text, value)) return true;
  const DoubleScan scan = scan_double(text, fortran_exponent);
  if (scan.consumed == 0 || scan.range_error) return false;
  value = scan.value;
  return true;
}

bool parse_whole_double(std::string_view text, double& value, bool& range_error,
                        bool fortran_exponent) {
  if (text.empty()) return false;
  range_error = false;
  if (parse_plain_decimal(text, value)) return true;
  const DoubleScan scan = scan_double(text, fortran_exponent);
  range_error = scan.range_error;
  if (scan.consumed != text.size()) return false;
  value = scan.value;
  return true;
}

bool is_decimal_number(std::string_view text, bool fortran_exponent) {
  std::size_t i = (!text.empty() && (text[0] == '+' || text[0] == '-')) ? 1 : 0;
  std::size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return false;
  if (i == text.size()) return true;
  const char letter = to_lower(text[i]);
  if (letter != 'e' && !(fortran_exponent && letter == 'd')) return false;
  ++i;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  const std::size_t exponent = i;
  while (i < text.size() && is_digit(text[i])) ++i;
  return i > exponent && i == text.size();
}

IntegerScan scan_long(std::string_view text) {
  CText copy(text, false);
  char* const begin = copy.get();
  char* end = nullptr;
  const ErrnoGuard guard;
  IntegerScan scan;
  scan.value = std::strtol(begin, &end, 10);
  scan.range_error = errno == ERANGE;
  scan.consumed = static_cast<std::size_t>(end - begin);
  return scan;
}

bool is_plain_integer(std::string_view text) {
  if (text.empty()) return false;
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (i == text.size()) return false;
  for (; i < text.size(); ++i) {
    if (!is_digit(text[i])) return false;
  }
  return true;
}

std::optional<int> parse_plain_int(std::string_view text) {
  if (!is_plain_integer(text)) return std::nullopt;
  const bool negative = text[0] == '-';
  std::size_t i = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  // Accumulate toward the sign so that the most negative value is reachable; the 64-bit
  // value stops at its own limits, long before digits could wrap it around.
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  std::int64_t value = 0;
  for (; i < text.size(); ++i) {
    const int digit = text[i] - '0';
    if (negative) {
      if (value < (kMin + digit) / 10) return std::nullopt;
      value = value * 10 - digit;
    } else {
      if (value > (kMax - digit) / 10) return std::nullopt;
      value = value * 10 + digit;
    }
  }
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
    return std::nullopt;
  }
  return static_cast<int>(value);
}

bool parse_int_prefix(std::string_view text, int& value, std::size_t& consumed) {
  const IntegerScan scan = scan_long(text);
  if (scan.consumed == 0 || scan.range_error || scan.value < INT_MIN || scan.value > INT_MAX) {
    return false;
  }
  value = static_cast<int>(scan.value);
  consumed = scan.consumed;
  return true;
}

bool parse_whole_int(std::string_view text, int& value) {
  // Sign-and-digit words are by far the most common; strtol gives them the plain value (or
  // a range error where the plain reading refuses them too).
  if (is_plain_integer(text)) {
    const std::optional<int> plain = parse_plain_int(text);
    if (!plain) return false;
    value = *plain;
    return true;
  }
  int v = 0;
  std::size_t used = 0;
  if (text.empty() || !parse_int_prefix(text, v, used) || used != text.size()) return false;
  value = v;
  return true;
}

bool stream_read_int(std::string_view text, std::size_t& pos, int& value) {
  std::size_t p = pos;
  while (p < text.size() && is_space(text[p])) ++p;
  bool negative = false;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    negative = text[p] == '-';
    ++p;
  }
  long long magnitude = 0;
  bool overflow = false;
  const std::size_t digits_start = p;
  for (; p < text.size() && is_digit(text[p]); ++p) {
    if (!overflow) {
      magnitude = magnitude * 10 + (text[p] - '0');
      if (magnitude > 2147483648LL) overflow = true;
    }
  }
  if (p == digits_start || overflow) return false;
  const long long v = negative ? -magnitude : magnitude;
  if (v < INT_MIN || v > INT_MAX) return false;
  value = static_cast<int>(v);
  pos = p;
  return true;
}

// ---------------------------------------------------------------------------------------
// Writing

void append_fixed(std::string& out, double value, int precision) {
  char buffer[400];  // DBL_MAX has 309 integer digits
  const auto result =
      std::to_chars(buffer, buffer + sizeof(buffer), value, std::chars_format::fixed, precision);
  if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

void append_fixed_unsigned_zero(std::string& out, double value, int precision) {
  const std::size_t start = out.size();
  append_fixed(out, value, precision);
  if (out.size() <= start || out[start] != '-') return;
  for (std::size_t i = start + 1; i < out.size(); ++i) {
    if (out[i] != '0' && out[i] != '.') return;  // a digit that is not zero, "nan" or "inf"
  }
  out.erase(start, 1);
}

void append_fixed6(std::string& out, double value, std::size_t width) {
  char buffer[32];
  char* const end = buffer + sizeof(buffer);
  const char* const begin = format_fixed6_fast(value, end);
  if (begin == nullptr) {
    const std::size_t start = out.size();
    append_fixed(out, value, 6);
    const std::size_t written = out.size() - start;
    if (written < width) out.insert(start, width - written, ' ');
    return;
  }
  const auto length = static_cast<std::size_t>(end - begin);
  if (length < width) out.append(width - length, ' ');
  out.append(begin, length);
}

void append_int(std::string& out, long long value) {
  char buffer[24];
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  out.append(buffer, result.ptr);
}

void append_shortest(std::string& out, double value) {
  char buffer[64];  // "-1.7976931348623157e+308" is the longest
  const auto result = std::to_chars(buffer, buffer + sizeof(buffer), value);
  if (result.ec == std::errc()) out.append(buffer, result.ptr);
}

}  // namespace vorm::detail
