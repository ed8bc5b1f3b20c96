// The line list's chunked storage.
#include "linefiles/line_list.h"

#include <algorithm>
#include <cstring>

#include "linefiles/error.h"

namespace tarvimek {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kMaxChunk = std::size_t{4} << 20;
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

LineList::Chunk& LineList::ChunkWithRoomFor(std::size_t size) {
  if (!chunks_.empty() && chunks_.back().capacity - chunks_.back().used >= size) {
    return chunks_.back();
  }
  // Chunks grow geometrically up to kMaxChunk, so small lists stay small.
  std::size_t capacity = chunks_.empty() ? kFirstChunk
                                         : std::min(chunks_.back().capacity * 2, kMaxChunk);
  if (size > capacity) capacity = size;
  Chunk chunk;
  chunk.bytes = std::make_unique_for_overwrite<char[]>(capacity);
  chunk.capacity = capacity;
  chunk.firstLine = LineCount();
  chunks_.push_back(std::move(chunk));
  return chunks_.back();
}

LineList::Index LineList::AppendLine(std::string_view line) {
  const std::size_t size = line.size() + kLineBreak.size();
  // Both allocations happen before anything changes, so a failure leaves the list as it was.
  if (starts_.size() == starts_.capacity()) {
    starts_.reserve(std::max<std::size_t>(1024, starts_.capacity() + starts_.capacity() / 2));
  }
  Chunk& chunk = ChunkWithRoomFor(size);
  char* at = chunk.bytes.get() + chunk.used;
  if (!line.empty()) std::memcpy(at, line.data(), line.size());
  std::memcpy(at + line.size(), kLineBreak.data(), kLineBreak.size());
  starts_.push_back(static_cast<std::uint32_t>(chunk.used));
  chunk.used += size;
  textSize_ += size;
  return LineCount() - 1;
}

std::string_view LineList::LineAt(Index index) const {
  if (index < 0 || index >= LineCount()) throw ListIndexOutOfBounds(index);
  auto after = std::upper_bound(chunks_.begin(), chunks_.end(), index,
                                [](Index i, const Chunk& c) { return i < c.firstLine; });
  const Chunk& chunk = *(after - 1);
  const Index nextChunkFirst = after == chunks_.end() ? LineCount() : after->firstLine;
  const std::size_t start = starts_[static_cast<std::size_t>(index)];
  const std::size_t end =
      index + 1 < nextChunkFirst ? starts_[static_cast<std::size_t>(index) + 1] : chunk.used;
  return {chunk.bytes.get() + start, end - start - kLineBreak.size()};
}

void LineList::Clear() noexcept {
  chunks_.clear();
  chunks_.shrink_to_fit();
  starts_.clear();
  starts_.shrink_to_fit();
  textSize_ = 0;
}

std::vector<std::string_view> LineList::TextPieces() const {
  std::vector<std::string_view> pieces;
  pieces.reserve(chunks_.size());
  for (const Chunk& chunk : chunks_) {
    if (chunk.used > 0) pieces.emplace_back(chunk.bytes.get(), chunk.used);
  }
  return pieces;
}

}  // namespace tarvimek
