#include "storage/DatabaseFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

#include "storage/Blanks.h"
#include "storage/DBEngine.h"
#include "storage/Interrupt.h"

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

bool writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0) {
      if (errno == EINTR) {
        continue;
      }
      return false;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool syncDirectory(const std::string& directory) {
  int fd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) {
    return false;
  }
  bool synced = ::fsync(fd) == 0;
  ::close(fd);
  return synced;
}

// Whether a log entry is a SAVE, SHOW, OPEN or CLOSE statement: the entry
// begins with the keyword, and the keyword ends there or before whitespace.
// An entry such as 'SHOWN <- Food ;' is a query and is kept.
bool isFileOrShowStatement(std::string_view entry) {
  for (std::string_view keyword : {"SAVE", "SHOW", "OPEN", "CLOSE"}) {
    if (entry.starts_with(keyword)) {
      return entry.size() == keyword.size() || isBlank(entry[keyword.size()]);
    }
  }
  return false;
}

std::string canonicalPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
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
  struct stat info {};
  bool ok = ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode);
  if (ok) {
    identity = FileIdentity{info.st_dev, info.st_ino, canonicalPathOf(path)};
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
  ::close(fd);
  return ok;
}

FileReplacer::FileReplacer(const std::string& path) : target(path), directory(directoryOf(path)) {
  if (!isUsablePath(path)) {
    failed = true;
    return;
  }
  // A short name of its own, so a target name near the file system's limit
  // still gets a temporary file.
  std::string pattern = directory + "/.dbms-save-XXXXXX";
  fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    failed = true;
    return;
  }
  temporary = pattern;
  // mkstemp makes the file private; a database file gets the usual mode.
  mode_t mask = ::umask(0);
  ::umask(mask);
  ::fchmod(fd, 0666 & ~mask);
  buffer.reserve(kWriteChunk);
}

FileReplacer::~FileReplacer() {
  if (fd >= 0) {
    ::close(fd);
  }
  if (!temporary.empty()) {
    ::unlink(temporary.c_str());
  }
}

bool FileReplacer::flushBuffer() {
  if (!failed && !writeAll(fd, buffer.data(), buffer.size())) {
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
      failed = failed || !writeAll(fd, text.data(), text.size());
      return;
    }
  }
  buffer.append(text);
}

bool FileReplacer::commit() {
  if (failed || !flushBuffer() || ::fsync(fd) != 0) {
    return false;
  }
  int closed = ::close(fd);
  fd = -1;
  if (closed != 0 || ::rename(temporary.c_str(), target.c_str()) != 0) {
    return false;
  }
  temporary.clear();
  return syncDirectory(directory);
}

bool DBEngine::save(std::string name) const {
  FileReplacer file(name + ".txt");
  // The last entry is the SAVE being carried out.
  for (size_t i = 0; i + 1 < commands.size(); ++i) {
    if (interruptRequested()) {
      return false;  // the temporary file goes, the old file stays
    }
    std::string_view entry = commands[i];
    if (!isFileOrShowStatement(entry)) {
      file.write(entry);
      file.write("\n");
    }
  }
  return file.commit();
}

bool DBEngine::save() const {
  FileReplacer file("savefile.txt");
  for (size_t i = 0; i < commands.size(); ++i) {
    if (interruptRequested()) {
      return false;
    }
    file.write(commands[i]);
    file.write("\n");
  }
  return file.commit();
}
