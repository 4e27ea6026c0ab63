#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

// A directory of a test's own, removed with all it holds.
class ScratchDirectory {
 public:
  ScratchDirectory() {
    std::string pattern = ::testing::TempDir() + "dbms-test-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
      ADD_FAILURE() << "no scratch directory in " << ::testing::TempDir();
    }
    path = pattern;
  }
  ~ScratchDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
  }
  ScratchDirectory(const ScratchDirectory&) = delete;
  ScratchDirectory& operator=(const ScratchDirectory&) = delete;

  // The path of name, relative to the directory.
  std::string at(const std::string& name) const { return (path / name).string(); }
  void put(const std::string& name, const std::string& text) const {
    std::ofstream(at(name), std::ios::binary) << text;
  }
  std::string read(const std::string& name) const {
    std::ifstream in(at(name), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  }

  std::filesystem::path path;
};

// A scratch directory that is the working directory while it lives, for code
// that writes files by name, as SAVE does.
class ScratchWorkingDirectory {
 public:
  ScratchWorkingDirectory() : previous(std::filesystem::current_path()) {
    std::filesystem::current_path(scratch.path);
  }
  ~ScratchWorkingDirectory() {
    std::error_code ignored;
    std::filesystem::current_path(previous, ignored);
  }
  ScratchWorkingDirectory(const ScratchWorkingDirectory&) = delete;
  ScratchWorkingDirectory& operator=(const ScratchWorkingDirectory&) = delete;

  // What the file name in it holds.
  std::string read(const std::string& name) const { return scratch.read(name); }

 private:
  ScratchDirectory scratch;  // removed once the working directory is back
  std::filesystem::path previous;
};
