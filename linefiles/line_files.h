// Reading a text file into a line list and writing a line list to a file.
#pragma once

#include <string>
#include <string_view>

#include "linefiles/line_list.h"

namespace tarvimek {

// Replaces the lines of `list` with the lines of `bytes`: CR LF, a lone LF and a lone CR
// each end a line; a break at the very end adds no empty line; the first 0x00 byte ends
// the text. Text with a UTF-16 byte-order mark is first decoded to UTF-8 (the mark
// dropped). Every other byte is kept unchanged. Throws std::bad_alloc; the list then holds
// the lines appended so far.
void SplitLines(std::string_view bytes, LineList& list);

// Reads the existing file `fileName` and replaces the lines of `list` with its lines, as
// SplitLines does. Throws Error "Cannot open file FILENAME" (the list is untouched),
// "Stream read error" (untouched) and std::bad_alloc.
void LoadLines(LineList& list, const std::string& fileName);

// Writes every line of `list` followed by CR LF to the file `fileName`, replacing it
// atomically; an empty list gives an empty file. Throws Error "Cannot create file
// FILENAME" or "Stream write error"; on failure an earlier file is left as it was.
void SaveLines(const LineList& list, const std::string& fileName);

}  // namespace tarvimek
