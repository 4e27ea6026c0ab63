#pragma once

// Files replaced whole or not at all, and read whole, on POSIX.

#include <sys/types.h>

#include <string>
#include <string_view>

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

// Reads the whole regular file at path into contents. Returns false, with
// contents unspecified, when the path names no readable regular file.
bool readWholeFile(const std::string& path, std::string& contents, FileIdentity& identity);

// The identity of the file that path leads to, links followed. Returns false
// when there is no such file.
bool identifyFile(const std::string& path, FileIdentity& identity);

// A file of a unique name in a directory, private to its owner until told
// otherwise. It owns its descriptor and its name: on every path that does not
// rename it (a failure, an exception), it is closed and removed.
class TemporaryFile {
 public:
  TemporaryFile() = default;
  ~TemporaryFile();
  TemporaryFile(const TemporaryFile&) = delete;
  TemporaryFile& operator=(const TemporaryFile&) = delete;

  // Makes the file in directory. Returns false when it could not.
  [[nodiscard]] bool create(const std::string& directory);
  int descriptor() const { return fd; }
  // Closes the descriptor. Returns false when the close reported an error.
  [[nodiscard]] bool close();
  // Renames the closed file to target, which it replaces; from then on the
  // file is target and is no longer removed. Returns false when it could not.
  [[nodiscard]] bool renameTo(const std::string& target);

 private:
  std::string path;
  int fd = -1;
};

// Writes a new version of the file at path. The text goes to a temporary file
// beside it, which commit() flushes to disk and renames over path; until then,
// and whenever anything fails, the old file stays as it was. An old file that
// the user may not write is not replaced; one that is replaced passes its
// permission bits on to the new version, and its owner and group where the
// process may set them.
class FileReplacer {
 public:
  explicit FileReplacer(const std::string& path);
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  void write(std::string_view text);
  // Returns true when the new version is in place: the rename is the point
  // of no return, so nothing after it fails the commit.
  [[nodiscard]] bool commit();

 private:
  bool flushBuffer();

  std::string target;
  std::string directory;
  TemporaryFile temporary;
  bool failed = false;
  std::string buffer;
};
