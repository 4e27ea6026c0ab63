// Micro-benchmarks of the operators, the tokenizer and the table display,
// each with its complexity fitted over the row count, and of the line
// editor's redraw at the end of a long line, fitted over its length.
#include <benchmark/benchmark.h>

#include <iostream>
#include <streambuf>
#include <string>
#include <vector>

#include "app/LineDrawing.h"
#include "app/LineEditor.h"
#include "parser/Parser.h"
#include "storage/Attribute.h"
#include "storage/DBEngine.h"
#include "storage/Relation.h"
#include "storage/SameText.h"

namespace {

// Rows first..first+count-1 of a two-column table: (i, "name<i>").
Relation makeTable(const std::string& name, int64_t first, int64_t count) {
  Attribute id("id", "INTEGER", false, 0);
  Attribute text("name", "VARCHAR", false, 20);
  id.reserveCells(static_cast<size_t>(count));
  text.reserveCells(static_cast<size_t>(count));
  for (int64_t i = first; i < first + count; ++i) {
    id.addCell(std::to_string(i));
    text.addCell("name" + std::to_string(i));
  }
  return Relation(name, {id, text});
}

// Discards everything, so display is measured without the terminal or a file.
class NullBuffer : public std::streambuf {
 protected:
  int_type overflow(int_type c) override { return traits_type::not_eof(c); }
  std::streamsize xsputn(const char*, std::streamsize count) override { return count; }
};

// Union or difference of two n-row tables; half of the rows are shared, as
// in the whole-process workload.
template <Relation (DBEngine::*Operator)(const Relation&, const Relation&) const>
void BM_setOperator(benchmark::State& state) {
  const int64_t n = state.range(0);
  DBEngine engine;
  Relation a = makeTable("a", 0, n);
  Relation b = makeTable("b", n / 2, n);
  for (auto _ : state) {
    benchmark::DoNotOptimize((engine.*Operator)(a, b));
  }
  state.SetComplexityN(n);
}

// n is the number of result rows: two operands of sqrt(n) rows.
void BM_crossProduct(benchmark::State& state) {
  const int64_t side = state.range(0);
  DBEngine engine;
  Relation a = makeTable("a", 0, side);
  Relation b = makeTable("b", side, side);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.crossProduct(a, b));
  }
  state.SetComplexityN(side * side);
}

void BM_projection(benchmark::State& state) {
  const int64_t n = state.range(0);
  DBEngine engine;
  Relation a = makeTable("a", 0, n);
  for (auto _ : state) {
    benchmark::DoNotOptimize(engine.projection({"name"}, a));
  }
  state.SetComplexityN(n);
}

// n is the number of tokens of the line.
void BM_tokenize(benchmark::State& state) {
  const int64_t n = state.range(0);
  std::string line;
  for (int64_t i = 0; i < n; ++i) {
    line += (i % 2 == 0) ? "t " : "+ ";
  }
  line += ";";
  for (auto _ : state) {
    benchmark::DoNotOptimize(tokenize(line));
  }
  state.SetComplexityN(n);
}

void BM_display(benchmark::State& state) {
  const int64_t n = state.range(0);
  Relation a = makeTable("a", 0, n);
  NullBuffer sink;
  std::streambuf* saved = std::cout.rdbuf(&sink);
  for (auto _ : state) {
    a.display();
  }
  std::cout.rdbuf(saved);
  state.SetComplexityN(n);
}

constexpr const char* kPrompt = "Enter DBMS Commands: ";

// A line of n bytes: plain text, or text of every kind of character the
// editor draws (wide, combining, a ZWJ family, a flag, an escape).
std::string longLine(int64_t n, bool mixed) {
  if (!mixed) {
    return std::string(static_cast<size_t>(n), 'v');
  }
  const std::string piece =
      "abc \u65e5\u672c e\u0301 \U0001F468\u200d\U0001F469\u200d\U0001F467 "
      "\U0001F1FA\U0001F1F8 \u200b ";
  std::string line;
  while (line.size() < static_cast<size_t>(n)) {
    line += piece;
  }
  return line;
}

