/*
 * Builds Windows command lines from UTF-8 word lists and starts processes with CreateProcessW.
 * CommandLineOf quotes each word so the C runtime's splitting gives it back unchanged.
 * StartWithCommandLine can hide the window and can point the child's standard output and error at
 * files, whose handles are inheritable only for that start.
 */
#include "platform/windows/CommandLine.h"

#include <windows.h>

#include "platform/CodePage.h"

namespace platform::detail {

namespace {

std::wstring QuotedWord(const std::wstring& word) {
    // A non-empty word without blanks, tabs, newlines or quotes goes as is, backslashes included,
    // since backslashes are literal there.
    if (!word.empty() && word.find_first_of(L" \t\n\v\"") == std::wstring::npos) return word;
    std::wstring quoted = L"\"";
    std::size_t backslashes = 0;
    // Inside quotes, say "hi" becomes "say \"hi\"", and x\" becomes "x\\\"" (one backslash
    // doubled, plus one for the quote).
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

// A file the child writes as one of its standard streams, or the stream of ours when no file is
// named; the parent's handle closes once the child has its own.
class InheritedFile {
public:
    InheritedFile(const std::filesystem::path& file, DWORD ownStream) {
        if (file.empty()) {
            handle_ = GetStdHandle(ownStream);
            return;
        }
        // Only the named files get an inheritable handle, and the inherit flag passed to
        // CreateProcessW is TRUE only when some file was named.
        SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
        handle_ = CreateFileW(file.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_DELETE,
                              &inherit, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
        // owned_ stays false for a borrowed standard handle, so the destructor never closes it.
        owned_ = handle_ != INVALID_HANDLE_VALUE;
    }
    ~InheritedFile() {
        if (owned_) CloseHandle(handle_);
    }
    InheritedFile(const InheritedFile&) = delete;
    InheritedFile& operator=(const InheritedFile&) = delete;

    bool Ok() const { return handle_ != INVALID_HANDLE_VALUE; }
    HANDLE Handle() const { return handle_; }

private:
    HANDLE handle_ = INVALID_HANDLE_VALUE;
    bool owned_ = false;
};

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
                                   unsigned long* id, const OutputFiles& output) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (hidden) {
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    InheritedFile out(output.standardOutput, STD_OUTPUT_HANDLE);
    InheritedFile err(output.standardError, STD_ERROR_HANDLE);
    const bool redirected = !output.standardOutput.empty() || !output.standardError.empty();
    if (redirected) {
        if (!out.Ok() || !err.Ok()) return GetLastError();
        startup.dwFlags |= STARTF_USESTDHANDLES;
        // STARTF_USESTDHANDLES makes all three handles count, so stdin is passed on from ours, and
        // an unnamed output stream falls back to our own handle.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = out.Handle();
        startup.hStdError = err.Handle();
    }
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, commandLine.data(), nullptr, nullptr, redirected ? TRUE : FALSE,
                        creationFlags, nullptr, workingDir, &startup, &info)) {
        return GetLastError();
    }
    // The thread handle is never needed, so it is closed at once.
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
