// The field types of an atom record (AtomInfo and AtomCoord in gjf_data.hpp). A molecule of
// a hundred thousand atoms is a hundred thousand records, so each field takes 8 bytes: a short
// text, an optional short text, an optional partial charge and a parameter list, each read and
// written as the standard type it stands for (std::string, std::optional<std::string>,
// std::optional<double>, std::map) is, and converting to that type where one is wanted.
#ifndef VORM_G16_GJF_GJF_ATOM_FIELDS_HPP
#define VORM_G16_GJF_GJF_ATOM_FIELDS_HPP

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>
#include <utility>

#include "vorm_export.h"

namespace vorm::g16::gjf {

/// A text of an atom line: an element, an MM type, a layer. Texts of up to kInline bytes (every
/// element symbol, layer and common MM type) are kept inside the object, longer ones on the
/// heap; either way the text is followed by a NUL byte, so c_str() is always a C string. It
/// reads as a std::string_view, converts to std::string, takes any text by assignment and
/// compares with texts of every kind.
class VORM_EXPORT AtomText {
 public:
  /// The longest text kept inside the object.
  static constexpr std::size_t kInline = 6;

  AtomText() noexcept { set_inline_empty(); }
  AtomText(std::string_view text) { assign_new(text); }    // NOLINT: converts like std::string
  AtomText(const char* text) { assign_new(text); }         // NOLINT
  AtomText(const std::string& text) { assign_new(text); }  // NOLINT
  AtomText(const AtomText& other) { copy_new(other); }
  AtomText(AtomText&& other) noexcept { take(other); }
  AtomText& operator=(const AtomText& other);
  AtomText& operator=(AtomText&& other) noexcept;
  AtomText& operator=(std::string_view text) {
    if (text.size() > kInline || on_heap()) return assign_slowly(text);
    // The text may lie in this object itself: it is copied out first.
    char kept[kInline] = {};
    if (!text.empty()) std::memcpy(kept, text.data(), text.size());
    assign_new(std::string_view(kept, text.size()));
    return *this;
  }
  AtomText& operator=(const char* text) { return *this = std::string_view(text); }
  AtomText& operator=(const std::string& text) { return *this = std::string_view(text); }
  ~AtomText() {
    if (on_heap()) release();
  }

  std::size_t size() const noexcept;
  std::size_t length() const noexcept { return size(); }
  bool empty() const noexcept { return size() == 0; }
  const char* data() const noexcept;
  const char* c_str() const noexcept { return data(); }
  const char* begin() const noexcept { return data(); }
  const char* end() const noexcept { return data() + size(); }
  char operator[](std::size_t index) const noexcept { return data()[index]; }
  char front() const noexcept { return data()[0]; }
  char back() const noexcept { return data()[size() - 1]; }
  std::string_view view() const noexcept { return std::string_view(data(), size()); }
  std::string str() const { return std::string(view()); }
  operator std::string_view() const noexcept { return view(); }  // NOLINT
  operator std::string() const { return str(); }                 // NOLINT
  void clear() noexcept;

  // Comparisons as a std::string compares, with every kind of text. They are found only
  // through an AtomText argument, so that they never compete with the standard library's in
  // comparisons of other texts.
  friend bool operator==(const AtomText& a, const AtomText& b) noexcept {
    return a.view() == b.view();
  }
  friend bool operator==(const AtomText& a, std::string_view b) noexcept { return a.view() == b; }
  friend bool operator==(std::string_view a, const AtomText& b) noexcept { return a == b.view(); }
  friend bool operator==(const AtomText& a, const char* b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const char* a, const AtomText& b) noexcept {
    return std::string_view(a) == b.view();
  }
  friend bool operator==(const AtomText& a, const std::string& b) noexcept {
    return a.view() == std::string_view(b);
  }
  friend bool operator==(const std::string& a, const AtomText& b) noexcept {
    return std::string_view(a) == b.view();
  }
  friend bool operator!=(const AtomText& a, const AtomText& b) noexcept { return !(a == b); }
  friend bool operator!=(const AtomText& a, std::string_view b) noexcept { return !(a == b); }
  friend bool operator!=(std::string_view a, const AtomText& b) noexcept { return !(a == b); }
  friend bool operator!=(const AtomText& a, const char* b) noexcept { return !(a == b); }
  friend bool operator!=(const char* a, const AtomText& b) noexcept { return !(a == b); }
  friend bool operator!=(const AtomText& a, const std::string& b) noexcept { return !(a == b); }
  friend bool operator!=(const std::string& a, const AtomText& b) noexcept { return !(a == b); }
  friend bool operator<(const AtomText& a, const AtomText& b) noexcept {
    return a.view() < b.view();
  }
  /// The text followed by `tail`, as std::string's + gives it.
  friend std::string operator+(const AtomText& text, std::string_view tail) {
    std::string joined(text.view());
    joined += tail;
    return joined;
  }
  friend std::string operator+(const AtomText& text, const char* tail) {
    return text + std::string_view(tail);
  }
  friend std::string operator+(const AtomText& text, const std::string& tail) {
    return text + std::string_view(tail);
  }
  friend std::string operator+(std::string head, const AtomText& text) {
    head += text.view();
    return head;
  }
  /// The text, as a std::string is written.
  friend std::ostream& operator<<(std::ostream& out, const AtomText& text) {
    return out << text.view();
  }

