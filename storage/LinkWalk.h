#pragma once

#include <sys/stat.h>

#include <string>

#include "storage/IoStatus.h"

// Following a path's symbolic links by hand, as open(2) follows them, so
// that the file a path leads to can be known before it is opened.

// Where a path leads: path names the same object with no link on the way.
struct WalkedPath {
  std::string path;
  bool exists = false;  // false: the last name is missing in a directory that is there
  struct stat info {};  // the object's, where it exists
};

// REQUIRES path is usable (storage/FileChecks.h).
// RETURNS done with walked filled in: every link on the path followed,
// those in the middle and the last, at most 40 in all.
// FAILS (kOpen) as open(2) would, with the system's errno (ENOENT or ENOTDIR
// for a directory on the way that is missing or is none, ELOOP past 40
// links), and with EACCES on a link the kernel's protected_symlinks rule
// refuses: one in a sticky directory that others may write, that belongs
// neither to this user nor to the directory's owner. The kernel applies the
// rule only where the system turns it on; here it always holds, so that
// nobody can plant a link that makes root read or replace a file of their
// choosing.
IoStatus followLinks(const std::string& path, WalkedPath& walked);
