// Preloaded into the shell by tests/hostile/file_io_test.py. With
// DBMS_FILE_CALLS_LOG=PATH, each fsync(2) and rename(2) appends a line to
// PATH: "fsync file", "fsync directory" or "rename". With
// DBMS_FAIL_LARGE_SAVE_WRITE set, the first write(2) of 1 MiB or more to a
// temporary file of SAVE fails with EIO, and every other write goes through.
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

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

bool isSaveTemporary(int fd) {
  char path[4096];
  std::string link = "/proc/self/fd/" + std::to_string(fd);
  ssize_t length = ::readlink(link.c_str(), path, sizeof path - 1);
  if (length < 0) {
    return false;
  }
  path[length] = '\0';
  return std::strstr(path, "/.dbms-save-") != nullptr;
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
