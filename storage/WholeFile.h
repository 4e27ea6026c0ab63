#pragma once

// Files read whole, on POSIX: which file a path leads to, and its bytes,
// mapped where they can be (storage/MappedFile.h). Replacing a file is
// storage/AtomicFile.h.

#include <sys/types.h>

#include <optional>
#include <string>
#include <string_view>

#include "storage/IoStatus.h"

// Which file a path leads to, however the path is spelled: the file itself,
// and its absolute path with links resolved, which still names it after the
// file has been replaced by a new version.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;
  std::string canonicalPath;
  bool operator==(const FileIdentity& other) const {
    return (device == other.device && inode == other.inode) ||
           (!canonicalPath.empty() && canonicalPath == other.canonicalPath);
  }
};

// A file read whole: how the reading went, which file it was, and its bytes.
struct WholeFile {
  IoStatus status = IoStatus::done();
  FileIdentity identity;
  std::string contents;

  std::string_view text() const { return contents; }
};

// A file open to be read line by line (storage/LineReader.h): how the opening
// went, which file it is, the bytes mapped from its start where it can be
// mapped (mapFile in storage/MappedFile.h; they last for the rest of the
// process), and the descriptor that reads what the mapping leaves, all of
// the file where nothing is mapped. Closes the descriptor when it goes.
class OpenFile {
 public:
  OpenFile() = default;
  ~OpenFile();
  OpenFile(OpenFile&& other) noexcept;
  OpenFile& operator=(OpenFile&&) = delete;
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  IoStatus status = IoStatus::done();
  FileIdentity identity;
  std::string_view mapping;
  int fd = -1;
};

// Reads the whole regular file at path into contents, its links followed as
// storage/LinkWalk.h follows them.
// RETURNS the file; identity and text() are meaningful only when status is ok.
// FAILS at kOpen on a path that leads to anything but a regular file (at
// once: a named pipe is not waited on), at kRead where reading failed.
// Throws std::bad_alloc for a file too large for memory, its descriptor closed.
WholeFile readWholeFile(const std::string& path);

// Opens the regular file at path, links followed, as readWholeFile would, and
// maps what it can. RETURNS the file; identity, mapping and fd are
// meaningful only when status is ok. FAILS as readWholeFile does at kOpen.
OpenFile openToRead(const std::string& path);

// RETURNS the identity of the file that path leads to, links followed;
// nothing when there is no such file.
std::optional<FileIdentity> identifyFile(const std::string& path);
