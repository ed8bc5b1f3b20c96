// mkdtemp for tests written against POSIX, on Windows, whose C library lacks it.
#pragma once

#ifdef _WIN32
#include <direct.h>
#include <errno.h>
#include <process.h>
#include <stdio.h>
#include <string.h>

// Replaces the final "XXXXXX" of `pattern` and makes that folder; null when it cannot.
inline char* mkdtemp(char* pattern) {
  const size_t length = strlen(pattern);
  if (length < 6 || strcmp(pattern + length - 6, "XXXXXX") != 0) {
    errno = EINVAL;
    return nullptr;
  }
  static unsigned counter = 0;
  for (int attempt = 0; attempt < 100; ++attempt) {
    const unsigned value = (static_cast<unsigned>(_getpid()) * 7919u + counter++) & 0xFFFFFFu;
    snprintf(pattern + length - 6, 7, "%06x", value);
    if (_mkdir(pattern) == 0) return pattern;
    if (errno != EEXIST) return nullptr;
  }
  return nullptr;
}
#endif
