// An ordered list of byte-string lines, stored compactly for logs of millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "linefiles/line_stream.h"

namespace tarvimek {

// Lines are arbitrary byte strings (any byte, including CR and LF, may appear in one).
// The list keeps insertion order and equal lines, and owns copies of its lines.
//
// Storage: the lines live in a few large chunks, each line followed by CR LF, so that the
// document's file text exists already and is written without building it again
// (TextPieces). Appending never moves stored bytes; it costs amortised constant time.
// Beyond its text the list takes about 1.5 bytes a line to find its lines.
class LineList final : public LineSink {
 public:
  using Index = std::int64_t;

  LineList() = default;
  LineList(LineList&& other) noexcept { *this = std::move(other); }
  LineList& operator=(LineList&& other) noexcept;
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Appends a copy of `line` after the last line; returns its index (the count before).
  // Throws std::bad_alloc; the list is unchanged then.
  Index AppendLine(std::string_view line);

  // Appends copies of `lines` in order, as AppendLine does for each, in one step.
  // Throws std::bad_alloc; the list is unchanged then.
  void AppendLines(std::span<const std::string_view> lines) override;

  // Replaces the lines of the list with those of `text` and keeps the bytes of `text` as
  // their storage instead of copying them, when `text` is already in the list's own form:
  // lines each followed by CR LF and holding neither CR nor LF. `text` is then left empty.
  // Returns false and changes nothing for any other text. Throws std::bad_alloc; the list
  // and `text` are unchanged then.
  bool TakeText(std::string& text);

  // The line at `index`, valid until the list is cleared, assigned or destroyed.
  // Throws Error "List index out of bounds (INDEX)" unless 0 <= index < LineCount().
  std::string_view LineAt(Index index) const;

  Index LineCount() const noexcept { return static_cast<Index>(lengths_.size()); }

  // Removes every line and releases the memory.
  void Clear() noexcept;

  // The list as file text: every line followed by CR LF, in index order. The pieces
  // together are that text; none is empty. Valid until the list changes.
  std::vector<std::string_view> TextPieces() const;

  // The number of bytes of that text: the sum of every line's length plus 2.
  std::uint64_t TextSize() const noexcept { return textSize_; }

 private:
  // Memory for the chunks and the index arrays. A block of kHugePage bytes or more starts
  // on a boundary of that size, and the system is asked to back it with huge pages: a
  // large list then fills with far fewer page faults.
  static void* AllocateBlock(std::size_t size);
  static void FreeBlock(void* block, std::size_t size) noexcept;

  struct BlockDeleter {
    std::size_t size;
    void operator()(char* block) const noexcept { FreeBlock(block, size); }
  };
  template <typename T>
  struct BlockAllocator {
    using value_type = T;
    BlockAllocator() = default;
    template <typename U>
    BlockAllocator(const BlockAllocator<U>&) noexcept {}
    T* allocate(std::size_t n) { return static_cast<T*>(AllocateBlock(n * sizeof(T))); }
    void deallocate(T* p, std::size_t n) noexcept { FreeBlock(p, n * sizeof(T)); }
    friend bool operator==(const BlockAllocator&, const BlockAllocator&) { return true; }
  };
  template <typename T>
  using Array = std::vector<T, BlockAllocator<T>>;

  struct Chunk {
    std::unique_ptr<char[], BlockDeleter> bytes;
    std::string taken;  // the storage in place of `bytes` for a text taken over (TakeText)
    std::size_t capacity = 0;
    std::size_t used = 0;
    std::uint64_t textStart = 0;  // where the chunk's first byte stands in the list's text

    char* Data() { return bytes ? bytes.get() : taken.data(); }
    const char* Data() const { return bytes ? bytes.get() : taken.data(); }
  };

  Chunk& ChunkWithRoomFor(std::size_t size);
  // Records `lines`, whose text was just placed after the last line, in the index.
  // Cannot throw where the index arrays have room for them.
  void IndexLines(std::span<const std::string_view> lines);
  std::uint64_t LengthAt(Index index) const;

  static constexpr Index kGroup = 16;
  static constexpr std::uint8_t kLongLine = 255;

  std::vector<Chunk> chunks_;
  // Where the lines are: the text position of every kGroup-th line's start and the length
  // of every line, kLongLine standing for a length kept in longLengths_. A line's start is
  // its group's start plus the lengths (and line breaks) of the lines ahead of it there.
  Array<std::uint64_t> groupStarts_;
  Array<std::uint8_t> lengths_;
  std::vector<std::pair<Index, std::uint64_t>> longLengths_;  // by increasing index
  std::uint64_t textSize_ = 0;
};

// The lines of a list as a source of walks; the list must outlive this and its walks, and
// not change while they last.
class ListLines final : public LineSource {
 public:
  explicit ListLines(const LineList& list) : list_(list) {}
  std::unique_ptr<LineWalk> Walk() const override;

 private:
  const LineList& list_;
};

}  // namespace tarvimek