// The drawing of the line with the cursor at its end, in a window of 80
// columns that the drawing before left where it is.
void BM_redrawAtLineEnd(benchmark::State& state) {
  const std::string line = longLine(state.range(0), state.range(1) != 0);
  LineScene scene{kPrompt, line, line.size(), 80, 0};
  scene.windowStart = drawLine(scene).windowStart;
  for (auto _ : state) {
    benchmark::DoNotOptimize(drawLine(scene));
  }
  state.SetComplexityN(state.range(0));
}

// A key typed at the end of the line and its drawing, then undone.
void BM_keyAtLineEnd(benchmark::State& state) {
  LineEditor editor([](std::string_view) { return std::vector<std::string>{}; });
  editor.apply({Key::Text, longLine(state.range(0), false)});
  size_t windowStart = 0;
  for (auto _ : state) {
    for (const KeyPress& press : {KeyPress{Key::Text, "x"}, KeyPress{Key::Undo, {}}}) {
      editor.apply(press);
      const LineDrawing drawing =
          drawLine({kPrompt, editor.text(), editor.cursor(), 80, windowStart});
      windowStart = drawing.windowStart;
      benchmark::DoNotOptimize(drawing);
    }
  }
  state.SetComplexityN(state.range(0));
}

}  // namespace

// The equality helpers of storage/SameText.h beside the plain compare, over
// 1024 pairs of equal texts of one length (in separate buffers), the lengths
// of the table names and values a load compares: a helper pays where it
// beats the plain compare at the lengths it is used for.
using Equal = bool (*)(std::string_view, std::string_view);

bool plainEqual(std::string_view a, std::string_view b) {
  return a == b;
}

bool plainBeginsWith(std::string_view line, std::string_view opening) {
  return line.starts_with(opening);
}

std::vector<std::string> textsOfLength(size_t length, char salt) {
  std::vector<std::string> texts;
  for (size_t i = 0; i < 1024; ++i) {
    texts.push_back(std::string(length, static_cast<char>('a' + i % 26)));
    texts.back().back() = salt;
  }
  return texts;
}

template <Equal equal>
void BM_equal(benchmark::State& state) {
  const auto length = static_cast<size_t>(state.range(0));
  const std::vector<std::string> left = textsOfLength(length, 'x');
  const std::vector<std::string> right = textsOfLength(length, 'x');
  for (auto _ : state) {
    size_t same = 0;
    for (size_t i = 0; i < left.size(); ++i) {
      same += equal(left[i], right[i]);
    }
    benchmark::DoNotOptimize(same);
  }
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * left.size()));
}

BENCHMARK(BM_setOperator<&DBEngine::setUnion>)
    ->Name("BM_setUnion")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();
BENCHMARK(BM_setOperator<&DBEngine::setDiff>)
    ->Name("BM_setDiff")
    ->RangeMultiplier(4)
    ->Range(1 << 10, 1 << 18)
    ->Complexity();
BENCHMARK(BM_crossProduct)->RangeMultiplier(2)->Range(32, 1024)->Complexity();
BENCHMARK(BM_projection)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();
BENCHMARK(BM_tokenize)->RangeMultiplier(4)->Range(1 << 10, 1 << 20)->Complexity();
BENCHMARK(BM_display)->RangeMultiplier(4)->Range(1 << 10, 1 << 18)->Complexity();

BENCHMARK(BM_redrawAtLineEnd)
    ->ArgNames({"bytes", "mixed"})
    ->ArgsProduct({{1 << 10, 1 << 14, 1 << 18, 10 << 20}, {0, 1}})
    ->Complexity(benchmark::o1);
BENCHMARK(BM_keyAtLineEnd)
    ->ArgName("bytes")
    ->Arg(1 << 10)
    ->Arg(1 << 18)
    ->Arg(10 << 20)
    ->Complexity(benchmark::o1);

BENCHMARK(BM_equal<plainEqual>)->Arg(1)->Arg(2)->Arg(6)->Arg(12)->Arg(28);
BENCHMARK(BM_equal<sameText>)->Arg(1)->Arg(2)->Arg(6)->Arg(12)->Arg(28);
// A row line's opening, "INSERT INTO t VALUES FROM ( ", against the line.
BENCHMARK(BM_equal<plainBeginsWith>)->Arg(28);
BENCHMARK(BM_equal<beginsWithText>)->Arg(28);

BENCHMARK_MAIN();
