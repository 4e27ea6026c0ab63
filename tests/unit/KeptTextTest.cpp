#include "storage/KeptText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "storage/TextArena.h"

// Only the arena and the command log make kept text: a plain view handed
// where kept text is asked for does not compile.
static_assert(!std::is_constructible_v<KeptText, std::string_view>);
static_assert(!std::is_convertible_v<std::string_view, KeptText>);
static_assert(!std::is_constructible_v<KeptText, const char*>);

namespace {

TEST(KeptTextTest, APartIsKeptOnlyWhereItLiesInside) {
  // The line lies inside a longer kept text, so that views just past its
  // ends are views of real text.
  const KeptText around = keepText("[( 1 , \"x\" )]");
  const KeptText line = *around.part(around.view().substr(1, around.view().size() - 2));
  const std::string_view text = line.view();
  for (const std::string_view inside : {text, text.substr(2, 1), text.substr(0, 0),
                                        text.substr(text.size()), text.substr(text.size() - 1)}) {
    const std::optional<KeptText> part = line.part(inside);
    ASSERT_TRUE(part.has_value()) << inside;
    EXPECT_EQ(part->view().data(), inside.data()) << "no copy";
    EXPECT_EQ(part->view().size(), inside.size());
  }
  const std::string elsewhere(text);
  EXPECT_FALSE(line.part(elsewhere).has_value());
  EXPECT_FALSE(line.part(std::string_view(text.data() + 1, text.size()))) << "runs past the end";
  EXPECT_FALSE(line.part(std::string_view(text.data() - 1, 2))) << "starts before it";
}

}  // namespace
