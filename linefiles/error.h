// The one error type of the program: an exception that carries the exact text the user sees.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace tarvimek {

// Every failure below the window is an Error whose what() is the complete message.
// Exhausted memory is std::bad_alloc instead; UserMessage() turns it into "Out of memory".
class Error : public std::runtime_error {
 public:
  explicit Error(const std::string& message) : std::runtime_error(message) {}
};

// "Cannot open file NAME", NAME exactly as the caller passed it.
Error CannotOpenFile(std::string_view name);
// "Cannot create file NAME", NAME exactly as the caller passed it.
Error CannotCreateFile(std::string_view name);
// "Stream write error".
Error StreamWriteError();
// "Stream read error": the file opened but the system failed to deliver its bytes.
Error StreamReadError();
// "List index out of bounds (INDEX)", INDEX in decimal.
Error ListIndexOutOfBounds(std::int64_t index);

// The text to show for the exception currently being handled: the Error's message, or
// "Out of memory" for std::bad_alloc, or what() of any other std::exception.
// Must be called inside a catch block.
std::string CurrentErrorMessage();

}  // namespace tarvimek
