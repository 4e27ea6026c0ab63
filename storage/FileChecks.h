#pragma once

#include <sys/stat.h>

#include <cerrno>
#include <string>

#include "storage/IoStatus.h"

// The checks that reading a file whole (storage/WholeFile.h) and replacing
// one (storage/AtomicFile.h) both make before they touch it.

inline constexpr const char* kNulInName = "a file name cannot hold a NUL byte";
inline constexpr const char* kNotRegularFile = "not a regular file";

// RETURNS done for a path the OS can name.
// FAILS (refused, kOpen) on an empty path or one that holds a NUL byte: the
// OS would take the path cut at the NUL for the name of another file.
inline IoStatus checkUsablePath(const std::string& path) {
  if (path.empty() || path.find('\0') != std::string::npos) {
    return IoStatus::refused(IoStatus::Step::kOpen, kNulInName);
  }
  return IoStatus::done();
}

// RETURNS done for a regular file.
// FAILS (kOpen) on a directory with EISDIR, as reading it would; refuses
// anything else (a named pipe, a device).
inline IoStatus checkRegularFile(const struct stat& info) {
  if (S_ISREG(info.st_mode)) {
    return IoStatus::done();
  }
  if (S_ISDIR(info.st_mode)) {
    return IoStatus::systemFailure(IoStatus::Step::kOpen, EISDIR);
  }
  return IoStatus::refused(IoStatus::Step::kOpen, kNotRegularFile);
}
