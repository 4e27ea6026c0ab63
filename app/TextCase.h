#pragma once

#include <string>
#include <string_view>

// Letters of UTF-8 text in upper or lower case, as the C library's C.UTF-8
// locale maps them; what is no letter, or no valid UTF-8, stays as it is.

std::string upperCase(std::string_view text);
std::string lowerCase(std::string_view text);
// The first letter in upper case, the others in lower case.
std::string capitalized(std::string_view text);
