#pragma once

#include <array>
#include <cassert>
#include <cstddef>
#include <cstring>
#include <ostream>
#include <streambuf>
#include <string>
#include <string_view>

// The shell's standard output: one buffer of its own, written with writeAll
// (storage/WriteAll.h) when full, on flush and before the process ends. The
// shell installs it as it starts.
// FAILS: a failed write drops what was buffered and makes the stream bad, so
// the run can end with status 1. A reader that has gone (EPIPE, where SIGPIPE
// did not end the process first) is no failure: the output has nowhere to go.
class OutputBuffer : public std::streambuf {
 public:
  explicit OutputBuffer(int fd);
  OutputBuffer(const OutputBuffer&) = delete;
  OutputBuffer& operator=(const OutputBuffer&) = delete;
  ~OutputBuffer() override;

  // The buffer made last, while it lives; otherwise nullptr.
  static OutputBuffer* newest() { return latest; }
  // Holds what is written from here on: it is kept, not written, until
  // release or drop. What was written before may be written meanwhile. A
  // hold under way is released first.
  void hold();
  // Writes what is held, in its place before what follows, and ends the hold.
  void release();
  // Forgets what is held and ends the hold.
  void drop();

  // Appends text if it fits in the room left, with no call; false, with
  // nothing written, if it does not.
  bool appendIfRoom(std::string_view text) {
    if (text.size() > static_cast<size_t>(epptr() - pptr())) {
      return false;
    }
    std::memcpy(pptr(), text.data(), text.size());
    pbump(static_cast<int>(text.size()));
    return true;
  }
  // appendIfRoom for the first size bytes of block, where the room left
  // holds all of block: it is copied whole, in fixed-size moves in place of
  // a call, and what lies past the text is written over by what comes next.
  template <size_t N>
  bool appendFrontIfRoom(const std::array<char, N>& block, size_t size) {
    assert(size <= N);
    if (N > static_cast<size_t>(epptr() - pptr())) {
      return false;
    }
    std::memcpy(pptr(), block.data(), N);
    pbump(static_cast<int>(size));
    return true;
  }

 protected:
  int_type overflow(int_type c) override;
  std::streamsize xsputn(const char* text, std::streamsize count) override;
  int sync() override;

 private:
  static constexpr size_t kBytes = 64 * 1024;

  // Writes the buffered bytes and empties the buffer; false on a failure.
  bool drain();
  // Writes size bytes at data; false on a failure.
  bool deliver(const char* data, size_t size);

  // Moves what the buffer holds behind the hold into `spilled`, having
  // written what is before it; when that finds no memory, ends the hold
  // and writes it all instead.
  bool spill();

  static inline OutputBuffer* latest = nullptr;

  int fd;
  bool holding = false;
  size_t heldFrom = 0;  // while holding: the first held byte of `bytes`
  std::string spilled;  // held bytes that came before those in `bytes`
  char bytes[kBytes];
};

// The hold of the shell's output (OutputBuffer::hold, release and drop),
// where the shell's buffer is installed; otherwise nothing.
void holdOutput();
void releaseOutput();
void dropHeldOutput();

// Puts text straight into out's buffer, without the per-call work of <<, for
// the texts written once a line or once a value. A short write makes out bad,
// as << would.
inline void writeText(std::ostream& out, std::string_view text) {
  std::streambuf* const buffer = out.rdbuf();
  if (buffer != nullptr && buffer == OutputBuffer::newest() &&
      OutputBuffer::newest()->appendIfRoom(text)) {
    return;  // the shell's own buffer had room: no virtual call
  }
  const auto size = static_cast<std::streamsize>(text.size());
  if (out.rdbuf()->sputn(text.data(), size) != size) {
    out.setstate(std::ios::badbit);
  }
}

// writeText for the first size bytes of block (OutputBuffer::appendFrontIfRoom),
// for a text written once a row.
template <size_t N>
inline void writeFront(std::ostream& out, const std::array<char, N>& block, size_t size) {
  std::streambuf* const buffer = out.rdbuf();
  if (buffer != nullptr && buffer == OutputBuffer::newest() &&
      OutputBuffer::newest()->appendFrontIfRoom(block, size)) {
    return;
  }
  writeText(out, std::string_view(block.data(), size));
}
