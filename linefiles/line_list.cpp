// The line list's chunked storage.
#include "linefiles/line_list.h"

#include <algorithm>
#include <cstring>

#include "linefiles/error.h"
#include "linefiles/file_access.h"

namespace tarvimek {
namespace {

constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
constexpr std::size_t kMaxChunk = std::size_t{4} << 20;
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::string_view kLineBreak = "\r\n";

// Makes room for `more` elements, growing geometrically, so that as many push_backs after
// it cannot throw.
template <typename Vector>
void Reserve(Vector& v, std::size_t more) {
  if (v.capacity() - v.size() < more) {
    v.reserve(std::max({v.size() + more, v.capacity() * 2, std::size_t{1024}}));
  }
}

// Where `c` first stands in [from, end), or end.
const char* Find(const char* from, const char* end, char c) {
  const void* found = std::memchr(from, c, static_cast<std::size_t>(end - from));
  return found != nullptr ? static_cast<const char*>(found) : end;
}

std::align_val_t BlockAlignment(std::size_t size) {
  return std::align_val_t{size >= kHugePage ? kHugePage : __STDCPP_DEFAULT_NEW_ALIGNMENT__};
}

}  // namespace

void* LineList::AllocateBlock(std::size_t size) {
  // Not value-initialised: every byte is written before it is read.
  void* block = ::operator new(size, BlockAlignment(size));
  if (size >= kHugePage) AdviseHugePages(block, size);
  return block;
}

void LineList::FreeBlock(void* block, std::size_t size) noexcept {
  ::operator delete(block, BlockAlignment(size));
}

LineList& LineList::operator=(LineList&& other) noexcept {
  if (this == &other) return *this;
  chunks_ = std::move(other.chunks_);
  groupStarts_ = std::move(other.groupStarts_);
  lengths_ = std::move(other.lengths_);
  longLengths_ = std::move(other.longLengths_);
  textSize_ = std::exchange(other.textSize_, 0);
  other.Clear();
  return *this;
}

LineList::Chunk& LineList::ChunkWithRoomFor(std::size_t size) {
  if (!chunks_.empty() && chunks_.back().capacity - chunks_.back().used >= size) {
    return chunks_.back();
  }
  // Chunks grow geometrically up to kMaxChunk, so small lists stay small.
  std::size_t capacity = chunks_.empty()
                             ? kFirstChunk
                             : std::clamp(chunks_.back().capacity * 2, kFirstChunk, kMaxChunk);
  capacity = std::max(capacity, size);
  // Huge pages are whole: a large chunk fills its last one.
  if (capacity >= kHugePage) capacity = (capacity + kHugePage - 1) / kHugePage * kHugePage;
  Reserve(chunks_, 1);
  Chunk chunk;
  chunk.bytes = {static_cast<char*>(AllocateBlock(capacity)), BlockDeleter{capacity}};
  chunk.capacity = capacity;
  chunk.textStart = textSize_;
  chunks_.push_back(std::move(chunk));
  return chunks_.back();
}

LineList::Index LineList::AppendLine(std::string_view line) {
  AppendLines({&line, 1});
  return LineCount() - 1;
}

void LineList::AppendLines(std::span<const std::string_view> lines) {
  if (lines.empty()) return;
  const Index end = LineCount() + static_cast<Index>(lines.size());
  std::size_t size = 0;
  std::size_t longLines = 0;
  for (const std::string_view line : lines) {
    size += line.size() + kLineBreak.size();
    longLines += line.size() >= kLongLine;
  }
  // Every allocation happens before anything changes, so a failure leaves the list as it
  // was.
  Reserve(lengths_, lines.size());
  Reserve(groupStarts_,
          static_cast<std::size_t>((end + kGroup - 1) / kGroup) - groupStarts_.size());
  Reserve(longLengths_, longLines);
  Chunk& chunk = ChunkWithRoomFor(size);

  for (const std::string_view line : lines) {
    char* at = chunk.Data() + chunk.used;
    if (!line.empty()) std::memcpy(at, line.data(), line.size());
    std::memcpy(at + line.size(), kLineBreak.data(), kLineBreak.size());
    chunk.used += line.size() + kLineBreak.size();
  }
  IndexLines(lines);
}

void LineList::IndexLines(std::span<const std::string_view> lines) {
  for (const std::string_view line : lines) {
    const Index index = LineCount();
    if (index % kGroup == 0) groupStarts_.push_back(textSize_);
    if (line.size() < kLongLine) {
      lengths_.push_back(static_cast<std::uint8_t>(line.size()));
    } else {
      lengths_.push_back(kLongLine);
      longLengths_.emplace_back(index, line.size());
    }
    textSize_ += line.size() + kLineBreak.size();
  }
}

bool LineList::TakeText(std::string& text) {
  LineList taken;
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p != end) {
    const char* lf = Find(p, end, '\n');
    // The line ends in CR LF, and its only CR is that one.
    if (lf == end || lf == p || lf[-1] != '\r' || Find(p, lf - 1, '\r') != lf - 1) {
      return false;
    }
    const std::string_view line(p, static_cast<std::size_t>(lf - 1 - p));
    taken.IndexLines({&line, 1});
    p = lf + 1;
  }
  if (!text.empty()) {
    taken.chunks_.reserve(1);  // before `text` moves: a failure leaves it as it was
    Chunk chunk;
    chunk.capacity = chunk.used = text.size();
    chunk.taken = std::move(text);
    taken.chunks_.push_back(std::move(chunk));
  }
  *this = std::move(taken);
  return true;
}

