#pragma once

// Files replaced whole or not at all, on POSIX. Each step that can fail says
// which step and why (storage/IoStatus.h). Reading a file whole is
// storage/WholeFile.h.

#include <csignal>

#include <cstddef>
#include <string>
#include <string_view>

#include "storage/IoStatus.h"

// A file of a unique name in a directory, private to its owner until told
// otherwise. It owns its descriptor and its name: on every path that does not
// rename it (a failure, an exception), it is closed and removed. From create
// until it is destroyed, the signals that would end the process without
// running its code (those left to a default action that ends it, such as
// SIGPIPE, SIGALRM, SIGUSR1 or SIGXCPU; not SIGKILL, nor a fault) are held,
// so that none can leave the file behind; one that came ends the process as
// soon as the file is gone.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file in directory (step kOpen). Called once.
  IoStatus create(const std::string& directory);
  // Whether a signal held since create is waiting: the work on the file is
  // then best given up.
  bool signalHeld() const;
  int descriptor() const { return fd; }
  // Closes the descriptor (step kClose).
  IoStatus close();
  // Renames the closed file to target, which it replaces; from then on the
  // file is target and is no longer removed (step kRename).
  IoStatus renameTo(const std::string& target);

 private:
  std::string path;
  int fd = -1;
  bool deferring = false;
  sigset_t deferred{};
  sigset_t maskBefore{};
};

// Writes a new version of the file at path: the text goes to a temporary file
// beside the file replaced, which commit() flushes to disk and renames over
// it; until then, and whenever anything fails, the old file stays as it was.
// - A link on the path is written through: the file it leads to is replaced
//   in its own directory and the link stays; a link that leads to no file
//   makes that file, as open(2) would. No link is followed where the
//   kernel's protected_symlinks rule would refuse it (storage/LinkWalk.h).
// - Only a regular file is replaced: a directory, a device or a named pipe
//   is refused at kOpen, since a regular file in its place would change what
//   the name is.
// - The file replaced is the one whose write permission is checked and whose
//   protection the new version takes: its permission bits, and its owner and
//   group where the process may set them. A new file gets 0666 less the
//   umask and the saver's owner, as open(2) gives.
class FileReplacer {
 public:
  // The size of the buffer: a text longer than this goes straight to the
  // file from where it lies.
  static constexpr size_t kBufferBytes = size_t{1} << 20;

  explicit FileReplacer(const std::string& path);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  // Adds text to the new version; after a failure, does nothing.
  void write(std::string_view text);
  // Puts the new version in place.
  // RETURNS done when it is in place, or the first step that failed; the
  // rename is the point of no return, and nothing after it fails the commit.
  IoStatus commit();

 private:
  void flushBuffer();
  void writeThrough(std::string_view text);

  std::string target;
  TemporaryFile temporary;
  // The first failure; done while every step went through.
  IoStatus status = IoStatus::done();
  std::string buffer;
};
