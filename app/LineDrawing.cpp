#include "app/LineDrawing.h"

#include <algorithm>

#include "app/TextWidth.h"

namespace {

constexpr std::string_view kEraseToEnd = "\x1b[K";
// Automatic margins off while the line is drawn: a drawing made for a wider
// window than the one it lands in (a resize on its way) is cut at the
// window's edge instead of wrapping onto a row that no later drawing erases.
constexpr std::string_view kWrapOff = "\x1b[?7l";
constexpr std::string_view kWrapOn = "\x1b[?7h";
// The columns of the line that a narrow window keeps, cutting the prompt.
constexpr size_t kLeastTextColumns = 8;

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

namespace {

// What of the prompt and the line a row shows, and where the cursor stands.
struct Layout {
  size_t promptStart;
  size_t windowStart;
  size_t end;
  size_t cursorColumn;
};

// The row of scene, with `reserved` columns of the line's room kept free at
// its end.
Layout layOut(const LineScene& scene, size_t reserved) {
  const std::string_view text = scene.text;
  const size_t cursor = scene.cursor;
  // The last column stays free for the cursor after the last character.
  const size_t usable = scene.columns > 0 ? scene.columns - 1 : 0;
  const size_t promptColumns = displayWidth(scene.prompt, 0, scene.prompt.size());
  const size_t room = std::max(usable > promptColumns ? usable - promptColumns : 0,
                               std::min(usable, kLeastTextColumns));
  // A prompt too wide for what the line leaves shows its end.
  const size_t promptStart =
      reachWithin(scene.prompt, scene.prompt.size(), 0, usable - std::min(usable, room));
  const size_t promptShown = displayWidth(scene.prompt, promptStart, scene.prompt.size());
  const size_t textRoom = room - std::min(room, reserved);

  size_t windowStart = scene.windowStart > text.size() ? 0 : scene.windowStart;
  windowStart = reachWithin(text, cursor, std::min(windowStart, cursor), textRoom);
  // No columns are left empty while text before the window would fill them:
  // a window widened, or a line shortened at its end, shows more of what
  // comes before, and a line that fits whole is shown whole.
  windowStart = std::min(windowStart, reachWithin(text, text.size(), 0, textRoom));
  return {promptStart, windowStart, reachWithin(text, windowStart, text.size(), textRoom),
          promptShown + displayWidth(text, windowStart, cursor)};
}

// The row's text from its start, erased to its end.
std::string drawRow(const LineScene& scene, const Layout& layout) {
  std::string row(kWrapOff);
  row += '\r';
  appendDrawn(row, scene.prompt, layout.promptStart, scene.prompt.size());
  appendDrawn(row, scene.text, layout.windowStart, layout.end);
  row += kEraseToEnd;
  return row;
}

}  // namespace

LineDrawing drawLine(const LineScene& scene) {
  const Layout layout = layOut(scene, 0);
  LineDrawing drawing{drawRow(scene, layout), layout.windowStart};
  drawing.bytes += '\r';
  if (layout.cursorColumn > 0) {
    drawing.bytes += "\x1b[" + std::to_string(layout.cursorColumn) + "C";
  }
  drawing.bytes += kWrapOn;
  return drawing;
}

std::string drawLineThen(const LineScene& scene, std::string_view after) {
  std::string shown = drawRow(scene, layOut(scene, displayWidth(after, 0, after.size())));
  shown += after;
  shown += "\r\n";
  shown += kWrapOn;
  return shown;
}

std::string drawWholeLine(std::string_view prompt, std::string_view text, std::string_view after) {
  std::string shown = "\r";
  appendDrawn(shown, prompt, 0, prompt.size());
  appendDrawn(shown, text, 0, text.size());
  shown += kEraseToEnd;
  shown += after;
  shown += "\r\n";
  return shown;
}

std::string drawRows(const std::vector<std::string>& rows) {
  std::string shown = "\r\n";
  for (const std::string& row : rows) {
    appendDrawn(shown, row, 0, row.size());
    shown += "\r\n";
  }
  return shown;
}

std::string searchPrompt(std::string_view query, bool matched, bool forward) {
  std::string shown = matched ? "(" : "(failed ";
  shown += forward ? "forward search '" : "search '";
  shown += query;
  shown += "'): ";
  return shown;
}
