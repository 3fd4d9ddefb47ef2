#include "platform/windows/CommandLine.h"

#include <windows.h>

#include "platform/CodePage.h"

namespace platform::detail {

namespace {

std::wstring QuotedWord(const std::wstring& word) {
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    for (wchar_t c : word) {
        if (c == L'\\') {
            ++backslashes;
            continue;
        }
        // Backslashes count only before a quote: doubled there, plus one for the quote itself.
        quoted.append(c == L'"' ? backslashes * 2 + 1 : backslashes, L'\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(backslashes * 2, L'\\');
    return quoted + L"\"";
}

}  // namespace

std::wstring CommandLineOf(const std::vector<std::string>& argv) {
    std::wstring line;
    for (const std::string& word : argv) {
        if (!line.empty()) line += L' ';
        const std::u16string utf16 = Utf8ToUtf16(word);
        line += QuotedWord(std::wstring(utf16.begin(), utf16.end()));
    }
    return line;
}

unsigned long StartWithCommandLine(std::wstring commandLine, const wchar_t* workingDir,
                                   unsigned long creationFlags, bool hidden, void** process,
                                   unsigned long* id) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, FALSE, creationFlags,
                        nullptr, workingDir, &startup, &info)) {
        return GetLastError();
    }
    CloseHandle(info.hThread);
    if (process != nullptr) {
        *process = info.hProcess;
    } else {
        CloseHandle(info.hProcess);
    }
    if (id != nullptr) *id = info.dwProcessId;
    return 0;
}

}  // namespace platform::detail
