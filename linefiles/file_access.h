// The narrow layer through which the program touches the operating system's files.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "linefiles/line_stream.h"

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

// The existing regular file `name`, open for reading until the source is destroyed; its
// bytes are read where and when asked. Throws Error "Cannot open file NAME" as
// ReadWholeFile does; the source's reads throw "Stream read error".
std::unique_ptr<ByteSource> OpenFileSource(const std::string& name);

// Standard input as it arrives: it can be read only once, from the start on (one
// LineReader). Reads throw "Stream read error".
std::unique_ptr<ByteSource> StandardInputSource();

// Standard input read to its end and kept, where the system allows, in an unnamed
// temporary file (in TMPDIR, or /tmp), else in memory, so that it can be read any number
// of times. Throws "Stream read error", "Stream write error" (the temporary file cannot take
// it all) and std::bad_alloc.
std::unique_ptr<ByteSource> SpoolStandardInput();

// What a save writes: called once, it writes the whole text into the sink it is given.
// The sink hands each Write to the system at once (write in large pieces) and throws
// "Stream write error" when the system fails it.
using Producer = std::function<void(ByteSink& sink)>;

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

// As above, with the text that `produce` writes. The file is made before `produce` runs
// and written while it runs; when `produce` throws, `name` is left as it was, nothing is
// left behind, and the exception goes on to the caller.
// The first save into a folder in a process also removes what a killed save of this
// program can leave there: the files named ".tarvimek-" and six letters or digits that are
// regular files of this user, not links, last changed over an hour ago. (No save takes that
// long, so another running save's file is never one of them.)
void ReplaceFile(const std::string& name, const Producer& produce);

// Writes the concatenation of `pieces` to standard output and flushes it.
// Throws "Stream write error".
void WriteStandardOutput(std::span<const std::string_view> pieces);

// Writes what `produce` writes to standard output as it comes.
// Throws "Stream write error", and what `produce` throws.
void WriteStandardOutput(const Producer& produce);

// Asks the system to back the memory [data, data + size) with huge pages where it can, so
// that a large buffer fills with far fewer page faults. Only a hint: it may do nothing.
void AdviseHugePages(void* data, std::size_t size) noexcept;

}  // namespace tarvimek
