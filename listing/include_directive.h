#pragma once
// An include directive as gpasm reads it.
#include <optional>
#include <string>
#include <string_view>

// The file an include directive names (`#include <name>`, `include "name"`, `INCLUDE name`,
// the keyword in any letter case after blanks at most), nullopt when `sourceText` is no
// include directive.
std::optional<std::string> IncludedName(std::string_view sourceText);
