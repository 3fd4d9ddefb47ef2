// Test helper: writes its arguments (after the first, the output file), one per line in UTF-8,
// and its working folder last, into the file named by its first argument.
// The shell's header builds on windows.h.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <filesystem>
#include <fstream>

#include "platform/CodePage.h"

namespace {

std::string Utf8(const wchar_t* text) {
    const std::wstring wide(text);
    return platform::Utf16ToUtf8(std::u16string(wide.begin(), wide.end()));
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** words = CommandLineToArgvW(GetCommandLineW(), &count);
    if (words == nullptr || count < 2) return 2;
    std::ofstream out(std::filesystem::path(words[1]), std::ios::binary);
    for (int i = 2; i < count; ++i) out << Utf8(words[i]) << "\n";
    out << std::filesystem::current_path().string() << "\n";
    LocalFree(words);
    return out ? 0 : 1;
}
