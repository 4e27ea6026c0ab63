#include "storage/LinkWalk.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

using Step = IoStatus::Step;

// As many links as Linux follows in one path before it gives ELOOP.
constexpr int kMaxLinksFollowed = 40;
// The first guess at a link's length: most are shorter.
constexpr size_t kLinkTextGuess = 256;

// Whether the protected_symlinks rule lets this process follow a link that
// lies in directory.
bool mayFollowLink(const std::string& directory, const struct stat& link) {
  struct stat holder {};
  if (::stat(directory.c_str(), &holder) != 0) {
    return false;
  }
  const bool shared = (holder.st_mode & S_ISVTX) != 0 && (holder.st_mode & S_IWOTH) != 0;
  return !shared || link.st_uid == ::geteuid() || link.st_uid == holder.st_uid;
}

// The text of the link at path. Some file systems report a link's size as 0,
// so the buffer grows until the text fits with room to spare: readlink(2)
// cuts a text that fills the buffer without saying so.
IoStatus readLinkText(const std::string& path, std::string& text) {
  text.resize(kLinkTextGuess);
  for (;;) {
    const ssize_t got = ::readlink(path.c_str(), text.data(), text.size());
    if (got < 0) {
      return IoStatus::systemFailure(Step::kOpen, errno);
    }
    if (static_cast<size_t>(got) < text.size()) {
      text.resize(static_cast<size_t>(got));
      return IoStatus::done();
    }
    text.resize(text.size() * 2);
  }
}

// Pushes the names of text onto names, the first name last, so that the
// back of names is the next name to walk.
void pushNames(const std::string& text, std::vector<std::string>& names) {
  size_t end = text.size();
  while (end > 0) {
    const size_t slash = text.rfind('/', end - 1);
    const size_t begin = slash == std::string::npos ? 0 : slash + 1;
    if (end > begin) {
      names.push_back(text.substr(begin, end - begin));
    }
    if (slash == std::string::npos) {
      break;
    }
    end = slash;
  }
}

}  // namespace

IoStatus followLinks(const std::string& path, WalkedPath& walked) {
  // Walked so far: a directory reached through no link, "" for the root.
  std::string reached = path.starts_with('/') ? "" : ".";
  std::vector<std::string> names;
  pushNames(path, names);
  int followed = 0;
  while (!names.empty()) {
    std::string next = reached + "/" + names.back();
    names.pop_back();
    struct stat info {};
    if (::lstat(next.c_str(), &info) != 0) {
      if (errno != ENOENT || !names.empty()) {
        return IoStatus::systemFailure(Step::kOpen, errno);
      }
      walked = WalkedPath{std::move(next), false, {}};
      return IoStatus::done();
    }
    if (S_ISLNK(info.st_mode)) {
      if (++followed > kMaxLinksFollowed) {
        return IoStatus::systemFailure(Step::kOpen, ELOOP);
      }
      if (!mayFollowLink(reached.empty() ? "/" : reached, info)) {
        return IoStatus::systemFailure(Step::kOpen, EACCES);
      }
      std::string link;
      if (IoStatus read = readLinkText(next, link); !read.ok()) {
        return read;
      }
      if (link.starts_with('/')) {
        reached.clear();
      }
      pushNames(link, names);
      continue;
    }
    if (names.empty()) {
      walked = WalkedPath{std::move(next), true, info};
      return IoStatus::done();
    }
    if (!S_ISDIR(info.st_mode)) {
      return IoStatus::systemFailure(Step::kOpen, ENOTDIR);
    }
    reached = std::move(next);
  }
  // The path named a directory alone ("/", or a link to one at its end).
  struct stat info {};
  if (::stat(reached.empty() ? "/" : reached.c_str(), &info) != 0) {
    return IoStatus::systemFailure(Step::kOpen, errno);
  }
  walked = WalkedPath{reached.empty() ? "/" : reached, true, info};
  return IoStatus::done();
}
