/*
 * Prefers the shell's own text and asks strerror only without one.
 */
#include "storage/IoStatus.h"

#include <cstring>

std::string IoStatus::reason() const {
  if (ok()) {
    return {};
  }
  return ownReason != nullptr ? ownReason : std::strerror(error);
}
