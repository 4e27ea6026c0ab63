#include "storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "storage/WriteAll.h"

namespace {

constexpr size_t kWriteChunk = size_t{1} << 20;

// The OS cannot name a file whose path holds a NUL byte; refuse instead of
// touching the file that the truncated path would name.
bool isUsablePath(const std::string& path) {
  return !path.empty() && path.find('\0') == std::string::npos;
}

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

void closeDescriptor(int* fd) {
  ::close(*fd);
}

// A new version keeps what protects the old one: its permission bits, and its
// owner and group where the process may set them (root; for other users the
// group, if they belong to it). A new file gets 0666 less the umask, as a file
// made by open(2) does; mkstemp made it private.
void protectLike(int fd, const struct stat* old) {
  if (old == nullptr) {
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0666 & ~mask);
    return;
  }
  if (::fchown(fd, old->st_uid, old->st_gid) != 0 &&
      ::fchown(fd, static_cast<uid_t>(-1), old->st_gid) != 0) {
    // The new version belongs to whoever saved it.
  }
  ::fchmod(fd, old->st_mode & 0777);
}

std::string canonicalPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

FileIdentity identityOf(const std::string& path, const struct stat& info) {
  return FileIdentity{info.st_dev, info.st_ino, canonicalPathOf(path)};
}

}  // namespace

bool readWholeFile(const std::string& path, std::string& contents, FileIdentity& identity) {
  if (!isUsablePath(path)) {
    return false;
  }
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; only a
  // regular file is read, and for it the flag changes nothing.
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    return false;
  }
  // Closed on every way out, running out of memory for the text included.
  std::unique_ptr<int, decltype(&closeDescriptor)> closer(&fd, &closeDescriptor);
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    identity = identityOf(path, info);
    contents.clear();
    contents.reserve(static_cast<size_t>(info.st_size));
    std::vector<char> chunk(kWriteChunk);
    for (;;) {
      ssize_t got = ::read(fd, chunk.data(), chunk.size());
      if (got < 0 && errno == EINTR) {
        continue;
      }
      if (got <= 0) {
        ok = got == 0;
        break;
      }
      contents.append(chunk.data(), static_cast<size_t>(got));
    }
  }
  return ok;
}

bool identifyFile(const std::string& path, FileIdentity& identity) {
  struct stat info {};
  if (!isUsablePath(path) || ::stat(path.c_str(), &info) != 0) {
    return false;
  }
  identity = identityOf(path, info);
  return true;
}

TemporaryFile::~TemporaryFile() {
  if (fd >= 0) {
    ::close(fd);
  }
  if (!path.empty()) {
    ::unlink(path.c_str());
  }
}

bool TemporaryFile::create(const std::string& directory) {
  // A short name of its own, so a target name near the file system's limit
  // still gets a temporary file. Everything that can throw comes before the
  // file exists.
  std::string pattern = directory + "/.dbms-save-XXXXXX";
  fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return false;
  }
  path = std::move(pattern);
  return true;
}

bool TemporaryFile::close() {
  int closed = ::close(fd);
  fd = -1;
  return closed == 0;
}

bool TemporaryFile::renameTo(const std::string& target) {
  if (::rename(path.c_str(), target.c_str()) != 0) {
    return false;
  }
  path.clear();
  return true;
}

FileReplacer::FileReplacer(const std::string& path) : target(path), directory(directoryOf(path)) {
  struct stat old {};
  bool replacing = isUsablePath(path) && ::stat(path.c_str(), &old) == 0;
  if (!isUsablePath(path) || (replacing && ::access(path.c_str(), W_OK) != 0) ||
      !temporary.create(directory)) {
    failed = true;
    return;
  }
  protectLike(temporary.descriptor(), replacing ? &old : nullptr);
  buffer.reserve(kWriteChunk);
}

bool FileReplacer::flushBuffer() {
  if (!failed && !writeAll(temporary.descriptor(), buffer).ok()) {
    failed = true;
  }
  buffer.clear();
  return !failed;
}

void FileReplacer::write(std::string_view text) {
  if (failed) {
    return;
  }
  if (buffer.size() + text.size() > kWriteChunk) {
    flushBuffer();
    if (text.size() > kWriteChunk) {
      failed = failed || !writeAll(temporary.descriptor(), text).ok();
      return;
    }
  }
  buffer.append(text);
}

bool FileReplacer::commit() {
  if (failed || !flushBuffer() || ::fsync(temporary.descriptor()) != 0 || !temporary.close()) {
    return false;
  }
  // Opened before the rename, since nothing may fail after it. A directory
  // the user may not read is not flushed; the rename is still atomic.
  int directoryFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  bool renamed = temporary.renameTo(target);
  if (directoryFd >= 0) {
    if (renamed) {
      ::fsync(directoryFd);
    }
    ::close(directoryFd);
  }
  return renamed;
}
