// How the Windows file-access layer reads the 8-bit file names it is given.
#pragma once

namespace tarvimek {

enum class FileNameEncoding {
  // Names are in the system's ANSI code page and reach the ...A calls (CreateFileA,
  // MoveFileExA, DeleteFileA) unchanged. The default: the command line arrives so.
  AnsiCodePage,
  // Names are UTF-8, as the window program hands on what its UTF-16 file dialog returns.
  // A name whose every character has an exact form in the ANSI code page still reaches
  // the ...A calls in that form; any other name, which no ...A call could carry, reaches
  // the ...W calls (CreateFileW, MoveFileExW, DeleteFileW). A name that is not valid
  // UTF-8 names no file.
  Utf8,
};

// Sets how every later call of the layer reads names. Call it once, at program start.
void SetFileNameEncoding(FileNameEncoding encoding);

}  // namespace tarvimek
