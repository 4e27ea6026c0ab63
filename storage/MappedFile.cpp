#include "storage/MappedFile.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <limits>
#include <span>
#include <string>

#include "storage/Pages.h"

namespace {

// How fast mappingBudget counts a copy to be made.
constexpr off_t kCopiedBytesPerSecond = off_t{256} << 20;
// Where the system's lease break time is set, in seconds.
constexpr const char* kLeaseBreakTime = "/proc/sys/fs/lease-break-time";
// Where the system says how much memory it could give without swapping.
constexpr const char* kMemoryInfo = "/proc/meminfo";
constexpr std::string_view kMemoryAvailable = "MemAvailable:";
// Each mapped file keeps a descriptor open for the rest of the process.
constexpr int kMaxMappedFiles = 64;

// Where only this machine writes a file, so that the lease covers every
// writer: not a network or user-space file system.
constexpr decltype(statfs::f_type) kLocalFileSystems[] = {EXT4_SUPER_MAGIC, XFS_SUPER_MAGIC,
                                                          BTRFS_SUPER_MAGIC, TMPFS_MAGIC};

// One mapped file. Filled while every signal is blocked, then changed by the
// handlers alone.
struct Mapping {
  char* pages = nullptr;  // where the lines handed out lie
  size_t bytes = 0;       // whole pages
  char* copy = nullptr;   // as many bytes set aside, untouched until the copy
  int leaseFd = -1;       // the shell's own open file, which holds the lease
  dev_t device = 0;
  ino_t inode = 0;
  off_t from = 0;  // the offset in the file of pages
  off_t end = 0;   // the size of the file, which the lease keeps
  // Whether the mapping still shows the file's own pages, under the lease.
  volatile sig_atomic_t showsFile = 0;
};
Mapping mappings[kMaxMappedFiles];
volatile sig_atomic_t mappingCount = 0;

// Makes the mapped bytes the shell's own memory at the same place, then gives
// the lease up, so that whatever the waiting writer does no longer reaches
// them. Async-signal-safe: madvise (populateForWriting), memcpy, mremap and
// fcntl alone.
void takeOver(Mapping& mapping) {
  if (mapping.showsFile == 0) {
    return;
  }
  // Whole pages: the last one reads as zeros past the end of the file. The
  // copy's pages backed first, in one call: a writer of 5.8 GB then waits
  // 2.7 s, not 5.2 s.
  populateForWriting(mapping.copy, mapping.bytes);
  std::memcpy(mapping.copy, mapping.pages, mapping.bytes);
  if (::mremap(mapping.copy, mapping.bytes, mapping.bytes, MREMAP_MAYMOVE | MREMAP_FIXED,
               mapping.pages) == MAP_FAILED) {
    // Moving one whole mapping onto another fails only at the limit of
    // mappings a process may have. The lease stays, and the writer waits
    // until the kernel gives up on it.
    return;
  }
  mapping.showsFile = 0;
  ::fcntl(mapping.leaseFd, F_SETLEASE, F_UNLCK);
}

// Whether the lease signal is answered: a lease nobody answers would hold a
// writer for the whole lease break time, and end the shell by the signal.
bool leaseBreaksAnswered() {
  struct sigaction current {};
  return ::sigaction(leaseSignal(), nullptr, &current) == 0 && current.sa_handler != SIG_DFL &&
         current.sa_handler != SIG_IGN;
}

// What a small file of the kernel's holds (the whole of it: these are short),
// into buffer; empty where it cannot be read.
std::string_view readSystemFile(const char* path, std::span<char> buffer) {
  const int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    return {};
  }
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  return got <= 0 ? std::string_view() : std::string_view(buffer.data(), static_cast<size_t>(got));
}

// The number that text begins with, after any blanks; 0 where there is none.
off_t leadingNumber(std::string_view text) {
  const size_t digits = std::min(text.find_first_not_of(' '), text.size());
  off_t number = 0;
  std::from_chars(text.data() + digits, text.data() + text.size(), number);
  return number;
}

// The lease break time in seconds; 0 where it cannot be read.
off_t leaseBreakSeconds() {
  char digits[32];
  return leadingNumber(readSystemFile(kLeaseBreakTime, digits));
}

// The bytes of memory the system could give now without swapping; 0 where
// it does not say.
off_t availableMemory() {
  char info[8192];
  const std::string_view text = readSystemFile(kMemoryInfo, info);
  const size_t line = text.find(kMemoryAvailable);
  if (line == std::string_view::npos) {
    return 0;
  }
  const off_t kibibytes = leadingNumber(text.substr(line + kMemoryAvailable.size()));
  return kibibytes > std::numeric_limits<off_t>::max() / 1024 ? 0 : kibibytes * 1024;
}

// The bytes of the mappings that still show their files: what one stop, or
// one SIGIO, would copy.
off_t bytesShowingFiles() {
  off_t bytes = 0;
  for (int i = 0; i < mappingCount; ++i) {
    if (mappings[i].showsFile != 0) {
      bytes += static_cast<off_t>(mappings[i].bytes);
    }
  }
  return bytes;
}

bool onLocalFileSystem(int fd) {
  struct statfs system {};
  return ::fstatfs(fd, &system) == 0 &&
         std::find(std::begin(kLocalFileSystems), std::end(kLocalFileSystems), system.f_type) !=
             std::end(kLocalFileSystems);
}