 private:
  friend class OptionalAtomText;

  // bytes_[0] tells the form. Odd: the text is inside, (size << 1) | 1, its bytes from
  // bytes_[1] and a NUL after them. Even: the eight bytes are the address of a heap block
  // (its size, then the text and a NUL), lowest byte first whatever the machine's byte order,
  // so that bytes_[0] is the even low byte of an aligned address; all zero is no text at
  // all, which OptionalAtomText uses for "absent".
  bool on_heap() const noexcept { return (bytes_[0] & 1U) == 0 && !absent(); }
  bool absent() const noexcept {
    std::uint64_t word = 0;
    std::memcpy(&word, bytes_, sizeof word);
    return word == 0;
  }
  void set_absent() noexcept { std::memset(bytes_, 0, sizeof bytes_); }
  void set_inline_empty() noexcept {
    std::memset(bytes_, 0, sizeof bytes_);
    bytes_[0] = 1U;
  }
  void assign_new(std::string_view text) {
    if (text.size() <= kInline) {
      std::memset(bytes_, 0, sizeof bytes_);
      bytes_[0] = static_cast<unsigned char>((text.size() << 1) | 1U);
      if (!text.empty()) std::memcpy(bytes_ + 1, text.data(), text.size());
    } else {
      store_heap(text);
    }
  }
  void copy_new(const AtomText& other) {
    if (other.on_heap()) {
      store_heap(other.view());
    } else {
      std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    }
  }
  void take(AtomText& other) noexcept {
    std::memcpy(bytes_, other.bytes_, sizeof bytes_);
    // The heap block now belongs here; an inline text or an absent one may stay as it is.
    if (on_heap()) other.set_inline_empty();
  }
  AtomText& assign_slowly(std::string_view text);
  void store_heap(std::string_view text);
  const char* heap_block() const noexcept;
  void release() noexcept;

  alignas(8) unsigned char bytes_[8];
};

/// An AtomText that may be absent, as std::optional<std::string> is used: has_value(), *,
/// ->, value(), value_or(), reset(), assignment of a text or std::nullopt, comparison with a
/// text (never equal when absent) and with std::nullopt, conversion to
/// std::optional<std::string>. Absent by default. A moved-from one keeps whether it had a
/// value, as std::optional does.
class VORM_EXPORT OptionalAtomText {
 public:
  OptionalAtomText() noexcept { text_.set_absent(); }
  OptionalAtomText(std::nullopt_t) noexcept { text_.set_absent(); }  // NOLINT
  OptionalAtomText(std::string_view text) : text_(text) {}           // NOLINT
  OptionalAtomText(const char* text) : text_(text) {}                // NOLINT
  OptionalAtomText(const std::string& text) : text_(text) {}         // NOLINT
  OptionalAtomText(const AtomText& text) : text_(text) {}            // NOLINT
  OptionalAtomText(const std::optional<std::string>& text);          // NOLINT
  OptionalAtomText(const OptionalAtomText& other) = default;
  OptionalAtomText(OptionalAtomText&& other) noexcept = default;
  OptionalAtomText& operator=(const OptionalAtomText& other) = default;
  OptionalAtomText& operator=(OptionalAtomText&& other) noexcept = default;
  OptionalAtomText& operator=(std::nullopt_t) noexcept {
    reset();
    return *this;
  }
  OptionalAtomText& operator=(std::string_view text) {
    text_ = text;
    return *this;
  }
  OptionalAtomText& operator=(const char* text) { return *this = std::string_view(text); }
  OptionalAtomText& operator=(const std::string& text) { return *this = std::string_view(text); }
  OptionalAtomText& operator=(const AtomText& text) {
    text_ = text;
    return *this;
  }
  OptionalAtomText& operator=(const std::optional<std::string>& text);
  ~OptionalAtomText() = default;

