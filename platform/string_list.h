#pragma once
// An ordered list of texts, standing in for the VCL's string list: clear, append, get by
// index (an index outside the list throws, as the VCL's list does), count.
//
// A listing can run to hundreds of thousands of short lines, so the texts are kept end to
// end in one block, each followed by a zero byte, rather than as one allocation each.
#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/prefault.h"

class TStringList {
 public:
  void Clear() {
    chars_.clear();
    starts_.clear();
  }
  void Add(std::string_view text) {
    // Offsets are kept in 32 bits, half the room of the list's lines; no listing comes near.
    if (chars_.size() + text.size() + 1 > UINT32_MAX) throw std::length_error("text list too long");
    starts_.push_back(static_cast<std::uint32_t>(chars_.size()));
    const std::size_t end = chars_.size() + text.size() + 1;
    if (end > prefaulted_) Prefault(end);
    chars_.append(text);
    chars_.push_back('\0');
  }
  // Appends `text` and gives its stored copy to be changed in place (its length stays).
  char* Append(std::string_view text) {
    Add(text);
    return chars_.data() + starts_.back();
  }
  // Room for `lines` texts of `chars` characters in all, so that filling the list from a file
  // of known size does not copy it while growing.
  void Reserve(std::size_t lines, std::size_t chars) {
    starts_.reserve(lines);
    chars_.reserve(chars + lines);
  }
  std::size_t Count() const { return starts_.size(); }
  // Characters of all texts together.
  std::size_t CharCount() const { return chars_.size() - starts_.size(); }
  // The text, followed in memory by a zero byte (so data() can serve as a C string).
  std::string_view Get(std::size_t index) const {
    if (index >= starts_.size())
      throw std::out_of_range("List index out of bounds (" + std::to_string(index) + ")");
    return At(index);
  }
  // A copy of all texts, for comparisons in tests.
  std::vector<std::string> Items() const { return std::vector<std::string>(begin(), end()); }

  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = std::string_view;
    using difference_type = std::ptrdiff_t;
    using pointer = void;
    using reference = std::string_view;
    const_iterator() = default;
    const_iterator(const TStringList* list, std::size_t index) : list_(list), index_(index) {}
    std::string_view operator*() const { return list_->At(index_); }
    const_iterator& operator++() {
      ++index_;
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator before = *this;
      ++index_;
      return before;
    }
    bool operator==(const const_iterator& other) const { return index_ == other.index_; }

   private:
    const TStringList* list_ = nullptr;
    std::size_t index_ = 0;
  };
  const_iterator begin() const { return {this, 0}; }
  const_iterator end() const { return {this, starts_.size()}; }

 private:
  std::string_view At(std::size_t index) const {
    const std::size_t start = starts_[index];
    const std::size_t end = index + 1 < starts_.size() ? starts_[index + 1] - 1 : chars_.size() - 1;
    return std::string_view(chars_.data() + start, end - start);
  }
  // A list as large as a listing fills fresh pages: they are mapped in a stretch ahead of
  // the texts. What a reallocation copied is mapped in already.
  static constexpr std::size_t PrefaultFrom = 256 * 1024;
  static constexpr std::size_t PrefaultStretch = 64 * 1024;
  void Prefault(std::size_t end) {
    if (chars_.capacity() != prefaultedCapacity_) {
      prefaultedCapacity_ = chars_.capacity();
      prefaulted_ = chars_.size();
    }
    if (end > chars_.capacity()) {
      prefaulted_ = end;  // a reallocation comes first: asked for at the next text
      return;
    }
    if (chars_.capacity() < PrefaultFrom) {
      prefaulted_ = chars_.capacity();  // a small list: nothing to ask for until it grows
      return;
    }
    const std::size_t upTo = std::min(chars_.capacity(), std::max(end, prefaulted_ + PrefaultStretch));
    PrefaultForWriting(chars_.data() + prefaulted_, upTo - prefaulted_);
    prefaulted_ = upTo;
  }

  std::string chars_;
  std::vector<std::uint32_t> starts_;
  std::size_t prefaulted_ = 0;          // chars_ is mapped in below this offset
  std::size_t prefaultedCapacity_ = 0;  // the capacity prefaulted_ was counted in
};
