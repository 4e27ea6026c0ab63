// Runs one whole session of the shell, standard input to end, in a fresh
// scratch directory that the session cannot leave, and removes the directory
// when the session exits. A session that crashes or is killed leaves its
// directory behind; scripts/fuzz.sh empties the parent before every run.
#include <dirent.h>
#include <fcntl.h>
#include <sched.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "app/Shell.h"
#include "parser/Exit.h"

namespace {

// Held open across the chroot: the scratch directory and its parent.
int scratchFd = -1;
int parentFd = -1;
std::string scratchName;

// SAVE makes plain files only, so one level of entries is all there is.
void removeScratch() {
  if (DIR* dir = ::fdopendir(::dup(scratchFd))) {
    while (struct dirent* entry = ::readdir(dir)) {
      if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0) {
        ::unlinkat(scratchFd, entry->d_name, 0);
      }
    }
    ::closedir(dir);
  }
  ::unlinkat(parentFd, scratchName.c_str(), AT_REMOVEDIR);
}

bool writeText(const char* path, const std::string& text) {
  FILE* file = std::fopen(path, "w");
  if (file == nullptr) {
    return false;
  }
  bool written = std::fputs(text.c_str(), file) >= 0;
  return std::fclose(file) == 0 && written;
}

// Makes the scratch directory the root of the session, so that a SAVE of
// "/x" or "../x" cannot write outside it. As root chroot works directly;
// otherwise a user namespace grants it, where the kernel allows one.
bool confine(const std::string& directory) {
  if (::geteuid() != 0) {
    uid_t uid = ::geteuid();
    gid_t gid = ::getegid();
    if (::unshare(CLONE_NEWUSER) != 0 || !writeText("/proc/self/setgroups", "deny") ||
        !writeText("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeText("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1")) {
      return false;
    }
  }
  return ::chroot(directory.c_str()) == 0 && ::chdir("/") == 0;
}

}  // namespace

int main() {
  const char* base = std::getenv("TMPDIR");
  std::string parent = base != nullptr ? base : "/tmp";
  std::string directory = parent + "/dbms-fuzz-XXXXXX";
  if (::mkdtemp(directory.data()) == nullptr) {
    std::perror("mkdtemp");
    return 2;
  }
  scratchName = directory.substr(directory.rfind('/') + 1);
  parentFd = ::open(parent.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  scratchFd = ::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (parentFd < 0 || scratchFd < 0) {
    std::perror("open");
    return 2;
  }
  std::atexit(removeScratch);
  if (!confine(directory) && ::chdir(directory.c_str()) != 0) {
    std::perror("chdir");
    return 2;
  }
  exitProcess(runShell());
}