  bool has_value() const noexcept { return !text_.absent(); }
  explicit operator bool() const noexcept { return has_value(); }
  const AtomText& operator*() const noexcept { return text_; }
  AtomText& operator*() noexcept { return text_; }
  const AtomText* operator->() const noexcept { return &text_; }
  AtomText* operator->() noexcept { return &text_; }
  /// Throws std::bad_optional_access when absent.
  const AtomText& value() const;
  AtomText& value();
  std::string value_or(std::string_view fallback) const {
    return has_value() ? text_.str() : std::string(fallback);
  }
  void reset() noexcept;
  AtomText& emplace(std::string_view text) {
    text_ = text;
    return text_;
  }
  operator std::optional<std::string>() const;  // NOLINT: converts like std::optional

  // As std::optional compares: equal to a text when there is a value equal to it, equal to
  // std::nullopt when absent.
  friend bool operator==(const OptionalAtomText& a, const OptionalAtomText& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const OptionalAtomText& a, std::nullopt_t) noexcept {
    return !a.has_value();
  }
  friend bool operator==(std::nullopt_t, const OptionalAtomText& a) noexcept {
    return !a.has_value();
  }
  friend bool operator==(const OptionalAtomText& a, std::string_view b) noexcept {
    return a.has_value() && *a == b;
  }
  friend bool operator==(std::string_view a, const OptionalAtomText& b) noexcept { return b == a; }
  friend bool operator==(const OptionalAtomText& a, const char* b) noexcept {
    return a == std::string_view(b);
  }
  friend bool operator==(const char* a, const OptionalAtomText& b) noexcept {
    return b == std::string_view(a);
  }
  friend bool operator==(const OptionalAtomText& a, const std::string& b) noexcept {
    return a == std::string_view(b);
  }
  friend bool operator==(const std::string& a, const OptionalAtomText& b) noexcept {
    return b == std::string_view(a);
  }
  friend bool operator==(const OptionalAtomText& a, const AtomText& b) noexcept {
    return a == b.view();
  }
  friend bool operator==(const AtomText& a, const OptionalAtomText& b) noexcept {
    return b == a.view();
  }
  friend bool operator==(const OptionalAtomText& a, const std::optional<std::string>& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == std::string_view(*b));
  }
  friend bool operator==(const std::optional<std::string>& a, const OptionalAtomText& b) noexcept {
    return b == a;
  }
  template <class Other>
  friend bool operator!=(const OptionalAtomText& a, const Other& b) noexcept {
    return !(a == b);
  }
  friend bool operator!=(std::nullopt_t, const OptionalAtomText& b) noexcept {
    return !(b == std::nullopt);
  }
  friend bool operator!=(std::string_view a, const OptionalAtomText& b) noexcept {
    return !(b == a);
  }
  friend bool operator!=(const char* a, const OptionalAtomText& b) noexcept { return !(b == a); }
  friend bool operator!=(const std::string& a, const OptionalAtomText& b) noexcept {
    return !(b == a);
  }
  friend bool operator!=(const AtomText& a, const OptionalAtomText& b) noexcept {
    return !(b == a);
  }
  friend bool operator!=(const std::optional<std::string>& a, const OptionalAtomText& b) noexcept {
    return !(b == a);
  }
  /// The text, or "(nullopt)" when absent.
  friend std::ostream& operator<<(std::ostream& out, const OptionalAtomText& text) {
    if (!text.has_value()) return out << "(nullopt)";
    return out << text.text_;
  }

 private:
  AtomText text_;  ///< in its absent form when there is no value
};

