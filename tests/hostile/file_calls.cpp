// Preloaded into the shell by tests/hostile/file_io_test.py. With
// DBMS_FILE_CALLS_LOG=PATH, each fsync(2) and rename(2) appends a line to
// PATH: "fsync file", "fsync directory" or "rename". With
// DBMS_FAIL_LARGE_SAVE_WRITE set, the first write(2) of 1 MiB or more to a
// temporary file of SAVE fails with EIO, and every other write goes through.
// With DBMS_FAIL_READ_OF=NAME and DBMS_FAIL_READ_AFTER=BYTES, reads of a file
// whose path ends in "/NAME" hand out its first BYTES bytes and then fail
// with EIO, as a disk that cannot read a sector would.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr size_t kLargeWrite = size_t{1} << 20;

template <typename Function>
Function next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using WriteFunction = ssize_t (*)(int, const void*, size_t);

ssize_t realWrite(int fd, const void* data, size_t size) {
  static const WriteFunction function = next<WriteFunction>("write");
  return function(fd, data, size);
}

void record(const char* call) {
  const char* log = std::getenv("DBMS_FILE_CALLS_LOG");
  if (log == nullptr) {
    return;
  }
  int fd = ::open(log, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
  if (fd >= 0) {
    std::string line = std::string(call) + "\n";
    [[maybe_unused]] ssize_t written = realWrite(fd, line.data(), line.size());
    ::close(fd);
  }
}

// The path the descriptor is open on; empty where it cannot be told.
std::string pathOf(int fd) {
  char path[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = ::readlink(link.c_str(), path, sizeof path);
  return length < 0 ? std::string() : std::string(path, static_cast<size_t>(length));
}

bool isSaveTemporary(int fd) {
  return pathOf(fd).find("/.dbms-save-") != std::string::npos;
}

// How many bytes of the file open on fd reads may still hand out before they
// fail; -1 for a file whose reads all go through.
off_t readableBytesLeft(int fd) {
  const char* name = std::getenv("DBMS_FAIL_READ_OF");
  const char* after = std::getenv("DBMS_FAIL_READ_AFTER");
  if (name == nullptr || after == nullptr || !pathOf(fd).ends_with(std::string("/") + name)) {
    return -1;
  }
  const off_t at = ::lseek(fd, 0, SEEK_CUR);
  return at < 0 ? -1 : std::max<off_t>(0, std::atoll(after) - at);
}

bool failedOnce = false;

}  // namespace

extern "C" {

ssize_t write(int fd, const void* data, size_t size) {
  if (!failedOnce && size >= kLargeWrite && std::getenv("DBMS_FAIL_LARGE_SAVE_WRITE") != nullptr &&
      isSaveTemporary(fd)) {
    failedOnce = true;
    errno = EIO;
    return -1;
  }
  return realWrite(fd, data, size);
}

ssize_t read(int fd, void* data, size_t size) {
  using Function = ssize_t (*)(int, void*, size_t);
  static const Function function = next<Function>("read");
  const off_t left = readableBytesLeft(fd);
  if (left == 0 && size > 0) {
    errno = EIO;
    return -1;
  }
  return function(fd, data, left < 0 ? size : std::min(size, static_cast<size_t>(left)));
}

int fsync(int fd) {
  using Function = int (*)(int);
  static const Function function = next<Function>("fsync");
  struct stat info {};
  record(::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode) ? "fsync directory" : "fsync file");
  return function(fd);
}

int rename(const char* from, const char* to) noexcept {
  using Function = int (*)(const char*, const char*);
  static const Function function = next<Function>("rename");
  record("rename");
  return function(from, to);
}
}
