/*
 * Opens regular files for reading and tells which file a path leads to. Both readers go through
 * openChecked, which checks the path, walks its links, opens the file and then checks its kind on
 * the descriptor itself. Each failure returns early with its status, and OpenFile's destructor
 * closes whatever was opened. readWholeFile goes on to read everything into a string, while
 * openToRead hands over the open descriptor together with the mapping.
 */
#include "storage/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <utility>
#include <vector>

#include "storage/FileChecks.h"
#include "storage/LinkWalk.h"
#include "storage/MappedFile.h"

namespace {

using Step = IoStatus::Step;

constexpr size_t kReadChunk = size_t{1} << 20;

// An empty result stands for a path that could not be resolved; FileIdentity never matches on an
// empty path.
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
    // A short read is normal, so only 0 means the end; a call interrupted by a signal is made
    // again.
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

// openToRead, mapping where mapIt.
OpenFile openChecked(const std::string& path, bool mapIt) {
  OpenFile file;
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
  // Without O_NONBLOCK, opening a named pipe would wait for a writer; only a
  // regular file is read, and for it the flag changes nothing.
  file.fd = ::open(walked.path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (file.fd < 0) {
    file.status = IoStatus::systemFailure(Step::kOpen, errno);
    return file;
  }
  struct stat info {};
  if (::fstat(file.fd, &info) != 0) {
    file.status = IoStatus::systemFailure(Step::kOpen, errno);
    return file;
  }
  file.status = checkRegularFile(info);
  if (!file.status.ok()) {
    return file;
  }
  file.identity = identityOf(path, info);
  if (mapIt) {
    file.mapping = mapFile(file.fd);
  }
  return file;
}

}  // namespace

OpenFile::~OpenFile() {
  if (fd >= 0) {
    ::close(fd);
  }
}

// Leaves -1 in other, so that the descriptor is closed once, by its new owner.
OpenFile::OpenFile(OpenFile&& other) noexcept
    : status(std::move(other.status)),
      identity(std::move(other.identity)),
      mapping(other.mapping),
      fd(std::exchange(other.fd, -1)) {}

WholeFile readWholeFile(const std::string& path) {
  OpenFile open = openChecked(path, false);
  WholeFile file;
  file.status = open.status;
  if (!file.status.ok()) {
    return file;
  }
  file.identity = std::move(open.identity);
  struct stat info {};
  // The size only saves reallocations: readToEnd goes on until read returns 0, so a file that has
  // grown since, or that reports size 0, is still read to its end.
  if (::fstat(open.fd, &info) == 0) {
    file.contents.reserve(static_cast<size_t>(info.st_size));
  }
  file.status = readToEnd(open.fd, file.contents);
  return file;
}

OpenFile openToRead(const std::string& path) {
  return openChecked(path, true);
}

// Asks stat, which follows links by itself, instead of opening the file, so no read permission on
// the file is needed.
std::optional<FileIdentity> identifyFile(const std::string& path) {
  struct stat info {};
  if (!checkUsablePath(path).ok() || ::stat(path.c_str(), &info) != 0) {
    return std::nullopt;
  }
  return identityOf(path, info);
}