// The bytes of mapping from offset on, having moved fd's offset past them.
std::string_view mappedFrom(const Mapping& mapping, int fd, off_t offset) {
  if (::lseek(fd, mapping.end, SEEK_SET) < 0) {
    return {};
  }
  return {mapping.pages + (offset - mapping.from), static_cast<size_t>(mapping.end - offset)};
}

// A mapping of the file still under its lease, so still as the file is, that
// holds offset.
std::string_view mappedBefore(int fd, const struct stat& file, off_t offset) {
  for (int i = 0; i < mappingCount; ++i) {
    const Mapping& mapping = mappings[i];
    if (mapping.showsFile != 0 && mapping.device == file.st_dev && mapping.inode == file.st_ino &&
        mapping.from <= offset && offset < mapping.end) {
      return mappedFrom(mapping, fd, offset);
    }
  }
  return {};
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

// Maps the bytes of the leased file from offset on into the next mapping,
// and sets aside the memory of their copy. Empty where either cannot be had.
std::string_view mapLeased(int fd, int leased, off_t offset) {
  struct stat file {};
  // The size is read under the lease: no one can change it now.
  if (::fstat(leased, &file) != 0 || offset >= file.st_size) {
    return {};
  }
  const off_t pageBytes = ::sysconf(_SC_PAGESIZE);
  const off_t from = offset - offset % pageBytes;
  const off_t wholePages = (file.st_size - from + pageBytes - 1) / pageBytes * pageBytes;
  if (wholePages > mappingBudget(leaseBreakSeconds(), availableMemory()) - bytesShowingFiles()) {
    return {};
  }
  const auto bytes = static_cast<size_t>(wholePages);
  void* pages = ::mmap(nullptr, bytes, PROT_READ, MAP_PRIVATE, leased, from);
  void* copy = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  Mapping& mapping = mappings[mappingCount];
  mapping.pages = static_cast<char*>(pages);
  mapping.end = file.st_size;
  mapping.from = from;
  const std::string_view text = pages == MAP_FAILED || copy == MAP_FAILED
                                    ? std::string_view()
                                    : mappedFrom(mapping, fd, offset);
  if (text.empty()) {
    unmap(pages, bytes);
    unmap(copy, bytes);
    mapping = Mapping{};
    return {};
  }
  mapping.bytes = bytes;
  mapping.copy = static_cast<char*>(copy);
  mapping.leaseFd = leased;
  mapping.device = file.st_dev;
  mapping.inode = file.st_ino;
  mapping.showsFile = 1;
  mappingCount = mappingCount + 1;
  return text;
}

std::string_view mapAnew(int fd, const struct stat& file, off_t offset) {
  if (mappingCount == kMaxMappedFiles) {
    return {};
  }
  const int leased = leaseFile(fd, file);
  if (leased < 0) {
    return {};
  }
  const std::string_view text = mapLeased(fd, leased, offset);
  if (text.empty()) {
    ::close(leased);  // which ends the lease
  }
  return text;
}

}  // namespace

std::string_view mapFile(int fd) {
  struct stat file {};
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (::fstat(fd, &file) != 0 || !S_ISREG(file.st_mode) || offset < 0 || !onLocalFileSystem(fd) ||
      !leaseBreaksAnswered()) {
    return {};
  }
  // A break, or a stop that takes the files over, that comes before the
  // mapping is in place waits for it.
  sigset_t every;
  sigset_t before;
  sigfillset(&every);
  ::sigprocmask(SIG_BLOCK, &every, &before);
  std::string_view text = mappedBefore(fd, file, offset);
  if (text.empty()) {
    text = mapAnew(fd, file, offset);
  }
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  return text;
}

off_t mappingBudget(off_t breakSeconds, off_t availableBytes) {
  if (breakSeconds <= 0 || availableBytes <= 0) {
    return 0;
  }
  // Compared by division: seconds times the rate may not fit.
  return breakSeconds > availableBytes / kCopiedBytesPerSecond
             ? availableBytes
             : breakSeconds * kCopiedBytesPerSecond;
}

const char* mappedFileEndAfter(std::string_view text) {
  // Compared as addresses: text may lie anywhere.
  const auto at = reinterpret_cast<uintptr_t>(text.data());
  for (int i = 0; i < mappingCount; ++i) {
    const auto begin = reinterpret_cast<uintptr_t>(mappings[i].pages);
    const auto fileBytes = static_cast<uintptr_t>(mappings[i].end - mappings[i].from);
    if (at >= begin && at - begin < fileBytes && text.size() < fileBytes - (at - begin)) {
      return mappings[i].pages + fileBytes;
    }
  }
  return nullptr;
}

bool liesInMappedFile(std::string_view text) {
  return mappedFileEndAfter(text) != nullptr;
}

void takeMappedFilesOver() {
  for (int i = 0; i < mappingCount; ++i) {
    takeOver(mappings[i]);
  }
}

int leaseSignal() {
  return SIGRTMIN;
}

void answerLeaseBreak(int leaseFd) {
  for (int i = 0; i < mappingCount; ++i) {
    if (mappings[i].leaseFd == leaseFd) {
      takeOver(mappings[i]);
    }
  }
}
