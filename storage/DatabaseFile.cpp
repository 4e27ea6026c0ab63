#include "storage/DatabaseFile.h"

#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <span>
#include <string>

#include "storage/AtomicFile.h"
#include "storage/Blanks.h"
#include "storage/DBEngine.h"
#include "storage/Interrupt.h"
#include "storage/Keywords.h"

namespace {

bool isRegularFile(const char* directory, const dirent& entry) {
  if (entry.d_type == DT_REG) {
    return true;
  }
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) {
    return false;
  }
  std::string path(directory);
  path += '/';
  path += entry.d_name;
  struct stat status {};
  return ::stat(path.c_str(), &status) == 0 && S_ISREG(status.st_mode);
}

constexpr const char* kSaveStopped = "stopped before the file was written in full";

// How often writing the log looks for a stop asked for, in entries and in
// bytes, whichever comes first.
constexpr size_t kEntriesBetweenChecks = 4096;
constexpr size_t kBytesBetweenChecks = size_t{4} << 20;
// A stretch of the log is written once it is longer than this, so that it
// goes straight from the log to the file, while it is still in the cache
// from the search for its entries: longer writes are slower.
constexpr size_t kStretchBytes = FileReplacer::kBufferBytes;

enum class EntriesWritten { kAll, kDatabaseFile };

// Writes entries of the log to file, each followed by '\n', in whole
// stretches straight from the log's runs. A stretch ends where a database
// file leaves out an entry, when it does, and at kStretchBytes.
class LogWriter {
 public:
  LogWriter(EntriesWritten which, FileReplacer& to) : entries(which), file(to) {}

  // The entries in the first `bytes` bytes of run's text. Returns false when
  // a stop was asked for.
  bool write(const CommandLog& log, const CommandLog::Run& run, size_t bytes) {
    if (run.holdsRows()) {
      return writeRows(log, run, bytes);
    }
    const std::string_view text = run.text().substr(0, bytes);
    size_t stretch = 0;
    size_t checked = 0;
    for (size_t at = 0; at < text.size();) {
      if (--entriesToCheck == 0 || at - checked >= kBytesBetweenChecks) {
        if (interruptRequested()) {
          return false;
        }
        entriesToCheck = kEntriesBetweenChecks;
        checked = at;
      }
      if (at - stretch > kStretchBytes) {
        file.write(text.substr(stretch, at - stretch));
        stretch = at;
      }
      const size_t length = run.entryLengthAt(at);
      if (entries == EntriesWritten::kDatabaseFile &&
          isLeftOutOfDatabaseFile(text.substr(at, length))) {
        file.write(text.substr(stretch, at - stretch));
        stretch = at + length + 1;
      }
      at += length + 1;
    }
    file.write(text.substr(stretch));
    return true;
  }

 private:
  // write for a run of rows, each rebuilt as its line; a row is never left
  // out of a database file.
  bool writeRows(const CommandLog& log, const CommandLog::Run& run, size_t bytes) {
    lines.clear();
    for (size_t at = 0; at < bytes;) {
      if (--entriesToCheck == 0) {
        if (interruptRequested()) {
          return false;
        }
        entriesToCheck = kEntriesBetweenChecks;
      }
      at = log.appendRowLineAt(run, at, lines);
      lines += '\n';
      if (lines.size() > kStretchBytes) {
        file.write(lines);
        lines.clear();
      }
    }
    file.write(lines);
    return true;
  }

  const EntriesWritten entries;
  FileReplacer& file;
  // Rows rebuilt and not yet written.
  std::string lines;
  // 1 at first, so that the first entry is preceded by a check.
  size_t entriesToCheck = 1;
};

enum class NewestEntry { kWritten, kLeftOut };

// Writes the log, perhaps less its newest entry; false when a stop was asked
// for.
bool writeLog(const CommandLog& log, NewestEntry newest, EntriesWritten which, FileReplacer& file) {
  LogWriter writer(which, file);
  const std::span<const CommandLog::Run> runs = log.runs();
  const size_t leftAtEnd = newest == NewestEntry::kLeftOut ? log.newestEntryBytes() : 0;
  for (size_t i = 0; i < runs.size(); ++i) {
    const size_t bytes = runs[i].text().size() - (i + 1 == runs.size() ? leftAtEnd : 0);
    if (!writer.write(log, runs[i], bytes)) {
      return false;
    }
  }
  return true;
}

}  // namespace

std::string databaseFilePath(std::string_view name) {
  std::string path(name);
  path += kDatabaseFileEnd;
  return path;
}

// The entry begins with the keyword, and the keyword ends there or before
// whitespace. An entry such as 'SHOWN <- Food ;' is a query and is kept: a
// test of the first letters alone would drop it, and the replayed file would
// then lack the table it builds.
bool isLeftOutOfDatabaseFile(std::string_view entry) {
  for (std::string_view keyword : kLeftOutOfFileKeywords) {
    if (entry.starts_with(keyword)) {
      return entry.size() == keyword.size() || isTokenSeparator(entry[keyword.size()]);
    }
  }
  return false;
}

IoStatus DBEngine::save(std::string name) const {
  FileReplacer file(databaseFilePath(name));
  // The newest entry is the SAVE being carried out.
  if (!writeLog(commands, NewestEntry::kLeftOut, EntriesWritten::kDatabaseFile, file)) {
    // The temporary file goes, the old file stays.
    return IoStatus::refused(IoStatus::Step::kWrite, kSaveStopped);
  }
  return file.commit();
}

IoStatus DBEngine::save() const {
  FileReplacer file("savefile.txt");
  if (!writeLog(commands, NewestEntry::kWritten, EntriesWritten::kAll, file)) {
    return IoStatus::refused(IoStatus::Step::kWrite, kSaveStopped);
  }
  return file.commit();
}

bool isTokenSpellable(std::string_view name) {
  return !name.empty() && std::none_of(name.begin(), name.end(), isTokenSeparator);
}

std::vector<std::string> databaseFileNames(const char* directory) {
  std::vector<std::string> names;
  DIR* listing = ::opendir(directory);
  if (listing == nullptr) {
    return names;
  }
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name(entry->d_name);
    if (name.size() <= kDatabaseFileEnd.size() || !name.ends_with(kDatabaseFileEnd)) {
      continue;
    }
    const std::string_view stem = name.substr(0, name.size() - kDatabaseFileEnd.size());
    if (isTokenSpellable(stem) && isRegularFile(directory, *entry)) {
      names.emplace_back(stem);
    }
  }
  ::closedir(listing);
  return names;
}
