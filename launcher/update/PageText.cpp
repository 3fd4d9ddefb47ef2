#include "launcher/update/PageText.h"

#include "launcher/account/connection/AnsiText.h"
#include "platform/CodePage.h"

namespace torvane {
namespace {

// Bytes below 0x40 are never the second byte of a two-byte character in the code pages the
// launcher meets, so a page may be cut before any of them.
bool StartsSegment(char c) {
    return static_cast<unsigned char>(c) < 0x40;
}

}  // namespace

std::string DecodePageText(std::string_view page) {
    try {
        return platform::AnsiToUtf8(page);
    } catch (const platform::ConversionError&) {
    }
    // Segments keep the slow character-by-character path to the few that need it.
    std::string text;
    std::size_t start = 0;
    while (start < page.size()) {
        std::size_t end = start + 1;
        while (end < page.size() && !StartsSegment(page[end])) ++end;
        text += FromAnsiReplacing(page.substr(start, end - start));
        start = end;
    }
    return text;
}

}  // namespace torvane
