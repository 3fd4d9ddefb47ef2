// Internal. Text of the pages the update tools read (share pages, album pages).
#pragma once

#include <string>
#include <string_view>

namespace torvane {

// The UTF-8 text of a page in the code page, decoded as a browser would: a byte sequence the
// code page does not define (a page in UTF-8, say) becomes "?" and the rest is kept, so the
// ASCII markers the tools look for are found whatever the page's own encoding.
std::string DecodePageText(std::string_view page);

}  // namespace torvane