/// A partial charge that may be absent, as std::optional<double> is used (has_value(), *,
/// value(), value_or(), reset(), assignment of a double or std::nullopt, comparison,
/// conversion to std::optional<double>), in the 8 bytes of the double: absence is one NaN
/// that no value takes, since a NaN stored as a value is kept as the plain quiet NaN of its
/// sign.
class VORM_EXPORT AtomCharge {
 public:
  AtomCharge() noexcept { set_absent(); }
  AtomCharge(std::nullopt_t) noexcept { set_absent(); }                       // NOLINT
  AtomCharge(double value) noexcept { set(value); }                           // NOLINT
  AtomCharge(const std::optional<double>& value) noexcept { *this = value; }  // NOLINT
  AtomCharge& operator=(std::nullopt_t) noexcept {
    set_absent();
    return *this;
  }
  AtomCharge& operator=(double value) noexcept {
    set(value);
    return *this;
  }
  AtomCharge& operator=(const std::optional<double>& value) noexcept {
    if (value) {
      set(*value);
    } else {
      set_absent();
    }
    return *this;
  }

  bool has_value() const noexcept {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value_, sizeof bits);
    return bits != kAbsentBits;
  }
  explicit operator bool() const noexcept { return has_value(); }
  const double& operator*() const noexcept { return value_; }
  double& operator*() noexcept { return value_; }
  /// Throws std::bad_optional_access when absent.
  double value() const;
  double value_or(double fallback) const noexcept { return has_value() ? value_ : fallback; }
  void reset() noexcept { set_absent(); }
  operator std::optional<double>() const noexcept {  // NOLINT: converts like std::optional
    return has_value() ? std::optional<double>(value_) : std::nullopt;
  }

  // As std::optional<double> compares.
  friend bool operator==(const AtomCharge& a, const AtomCharge& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const AtomCharge& a, std::nullopt_t) noexcept { return !a.has_value(); }
  friend bool operator==(std::nullopt_t, const AtomCharge& a) noexcept { return !a.has_value(); }
  friend bool operator==(const AtomCharge& a, double b) noexcept {
    return a.has_value() && *a == b;
  }
  friend bool operator==(double a, const AtomCharge& b) noexcept { return b == a; }
  friend bool operator==(const AtomCharge& a, const std::optional<double>& b) noexcept {
    return a.has_value() == b.has_value() && (!a.has_value() || *a == *b);
  }
  friend bool operator==(const std::optional<double>& a, const AtomCharge& b) noexcept {
    return b == a;
  }
  template <class Other>
  friend bool operator!=(const AtomCharge& a, const Other& b) noexcept {
    return !(a == b);
  }
  friend bool operator!=(std::nullopt_t, const AtomCharge& b) noexcept { return b.has_value(); }
  friend bool operator!=(double a, const AtomCharge& b) noexcept { return !(b == a); }
  friend bool operator!=(const std::optional<double>& a, const AtomCharge& b) noexcept {
    return !(b == a);
  }
  /// The value as a double is written, or "(nullopt)" when absent.
  friend std::ostream& operator<<(std::ostream& out, const AtomCharge& charge) {
    if (!charge.has_value()) return out << "(nullopt)";
    return out << charge.value_;
  }

 private:
  /// A quiet NaN with a payload of its own: set() never stores it.
  static constexpr std::uint64_t kAbsentBits = 0x7FF8000000000BADULL;
  void set(double value) noexcept {
    std::uint64_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    // A NaN of any payload becomes the plain quiet NaN of its sign.
    if ((bits & 0x7FF0000000000000ULL) == 0x7FF0000000000000ULL &&
        (bits & 0x000FFFFFFFFFFFFFULL) != 0) {
      bits = (bits & 0x8000000000000000ULL) | 0x7FF8000000000000ULL;
    }
    std::memcpy(&value_, &bits, sizeof value_);
  }
  void set_absent() noexcept { std::memcpy(&value_, &kAbsentBits, sizeof value_); }

  double value_;
};

/// The parenthesised parameters of an atom label ("C(Fragment=1,Iso=13)"), used as the
/// std::map<std::string, std::string> it holds: iteration in key order, find, count, at, [],
/// insert, insert_or_assign, emplace, erase, clear, comparison with another list or a map,
/// assignment of a map or a braced list, conversion to const map&. A label without a list
/// costs the 8 bytes of the object; the map is made when the first parameter is stored and
/// kept until clear() or an assignment. The list also keeps how the label wrote it
/// (written()), so that a job is written back with the blanks and order it was read with
/// while its parameters read the same.
class VORM_EXPORT AtomParams {
 public:
  using map_type = std::map<std::string, std::string>;
  using key_type = map_type::key_type;
  using mapped_type = map_type::mapped_type;
  using value_type = map_type::value_type;
  using size_type = map_type::size_type;
  using iterator = map_type::iterator;
  using const_iterator = map_type::const_iterator;

