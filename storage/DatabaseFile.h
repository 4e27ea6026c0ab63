#pragma once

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

// Writes a new version of the file at path. The text goes to a temporary file
// beside it, which commit() flushes to disk and renames over path; until then,
// and whenever anything fails, the old file stays as it was.
class FileReplacer {
 public:
  explicit FileReplacer(const std::string& path);
  ~FileReplacer();
  FileReplacer(const FileReplacer&) = delete;
  FileReplacer& operator=(const FileReplacer&) = delete;

  void write(std::string_view text);
  // Returns true when the new version is in place and durable.
  [[nodiscard]] bool commit();

 private:
  bool flushBuffer();

  std::string target;
  std::string directory;
  std::string temporary;
  int fd = -1;
  bool failed = false;
  std::string buffer;
};
