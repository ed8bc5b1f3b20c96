// The narrow layer through which the program touches the operating system's files.
#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

namespace tarvimek {

// Bytes read from a file or stream.
using Bytes = std::string;

// Reads every byte of the existing regular file `name` (a short read is retried; the end
// of the file ends the read). The file is open only during the call and is not created.
// Throws Error "Cannot open file NAME" when it cannot be opened or is not a regular file
// (a folder, a FIFO, a device), "Stream read error" when the system fails a read, and
// std::bad_alloc.
Bytes ReadWholeFile(const std::string& name);

// Reads standard input until its end. Throws "Stream read error" and std::bad_alloc.
Bytes ReadStandardInput();

// Replaces the file `name` with the concatenation of `pieces`, atomically: the text goes
// to a new file in the same folder, reaches the disk, and is renamed over `name`. Where the
// system allows (Linux, O_TMPFILE) that new file has no name until it is complete, so not
// even a killed process leaves one behind; elsewhere it is a temporary file that every
// failure removes. On any failure `name` is untouched.
// On POSIX systems, when `name` is a symbolic link (or a chain of them), the file it leads
// to is replaced the same way, in that file's folder, and the link stays; a dangling link
// gets the file it names created. A replaced file keeps its permission bits.
// Throws Error "Cannot create file NAME", with NAME as passed (the new file cannot be made,
// `name` exists or leads to something that is not a writable regular file, the links
// loop, or the rename fails), or "Stream write error" (a write, flush or close fails).
void ReplaceFile(const std::string& name, std::span<const std::string_view> pieces);

// Writes the concatenation of `pieces` to standard output and flushes it.
// Throws "Stream write error".
void WriteStandardOutput(std::span<const std::string_view> pieces);

// Asks the system to back the memory [data, data + size) with huge pages where it can, so
// that a large buffer fills with far fewer page faults. Only a hint: it may do nothing.
void AdviseHugePages(void* data, std::size_t size) noexcept;

}  // namespace tarvimek
