/*
 * Buffers stream output for a descriptor and can keep back a stretch of it until release or drop
 * decides its fate. overflow, xsputn and sync all empty the buffer through drain, which during a
 * hold calls spill instead of writing the held part. Held bytes then lie in `spilled` first and in
 * `bytes` from heldFrom on, and that order must survive each path.
 */
#include "storage/OutputBuffer.h"

#include <cerrno>
#include <cstring>
#include <new>

#include "storage/WriteAll.h"

OutputBuffer::OutputBuffer(int descriptor) : fd(descriptor) {
  setp(bytes, bytes + kBytes);
  latest = this;
}

// Clears `latest` only if it is still this buffer, since one made later may have taken it over.
OutputBuffer::~OutputBuffer() {
  if (latest == this) {
    latest = nullptr;
  }
}

bool OutputBuffer::deliver(const char* data, size_t size) {
  IoStatus status = writeAll(fd, std::string_view(data, size));
  return status.ok() || status.systemError() == EPIPE;
}

bool OutputBuffer::drain() {
  if (holding) {
    return spill();
  }
  bool written = deliver(pbase(), static_cast<size_t>(pptr() - pbase()));
  setp(bytes, bytes + kBytes);
  return written;
}

bool OutputBuffer::spill() {
  const size_t used = static_cast<size_t>(pptr() - pbase());
  try {
    // Appended before any write: if this throws, nothing has gone out yet, and the handler can
    // write it all in order.
    spilled.append(bytes + heldFrom, used - heldFrom);
  } catch (const std::bad_alloc&) {
    // Shown rather than lost: the statement goes on unheld.
    holding = false;
    const bool before = deliver(bytes, heldFrom);
    const bool earlier = deliver(spilled.data(), spilled.size());
    spilled = std::string();
    const bool rest = deliver(bytes + heldFrom, used - heldFrom);
    setp(bytes, bytes + kBytes);
    return before && earlier && rest;
  }
  const bool written = deliver(bytes, heldFrom);
  heldFrom = 0;
  setp(bytes, bytes + kBytes);
  return written;
}

void OutputBuffer::hold() {
  release();
  holding = true;
  heldFrom = static_cast<size_t>(pptr() - pbase());
}

void OutputBuffer::release() {
  if (!holding) {
    return;
  }
  holding = false;
  if (!spilled.empty()) {
    // spill has already written what preceded the hold, so these bytes come next; held ones still
    // in `bytes` follow as ordinary output.
    static_cast<void>(deliver(spilled.data(), spilled.size()));
    spilled.clear();
  }
  // A long statement's output is not kept the next one.
  if (spilled.capacity() > kBytes) {
    spilled = std::string();
  }
}

void OutputBuffer::drop() {
  if (!holding) {
    return;
  }
  holding = false;
  spilled.clear();
  if (spilled.capacity() > kBytes) {
    spilled = std::string();
  }
  // With 100 bytes buffered at hold and 50 since, this steps back 50. After a spill heldFrom is 0,
  // so the buffer empties.
  pbump(-static_cast<int>(static_cast<size_t>(pptr() - pbase()) - heldFrom));
}

void holdOutput() {
  if (OutputBuffer* buffer = OutputBuffer::newest()) {
    buffer->hold();
  }
}

void releaseOutput() {
  if (OutputBuffer* buffer = OutputBuffer::newest()) {
    buffer->release();
  }
}

void dropHeldOutput() {
  if (OutputBuffer* buffer = OutputBuffer::newest()) {
    buffer->drop();
  }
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
  // Tests holding after drain, which may have ended the hold for lack of memory.
  if (size >= kBytes && !holding) {
    return deliver(text, size) ? count : 0;
  }
  if (size >= kBytes) {
    // Held: into the spilled bytes, behind those drain just moved there.
    try {
      spilled.append(text, size);
      return count;
    } catch (const std::bad_alloc&) {
      release();
      return deliver(text, size) ? count : 0;
    }
  }
  // Shorter than kBytes, and drain left the buffer empty, so it fits.
  std::memcpy(pptr(), text, size);
  pbump(static_cast<int>(size));
  return count;
}

int OutputBuffer::sync() {
  return drain() ? 0 : -1;
}
