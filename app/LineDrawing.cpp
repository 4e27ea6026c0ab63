#include "app/LineDrawing.h"

#include <algorithm>

#include "app/TextWidth.h"

namespace {

constexpr std::string_view kEraseToEnd = "\x1b[K";

// From `at`, a character at a time towards `end` (before or after it), as
// far as the characters passed over fit in `room` columns.
size_t reachWithin(std::string_view text, size_t at, size_t end, size_t room) {
  const bool backward = end < at;
  size_t width = 0;
  while (backward ? at > end : at < end) {
    const size_t next = backward ? previousCharacter(text, at) : nextCharacter(text, at);
    width += displayWidth(text, std::min(at, next), std::max(at, next));
    if (width > room) {
      break;
    }
    at = next;
  }
  return at;
}

}  // namespace

LineDrawing drawLine(const LineScene& scene) {
  const std::string_view text = scene.text;
  const size_t cursor = scene.cursor;
  const size_t promptColumns = displayWidth(scene.prompt, 0, scene.prompt.size());
  // One column stays free for the cursor after the last character.
  const size_t room = scene.columns > promptColumns + 1 ? scene.columns - promptColumns - 1 : 1;

  size_t windowStart = scene.windowStart > text.size() ? 0 : scene.windowStart;
  windowStart = reachWithin(text, cursor, std::min(windowStart, cursor), room);
  if (windowStart > 0 && text.size() <= room && displayWidth(text, 0, text.size()) <= room) {
    windowStart = 0;
  }
  const size_t cursorColumn = promptColumns + displayWidth(text, windowStart, cursor);
  const size_t end = reachWithin(text, windowStart, text.size(), room);
  LineDrawing drawing{"\r", windowStart};
  drawing.bytes += scene.prompt;
  for (size_t i = windowStart; i < end; ++i) {
    drawing.bytes += text[i] == '\t' ? ' ' : text[i];
  }
  drawing.bytes += kEraseToEnd;
  drawing.bytes += '\r';
  if (cursorColumn > 0) {
    drawing.bytes += "\x1b[" + std::to_string(cursorColumn) + "C";
  }
  return drawing;
}

std::string drawWholeLine(std::string_view prompt, std::string_view text, std::string_view after) {
  std::string shown = "\r";
  shown += prompt;
  shown += text;
  shown += kEraseToEnd;
  shown += after;
  shown += "\r\n";
  return shown;
}

std::string searchPrompt(std::string_view query, bool matched) {
  std::string shown = matched ? "(search '" : "(failed search '";
  shown += query;
  shown += "'): ";
  return shown;
}
