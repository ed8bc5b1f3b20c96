// An ordered list of byte-string lines, stored compactly for logs of millions of lines.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

namespace tarvimek {

// Lines are arbitrary byte strings (any byte, including CR and LF, may appear in one).
// The list keeps insertion order and equal lines, and owns copies of its lines.
//
// Storage: the lines live in a few large chunks, each line followed by CR LF, so that the
// document's file text exists already and is written without building it again
// (TextPieces). Appending never moves stored bytes; it costs amortised constant time.
class LineList {
 public:
  using Index = std::int64_t;

  LineList() = default;
  LineList(LineList&&) noexcept = default;
  LineList& operator=(LineList&&) noexcept = default;
  LineList(const LineList&) = delete;
  LineList& operator=(const LineList&) = delete;

  // Appends a copy of `line` after the last line; returns its index (the count before).
  // Throws std::bad_alloc; the list is unchanged then.
  Index AppendLine(std::string_view line);

  // The line at `index`, valid until the list is cleared, assigned or destroyed.
  // Throws Error "List index out of bounds (INDEX)" unless 0 <= index < LineCount().
  std::string_view LineAt(Index index) const;

  Index LineCount() const noexcept { return static_cast<Index>(starts_.size()); }

  // Removes every line and releases the memory.
  void Clear() noexcept;

  // The list as file text: every line followed by CR LF, in index order. The pieces
  // together are that text; none is empty. Valid until the list changes.
  std::vector<std::string_view> TextPieces() const;

  // The number of bytes of that text: the sum of every line's length plus 2.
  std::uint64_t TextSize() const noexcept { return textSize_; }

 private:
  struct Chunk {
    std::unique_ptr<char[]> bytes;
    std::size_t capacity = 0;
    std::size_t used = 0;
    Index firstLine = 0;
  };

  Chunk& ChunkWithRoomFor(std::size_t size);

  std::vector<Chunk> chunks_;
  // Where each line starts within its chunk. A chunk that holds more than one line is
  // at most kMaxChunk bytes, so 32 bits suffice; a longer line has a chunk of its own.
  std::vector<std::uint32_t> starts_;
  std::uint64_t textSize_ = 0;
};

}  // namespace tarvimek
