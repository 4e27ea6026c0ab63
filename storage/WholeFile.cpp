#include "storage/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <vector>

#include "storage/FileChecks.h"
#include "storage/LinkWalk.h"
#include "storage/MappedFile.h"

namespace {

using Step = IoStatus::Step;

constexpr size_t kReadChunk = size_t{1} << 20;

void closeDescriptor(int* fd) {
  ::close(*fd);
}

std::string canonicalPathOf(const std::string& path) {
  std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(path.c_str(), nullptr),
                                                       &std::free);
  return resolved ? std::string(resolved.get()) : std::string();
}

FileIdentity identityOf(const std::string& path, const struct stat& info) {
  return FileIdentity{info.st_dev, info.st_ino, canonicalPathOf(path)};
}

// Appends everything left to read from fd to contents.
IoStatus readToEnd(int fd, std::string& contents) {
  std::vector<char> chunk(kReadChunk);
  for (;;) {
    ssize_t got = ::read(fd, chunk.data(), chunk.size());
    if (got > 0) {
      contents.append(chunk.data(), static_cast<size_t>(got));
    } else if (got == 0) {
      return IoStatus::done();
    } else if (errno != EINTR) {
      return IoStatus::systemFailure(Step::kRead, errno);
    }
  }
}

// readWholeFile, or mapWholeFile where mapIt.
WholeFile loadWholeFile(const std::string& path, bool mapIt) {
  WholeFile file;
  file.status = checkUsablePath(path);
  if (!file.status.ok()) {
    return file;
  }
  // The links are followed by hand, so that the protected_symlinks rule
  // holds on each of them.
  WalkedPath walked;
  file.status = followLinks(path, walked);
  if (!file.status.ok()) {
    return file;
  }
  if (!walked.exists) {
    file.status = IoStatus::systemFailure(Step::kOpen, ENOENT);
    return file;
  }
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; only a
  // regular file is read, and for it the flag changes nothing.
  int fd = ::open(walked.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    file.status = IoStatus::systemFailure(Step::kOpen, errno);
    return file;
  }
  // Closed on every way out, running out of memory for the text included.
  std::unique_ptr<int, decltype(&closeDescriptor)> closer(&fd, &closeDescriptor);
  struct stat info {};
  if (::fstat(fd, &info) != 0) {
    file.status = IoStatus::systemFailure(Step::kOpen, errno);
    return file;
  }
  file.status = checkRegularFile(info);
  if (!file.status.ok()) {
    return file;
  }
  file.identity = identityOf(path, info);
  if (mapIt) {
    file.mapping = mapFile(fd);
    if (file.mapped()) {
      return file;
    }
  }
  file.contents.reserve(static_cast<size_t>(info.st_size));
  file.status = readToEnd(fd, file.contents);
  return file;
}

}  // namespace

WholeFile readWholeFile(const std::string& path) {
  return loadWholeFile(path, false);
}

WholeFile mapWholeFile(const std::string& path) {
  return loadWholeFile(path, true);
}

std::optional<FileIdentity> identifyFile(const std::string& path) {
  struct stat info {};
  if (!checkUsablePath(path).ok() || ::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return identityOf(path, info);
}
