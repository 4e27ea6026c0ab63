#include "storage/OutputBuffer.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <iostream>

OutputBuffer::OutputBuffer(int fd) : fd(fd) {
  setp(bytes, bytes + kBytes);
}

bool OutputBuffer::writeAll(const char* data, size_t size) {
  while (size > 0) {
    ssize_t written = ::write(fd, data, size);
    if (written < 0 && errno == EINTR) {
      continue;
    }
    if (written <= 0) {
      return written < 0 && errno == EPIPE;
    }
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

bool OutputBuffer::drain() {
  bool written = writeAll(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(bytes, bytes + kBytes);
  return written;
}

OutputBuffer::int_type OutputBuffer::overflow(int_type c) {
  if (!drain()) {
    return traits_type::eof();
  }
  if (!traits_type::eq_int_type(c, traits_type::eof())) {
    *pptr() = traits_type::to_char_type(c);
    pbump(1);
  }
  return traits_type::not_eof(c);
}

std::streamsize OutputBuffer::xsputn(const char* text, std::streamsize count) {
  const size_t size = static_cast<size_t>(count);
  if (size <= static_cast<size_t>(epptr() - pptr())) {
    std::memcpy(pptr(), text, size);
    pbump(static_cast<int>(size));
    return count;
  }
  if (!drain()) {
    return 0;
  }
  if (size >= kBytes) {
    return writeAll(text, size) ? count : 0;
  }
  std::memcpy(pptr(), text, size);
  pbump(static_cast<int>(size));
  return count;
}

int OutputBuffer::sync() {
  return drain() ? 0 : -1;
}

void installOutputBuffer() {
  static OutputBuffer* const buffer = new OutputBuffer(STDOUT_FILENO);
  std::cout.rdbuf(buffer);
}