  AtomParams() noexcept = default;
  AtomParams(const map_type& values);                    // NOLINT
  AtomParams(map_type&& values);                         // NOLINT
  AtomParams(std::initializer_list<value_type> values);  // NOLINT
  AtomParams(const AtomParams& other);
  AtomParams(AtomParams&& other) noexcept = default;
  AtomParams& operator=(const AtomParams& other);
  AtomParams& operator=(AtomParams&& other) noexcept = default;
  AtomParams& operator=(const map_type& values);
  AtomParams& operator=(map_type&& values);
  AtomParams& operator=(std::initializer_list<value_type> values);
  ~AtomParams() = default;

  bool empty() const noexcept { return !list_ || list_->values.empty(); }
  size_type size() const noexcept { return list_ ? list_->values.size() : 0; }
  iterator begin() noexcept { return values().begin(); }
  iterator end() noexcept { return values().end(); }
  const_iterator begin() const noexcept { return values().begin(); }
  const_iterator end() const noexcept { return values().end(); }
  const_iterator cbegin() const noexcept { return begin(); }
  const_iterator cend() const noexcept { return end(); }
  iterator find(const std::string& key) { return values().find(key); }
  const_iterator find(const std::string& key) const { return values().find(key); }
  size_type count(const std::string& key) const { return values().count(key); }
  /// Throws std::out_of_range for a key that is not there, as std::map::at does.
  std::string& at(const std::string& key) { return values().at(key); }
  const std::string& at(const std::string& key) const { return values().at(key); }
  std::string& operator[](const std::string& key) { return made()[key]; }
  std::string& operator[](std::string&& key) { return made()[std::move(key)]; }
  std::pair<iterator, bool> insert(const value_type& value) { return made().insert(value); }
  template <class Value>
  std::pair<iterator, bool> insert_or_assign(const std::string& key, Value&& value) {
    return made().insert_or_assign(key, std::forward<Value>(value));
  }
  template <class Value>
  std::pair<iterator, bool> insert_or_assign(std::string&& key, Value&& value) {
    return made().insert_or_assign(std::move(key), std::forward<Value>(value));
  }
  template <class... Args>
  std::pair<iterator, bool> emplace(Args&&... args) {
    return made().emplace(std::forward<Args>(args)...);
  }
  size_type erase(const std::string& key) { return list_ ? list_->values.erase(key) : 0; }
  iterator erase(iterator at) { return values().erase(at); }
  iterator erase(const_iterator at) { return values().erase(at); }
  void clear() noexcept { list_.reset(); }
  operator const map_type&() const noexcept { return values(); }  // NOLINT
  const map_type& map() const noexcept { return values(); }

  /// The list as the label wrote it, from its "(" to the end of the label ("(Iso=2, Spin=1)"),
  /// as the parser keeps it; empty for a list made otherwise. The writer writes it in place
  /// of the parameters while they still read as it does.
  std::string_view written() const noexcept {
    return list_ ? std::string_view(list_->written) : std::string_view();
  }
  /// Keeps `text` as the list as written (see written()).
  void set_written(std::string_view text);

  // As the maps compare; how the lists were written does not count.
  friend bool operator==(const AtomParams& a, const AtomParams& b) { return a.map() == b.map(); }
  friend bool operator==(const AtomParams& a, const map_type& b) { return a.map() == b; }
  friend bool operator==(const map_type& a, const AtomParams& b) { return a == b.map(); }
  friend bool operator!=(const AtomParams& a, const AtomParams& b) { return !(a == b); }
  friend bool operator!=(const AtomParams& a, const map_type& b) { return !(a == b); }
  friend bool operator!=(const map_type& a, const AtomParams& b) { return !(a == b); }

 private:
  struct List {
    map_type values;
    std::string written;
  };
  /// The map, or a shared empty one while there is none: only ever iterated, never changed.
  const map_type& values() const noexcept { return list_ ? list_->values : empty_map(); }
  map_type& values() noexcept { return list_ ? list_->values : empty_map(); }
  map_type& made();
  static map_type& empty_map() noexcept;

  std::unique_ptr<List> list_;
};

}  // namespace vorm::g16::gjf

#endif  // VORM_G16_GJF_GJF_ATOM_FIELDS_HPP
