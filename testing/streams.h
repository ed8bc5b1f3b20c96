// Small helpers for tests of streamed text: a sink that keeps what it is given, a list's text.
#pragma once

#include <string>
#include <string_view>

#include "linefiles/line_list.h"
#include "linefiles/line_stream.h"

namespace tarvimek::testing {

// Keeps every byte written to it, in order.
class StringSink final : public ByteSink {
 public:
  void Write(std::string_view bytes) override { text.append(bytes); }
  std::string text;
};

// The text a list saves as: every line followed by CR LF.
inline std::string TextOf(const LineList& list) {
  std::string text;
  for (const std::string_view piece : list.TextPieces()) text.append(piece);
  return text;
}

}  // namespace tarvimek::testing
