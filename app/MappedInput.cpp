#include "app/MappedInput.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string>

#include "app/Signals.h"

namespace {

// The copy the lease's break asks for must be done well within the lease
// break time (45 s by default): at about 1 GB/s, 4 GiB take a few seconds.
constexpr off_t kMaxMappedBytes = off_t{4} << 30;

// Where only this machine writes a file, so that the lease covers every
// writer: not a network or user-space file system.
constexpr decltype(statfs::f_type) kLocalFileSystems[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,
                                                          BTRFS_SUPER_MAGIC, TMPFS_MAGIC};

// The signals that stop the shell at once (job control); the copy comes
// before the stop.
constexpr int kJobStopSignals[] = {SIGTSTP, SIGTTIN, SIGTTOU};

// What the handlers act on. Set while they are blocked, then changed by them
// alone.
struct Mapping {
  char* pages = nullptr;  // where the lines handed out lie
  size_t bytes = 0;       // whole pages
  char* copy = nullptr;   // as many bytes set aside, untouched until the copy
  int leaseFd = -1;       // the shell's own open file, which holds the lease
  pid_t shell = 0;        // the process that holds the lease
};
Mapping mapping;
// Whether the mapping still shows the file's own pages.
volatile sig_atomic_t showsFile = 0;

int leaseSignal() {
  return SIGRTMIN;
}

// Makes the mapped bytes the shell's own memory at the same place, then gives
// the lease up, so that whatever the waiting writer does no longer reaches
// them. Async-signal-safe: memcpy, mremap and fcntl alone.
void takeMappingOver() {
  // A copy of the shell (parser/DryRun.h) shares the open file and so the
  // lease: only the shell may let it go.
  if (showsFile == 0 || ::getpid() != mapping.shell) {
    return;
  }
  // Whole pages: the last one reads as zeros past the end of the file.
  std::memcpy(mapping.copy, mapping.pages, mapping.bytes);
  if (::mremap(mapping.copy, mapping.bytes, mapping.bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
               mapping.pages) == MAP_FAILED) {
    return;  // the lease stays: the bytes still are the file's, unchanged
  }
  showsFile = 0;
  ::fcntl(mapping.leaseFd, F_SETLEASE, F_UNLCK);
}

void onLeaseBreak(int) {
  takeMappingOver();
}

// Stops the shell as the signal would have, once its input is its own.
void onJobStop(int signal) {
  takeMappingOver();
  struct sigaction byDefault {};
  byDefault.sa_handler = SIG_DFL;
  ::sigaction(signal, &byDefault, nullptr);
  ::raise(signal);  // delivered as the handler returns
}

// The lease signal and the stops, each blocked while another's handler runs.
sigset_t guardedSignals() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, leaseSignal());
  for (int signal : kJobStopSignals) {
    sigaddset(&set, signal);
  }
  return set;
}

void install(int signal, void (*handler)(int)) {
  struct sigaction action {};
  action.sa_handler = handler;
  action.sa_mask = guardedSignals();
  // What the signal interrupts goes on: an open or truncate of the file by
  // the shell itself, which waits for this very handler, included.
  action.sa_flags = SA_RESTART;
  ::sigaction(signal, &action, nullptr);
}

bool onLocalFileSystem(int fd) {
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 &&
         std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), system.f_type) !=
             std::end(kLocalFileSystems);
}

// The shell's own open file of what fd has open, leased, so that no other
// process that shares fd's open file can move or drop the lease, and the
// lease ends with the shell. -1 where it cannot be had.
int leaseFile(int fd, const struct stat& file) {
  const int leased = ::open(("/proc/self/fd/" + std::to_string(fd)).c_str(), O_RDONLY | O_CLOEXEC);
  if (leased < 0) {
    return -1;
  }
  struct stat same {};
  if (::fcntl(leased, F_SETSIG, leaseSignal()) != 0 || ::fcntl(leased, F_SETLEASE, F_RDLCK) != 0 ||
      ::fstat(leased, &same) != 0 || same.st_dev != file.st_dev || same.st_ino != file.st_ino) {
    ::close(leased);
    return -1;
  }
  return leased;
}

void unmap(void* pages, size_t bytes) {
  if (pages != MAP_FAILED) {
    ::munmap(pages, bytes);
  }
}

// Maps the bytes of the leased file from fd's offset on, and sets aside the
// memory of their copy. Empty where either cannot be had.
std::string_view mapLeased(int fd, int leased) {
  struct stat file {};
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  // The size is read under the lease: no one can change it now.
  if (::fstat(leased, &file) != 0 || offset < 0 || offset >= file.st_size) {
    return {};
  }
  const off_t pageBytes = ::sysconf(_SC_PAGESIZE);
  const off_t from = offset - offset % pageBytes;
  if (file.st_size - from > kMaxMappedBytes) {
    return {};
  }
  const auto bytes =
      static_cast<size_t>((file.st_size - from + pageBytes - 1) / pageBytes * pageBytes);
  void* pages = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, leased, from);
  void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  if (pages == MAP_FAILED || copy == MAP_FAILED || ::lseek(fd, file.st_size, SEEK_SET) < 0) {
    unmap(pages, bytes);
    unmap(copy, bytes);
    return {};
  }
  mapping = Mapping{static_cast<char*>(pages), bytes, static_cast<char*>(copy), leased, ::getpid()};
  showsFile = 1;
  return {mapping.pages + (offset - from), static_cast<size_t>(file.st_size - offset)};
}

}  // namespace

std::string_view mapInputFile(int fd) {
  struct stat file {};
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || !onLocalFileSystem(fd)) {
    return {};
  }
  // A break that comes before the mapping is in place waits for it.
  const sigset_t guarded = guardedSignals();
  sigset_t before;
  ::sigprocmask(SIG_BLOCK, &guarded, &before);
  install(leaseSignal(), onLeaseBreak);
  std::string_view text;
  if (const int leased = leaseFile(fd, file); leased >= 0) {
    text = mapLeased(fd, leased);
    if (text.empty()) {
      ::close(leased);  // which ends the lease
    }
  }
  if (!text.empty()) {
    for (int signal : kJobStopSignals) {
      if (!isIgnored(signal)) {
        install(signal, onJobStop);
      }
    }
  }
  // A lease signal left blocked by whoever started the shell would keep the
  // copy from being made until the kernel gave up waiting.
  sigdelset(&before, leaseSignal());
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return text;
}

bool liesInMappedInput(std::string_view text) {
  // Compared as addresses: text may lie anywhere. A line handed out from the
  // mapping is followed there by its '\n'.
  const auto begin = reinterpret_cast<uintptr_t>(mapping.pages);
  const auto at = reinterpret_cast<uintptr_t>(text.data());
  return mapping.pages != nullptr && at >= begin && at - begin < mapping.bytes &&
         text.size() < mapping.bytes - (at - begin);
}
