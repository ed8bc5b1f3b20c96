// The fixed message templates of the program's errors.
#include "linefiles/error.h"

#include <exception>
#include <new>

namespace tarvimek {

Error CannotOpenFile(std::string_view name) {
  return Error("Cannot open file " + std::string(name));
}

Error CannotCreateFile(std::string_view name) {
  return Error("Cannot create file " + std::string(name));
}

Error StreamWriteError() { return Error("Stream write error"); }

Error StreamReadError() { return Error("Stream read error"); }

Error ListIndexOutOfBounds(std::int64_t index) {
  return Error("List index out of bounds (" + std::to_string(index) + ")");
}

std::string CurrentErrorMessage() {
  try {
    throw;
  } catch (const std::bad_alloc&) {
    return "Out of memory";
  } catch (const std::exception& e) {
    return e.what();
  }
}

}  // namespace tarvimek
