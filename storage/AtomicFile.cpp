#include "storage/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "storage/FileChecks.h"
#include "storage/LinkWalk.h"
#include "storage/WriteAll.h"

namespace {

using Step = IoStatus::Step;

// Never shown: the held signal ends the process once the file is gone.
constexpr const char* kSignalHeld = "a signal came that ends the process";

std::string directoryOf(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    return ".";
  }
  return slash == 0 ? "/" : path.substr(0, slash);
}

// Whether a signal's default action ends the process: all but those that
// stop it or are ignored by default.
bool endsByDefault(int signal) {
  switch (signal) {
    case SIGCHLD:
    case SIGCONT:
    case SIGURG:
    case SIGWINCH:
    case SIGSTOP:
    case SIGTSTP:
    case SIGTTIN:
    case SIGTTOU:
      return false;
    default:
      return true;
  }
}

// The signals that would end the process now without running any of its
// code: those left to a default action that ends it. Holding one that a
// fault raises (SIGSEGV, say) changes nothing, since the kernel then ends
// the process all the same; SIGKILL cannot be held.
sigset_t signalsThatEndUnseen() {
  sigset_t set;
  sigemptyset(&set);
  for (int signal = 1; signal < NSIG; ++signal) {
    struct sigaction current {};
    if (endsByDefault(signal) && ::sigaction(signal, nullptr, &current) == 0 &&
        (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL) {
      sigaddset(&set, signal);
    }
  }
  return set;
}

// Only a regular file the user may write is replaced; a new file always may
// be tried (the directory decides).
IoStatus checkReplaceable(const WalkedPath& object) {
  if (!object.exists) {
    return IoStatus::done();
  }
  if (IoStatus regular = checkRegularFile(object.info); !regular.ok()) {
    return regular;
  }
  if (::access(object.path.c_str(), W_OK) != 0) {
    return IoStatus::systemFailure(Step::kOpen, errno);
  }
  return IoStatus::done();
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

}  // namespace

TemporaryFile::~TemporaryFile() {
  if (fd >= 0) {
    ::close(fd);
  }
  if (!path.empty()) {
    ::unlink(path.c_str());
  }
  if (deferring) {
    // A held signal is acted on here, by its own default action.
    ::sigprocmask(SIG_SETMASK, &maskBefore, nullptr);
  }
}

IoStatus TemporaryFile::create(const std::string& directory) {
  // A short name of its own, so a target name near the file system's limit
  // still gets a temporary file. Everything that can throw comes before the
  // file exists.
  std::string pattern = directory + "/.dbms-save-XXXXXX";
  deferred = signalsThatEndUnseen();
  ::sigprocmask(SIG_BLOCK, &deferred, &maskBefore);
  deferring = true;
  fd = ::mkstemp(pattern.data());
  if (fd < 0) {
    return IoStatus::systemFailure(Step::kOpen, errno);
  }
  path = std::move(pattern);
  return IoStatus::done();
}

bool TemporaryFile::signalHeld() const {
  sigset_t pending;
  if (!deferring || ::sigpending(&pending) != 0) {
    return false;
  }
  for (int signal = 1; signal < NSIG; ++signal) {
    if (sigismember(&deferred, signal) == 1 && sigismember(&pending, signal) == 1) {
      return true;
    }
  }
  return false;
}

IoStatus TemporaryFile::close() {
  int closed = ::close(fd);
  fd = -1;
  return closed == 0 ? IoStatus::done() : IoStatus::systemFailure(Step::kClose, errno);
}

IoStatus TemporaryFile::renameTo(const std::string& target) {
  if (::rename(path.c_str(), target.c_str()) != 0) {
    return IoStatus::systemFailure(Step::kRename, errno);
  }
  path.clear();
  return IoStatus::done();
}

FileReplacer::FileReplacer(const std::string& path) {
  WalkedPath replaced;
  status = checkUsablePath(path);
  if (status.ok()) {
    status = followLinks(path, replaced);
  }
  if (status.ok()) {
    status = checkReplaceable(replaced);
  }
  if (status.ok()) {
    status = temporary.create(directoryOf(replaced.path));
  }
  if (!status.ok()) {
    return;
  }
  target = std::move(replaced.path);
  protectLike(temporary.descriptor(), replaced.exists ? &replaced.info : nullptr);
  buffer.reserve(kBufferBytes);
}

void FileReplacer::writeThrough(std::string_view text) {
  if (status.ok() && temporary.signalHeld()) {
    status = IoStatus::refused(Step::kWrite, kSignalHeld);
  }
  if (status.ok()) {
    status = writeAll(temporary.descriptor(), text);
  }
}

void FileReplacer::flushBuffer() {
  writeThrough(buffer);
  buffer.clear();
}

void FileReplacer::write(std::string_view text) {
  if (!status.ok()) {
    return;
  }
  if (buffer.size() + text.size() > kBufferBytes) {
    flushBuffer();
    if (text.size() > kBufferBytes) {
      writeThrough(text);
      return;
    }
  }
  buffer.append(text);
}

IoStatus FileReplacer::commit() {
  flushBuffer();
  if (status.ok() && ::fsync(temporary.descriptor()) != 0) {
    status = IoStatus::systemFailure(Step::kSync, errno);
  }
  if (status.ok()) {
    status = temporary.close();
  }
  if (!status.ok()) {
    return status;
  }
  // Opened before the rename, since nothing may fail after it. A directory
  // the user may not read is not flushed; the rename is still atomic.
  int directoryFd = ::open(directoryOf(target).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  status = temporary.renameTo(target);
  if (directoryFd >= 0) {
    if (status.ok()) {
      ::fsync(directoryFd);
    }
    ::close(directoryFd);
  }
  return status;
}
