/*
 * Defines the out-of-line members of the compact atom fields. AtomText keeps a long text in a heap
 * block (its size, the text, then a NUL) whose address is spread over its eight bytes, lowest byte
 * first; store_heap writes that address, heap_block reads it back, and release frees the block and
 * leaves the all-zero absent form. OptionalAtomText uses that absent form for "no value".
 * AtomParams assignments build a temporary first and then move it in.
 */
#include "g16/gjf/gjf_atom_fields.hpp"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace vorm::g16::gjf {

namespace {

// store_heap and heap_block pass the address through the 8 bytes of bytes_, so a wider address
// would lose its high bytes.
static_assert(sizeof(std::uintptr_t) <= 8, "an address must fit the 8 bytes of an AtomText");

/// A heap block starts with the size of its text.
constexpr std::size_t kSizeBytes = sizeof(std::size_t);

}  // namespace

// --- AtomText ---

AtomText& AtomText::operator=(const AtomText& other) {
  if (this == &other) return *this;
  if (other.on_heap()) {
    // If this allocation throws, this object is still unchanged; the move then frees any old block
    // here.
    AtomText copy(other);  // allocates before anything here is freed
    *this = std::move(copy);
    return *this;
  }
  // The other text is inline or absent, so its eight bytes are copied whole. An old block must be
  // freed first, because the copy overwrites its address.
  if (on_heap()) release();
  std::memcpy(bytes_, other.bytes_, sizeof bytes_);
  return *this;
}

AtomText& AtomText::operator=(AtomText&& other) noexcept {
  if (this == &other) return *this;
  // take hands over a heap block and leaves other inline and empty, so only one object frees the
  // block.
  if (on_heap()) release();
  take(other);
  return *this;
}

AtomText& AtomText::assign_slowly(std::string_view text) {
  // The text may lie in this object itself (a part of its own text): it is copied out before
  // anything here changes.
  if (text.size() > kInline) {
    AtomText copy(text);
    *this = std::move(copy);
    return *this;
  }
  // Assigning a part of this object's own text (a view of bytes_ + 1) works because the bytes are
  // copied into kept before assign_new zeroes bytes_.
  char kept[kInline] = {};
  if (!text.empty()) std::memcpy(kept, text.data(), text.size());
  if (on_heap()) release();
  assign_new(std::string_view(kept, text.size()));
  return *this;
}

std::size_t AtomText::size() const noexcept {
  // Inline form: bytes_[0] is (size << 1) | 1, so a 3-byte text stores 7, and 7 >> 1 gives 3.
  if ((bytes_[0] & 1U) != 0) return bytes_[0] >> 1;
  const char* block = heap_block();
  // The absent form decodes to a null address, so it reads as an empty text.
  if (block == nullptr) return 0;
  std::size_t size = 0;
  std::memcpy(&size, block, kSizeBytes);
  return size;
}

const char* AtomText::data() const noexcept {
  if ((bytes_[0] & 1U) != 0) return reinterpret_cast<const char*>(bytes_ + 1);
  const char* block = heap_block();
  return block == nullptr ? "" : block + kSizeBytes;
}

void AtomText::clear() noexcept {
  if (on_heap()) release();
  set_inline_empty();
}

void AtomText::store_heap(std::string_view text) {
  // The extra byte holds the NUL that keeps c_str() a C string.
  char* block = new char[kSizeBytes + text.size() + 1];
  const std::size_t size = text.size();
  std::memcpy(block, &size, kSizeBytes);
  std::memcpy(block + kSizeBytes, text.data(), size);
  block[kSizeBytes + size] = '\0';
  // Lowest byte first, so that bytes_[0] is the low byte of the address, which is even.
  auto address = reinterpret_cast<std::uintptr_t>(block);
  for (unsigned char& byte : bytes_) {
    byte = static_cast<unsigned char>(address & 0xFFU);
    address >>= 8;
  }
}

const char* AtomText::heap_block() const noexcept {
  std::uintptr_t address = 0;
  // Rebuilds the address from the highest byte down, undoing store_heap's order.
  for (std::size_t i = sizeof bytes_; i-- > 0;) address = (address << 8) | bytes_[i];
  return reinterpret_cast<const char*>(address);
}

void AtomText::release() noexcept {
  delete[] heap_block();
  set_absent();
}

// --- OptionalAtomText ---

OptionalAtomText::OptionalAtomText(const std::optional<std::string>& text) {
  if (text) {
    text_ = *text;
  } else {
    text_.set_absent();
  }
}

OptionalAtomText& OptionalAtomText::operator=(const std::optional<std::string>& text) {
  if (text) {
    text_ = *text;
  } else {
    reset();
  }
  return *this;
}

const AtomText& OptionalAtomText::value() const {
  if (!has_value()) throw std::bad_optional_access();
  return text_;
}

AtomText& OptionalAtomText::value() {
  if (!has_value()) throw std::bad_optional_access();
  return text_;
}

void OptionalAtomText::reset() noexcept {
  // Zeroing the bytes without freeing the block first would leak it.
  if (text_.on_heap()) text_.release();
  text_.set_absent();
}

OptionalAtomText::operator std::optional<std::string>() const {
  if (!has_value()) return std::nullopt;
  return text_.str();
}

// --- AtomCharge ---

double AtomCharge::value() const {
  if (!has_value()) throw std::bad_optional_access();
  return value_;
}

// --- AtomParams ---

AtomParams::AtomParams(const map_type& values) {
  // An empty map makes no List, so the object stays a null pointer.
  if (!values.empty()) list_ = std::make_unique<List>(List{values, std::string()});
}

AtomParams::AtomParams(map_type&& values) {
  if (!values.empty()) list_ = std::make_unique<List>(List{std::move(values), std::string()});
}

AtomParams::AtomParams(std::initializer_list<value_type> values) : AtomParams(map_type(values)) {}

AtomParams::AtomParams(const AtomParams& other) {
  // Copies both the map and the written text into a new List.
  if (other.list_) list_ = std::make_unique<List>(*other.list_);
}

AtomParams& AtomParams::operator=(const AtomParams& other) {
  // Builds the copy before the move replaces anything, so a failed allocation leaves this list
  // unchanged.
  if (this != &other) *this = AtomParams(other);
  return *this;
}

AtomParams& AtomParams::operator=(const map_type& values) { return *this = AtomParams(values); }

AtomParams& AtomParams::operator=(map_type&& values) {
  return *this = AtomParams(std::move(values));
}

AtomParams& AtomParams::operator=(std::initializer_list<value_type> values) {
  return *this = AtomParams(values);
}

void AtomParams::set_written(std::string_view text) {
  made();
  list_->written.assign(text);
}

AtomParams::map_type& AtomParams::made() {
  // The list is created on the first write. Readers get empty_map instead, which is never changed.
  if (!list_) list_ = std::make_unique<List>();
  return list_->values;
}

AtomParams::map_type& AtomParams::empty_map() noexcept {
  // Never changed: a list without a map hands out its begin and end, equal and empty.
  static map_type empty;
  return empty;
}

}  // namespace vorm::g16::gjf
