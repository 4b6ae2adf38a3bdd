#pragma once

#include <string_view>

namespace xml::detail {

// The character named by an HTML 4 character entity (the 252 names of HTML 4
// plus "apos"), 0 when the name is unknown. The exact name wins, so "Eacute"
// is É and "eacute" is é; only when there is no exact match are ASCII
// capitals folded, which still accepts shouted forms such as "AMP" or "Lt".
char32_t LookupEntity(std::string_view name);

}  // namespace xml::detail