std::uint64_t LineList::LengthAt(Index index) const {
  const std::uint8_t length = lengths_[static_cast<std::size_t>(index)];
  if (length != kLongLine) return length;
  return std::lower_bound(longLengths_.begin(), longLengths_.end(), index,
                          [](const auto& entry, Index i) { return entry.first < i; })
      ->second;
}

std::string_view LineList::LineAt(Index index) const {
  if (index < 0 || index >= LineCount()) throw ListIndexOutOfBounds(index);
  const Index group = index / kGroup;
  std::uint64_t start = groupStarts_[static_cast<std::size_t>(group)];
  for (Index ahead = group * kGroup; ahead < index; ++ahead) {
    start += LengthAt(ahead) + kLineBreak.size();
  }
  // A line lies wholly in one chunk: the last whose text starts at or before the line.
  const auto after = std::upper_bound(
      chunks_.begin(), chunks_.end(), start,
      [](std::uint64_t position, const Chunk& c) { return position < c.textStart; });
  const Chunk& chunk = *(after - 1);
  return {chunk.Data() + (start - chunk.textStart), static_cast<std::size_t>(LengthAt(index))};
}

void LineList::Clear() noexcept {
  chunks_.clear();
  chunks_.shrink_to_fit();
  groupStarts_.clear();
  groupStarts_.shrink_to_fit();
  lengths_.clear();
  lengths_.shrink_to_fit();
  longLengths_.clear();
  longLengths_.shrink_to_fit();
  textSize_ = 0;
}

std::vector<std::string_view> LineList::TextPieces() const {
  std::vector<std::string_view> pieces;
  pieces.reserve(chunks_.size());
  for (const Chunk& chunk : chunks_) {
    if (chunk.used > 0) pieces.emplace_back(chunk.Data(), chunk.used);
  }
  return pieces;
}

namespace {

class ListWalk final : public LineWalk {
 public:
  explicit ListWalk(const LineList& list) : list_(list) {}
  bool Next(std::string_view& line) override {
    if (next_ == list_.LineCount()) return false;
    line = list_.LineAt(next_++);
    return true;
  }

 private:
  const LineList& list_;
  LineList::Index next_ = 0;
};

}  // namespace

std::unique_ptr<LineWalk> ListLines::Walk() const { return std::make_unique<ListWalk>(list_); }

}  // namespace tarvimek
