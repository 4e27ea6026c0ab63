#include "storage/DatabaseFile.h"

#include "storage/AtomicFile.h"
#include "storage/Blanks.h"
#include "storage/DBEngine.h"
#include "storage/Interrupt.h"
#include "storage/Keywords.h"

namespace {

constexpr const char* kSaveStopped = "stopped before the file was written in full";

}  // namespace

std::string databaseFilePath(std::string_view name) {
  std::string path(name);
  path += ".txt";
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
  // The last entry is the SAVE being carried out.
  for (size_t i = 0; i + 1 < commands.size(); ++i) {
    if (interruptRequested()) {
      // The temporary file goes, the old file stays.
      return IoStatus::refused(IoStatus::Step::kWrite, kSaveStopped);
    }
    std::string_view entry = commands[i];
    if (!isLeftOutOfDatabaseFile(entry)) {
      file.write(entry);
      file.write("\n");
    }
  }
  return file.commit();
}

IoStatus DBEngine::save() const {
  FileReplacer file("savefile.txt");
  for (size_t i = 0; i < commands.size(); ++i) {
    if (interruptRequested()) {
      return IoStatus::refused(IoStatus::Step::kWrite, kSaveStopped);
    }
    file.write(commands[i]);
    file.write("\n");
  }
  return file.commit();
}
