#include "platform/chores/Scripts.h"

#include <windows.h>

#include <fstream>
#include <string>
#include <system_error>

#include "platform/CodePage.h"
#include "platform/Paths.h"
#include "platform/windows/CommandLine.h"
#include "platform/windows/WindowsError.h"

namespace platform {

// cmd.exe takes a quoted word whole; only the batch file's own '%' needs doubling. Windows file
// names hold no double quotes.
std::string ShellQuote(std::string_view text) {
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '%') quoted += '%';
        quoted += c;
    }
    return quoted + "\"";
}

std::vector<std::string> KillByNameLines(std::string_view exeName) {
    return {"taskkill  /im " + std::string(exeName) + " /f"};
}

// A batch file cannot lower its own priority; the whole script runs as it was started.
std::vector<std::string> IdleSelfLines() {
    return {};
}

// The script runs at idle priority, which a program it starts would inherit: the new launcher
// is started at normal priority explicitly. Paths are written with backslashes only: cmd.exe
// reads a slash as the start of a switch.
std::vector<std::string> RestartLines(const std::filesystem::path& oldExe,
                                      const std::filesystem::path& newExe, int deleteAttempts) {
    const std::string oldName = std::filesystem::path(oldExe).make_preferred().string();
    const std::filesystem::path newPath = std::filesystem::path(newExe).make_preferred();
    return {
        "start \"\" /NORMAL /d\"" + newPath.parent_path().string() + "\" \"" + newPath.string() +
            "\"",
        "set /a tries=0",
        ":DelMySelf",
        "del \"" + oldName + "\"",
        "if not exist \"" + oldName + "\" goto Deleted",
        "set /a tries+=1",
        "if %tries% geq " + std::to_string(deleteAttempts) + " goto Deleted",
        "ping -n 2 127.0.0.1 >nul",
        "goto DelMySelf",
        ":Deleted",
        "del %0",
    };
}

// The name comes from the system's unique temporary file "tmp….tmp", which is deleted and its
// name used with ".bat" appended; lines are ANSI text ended by CR LF.
std::filesystem::path WriteScript(const std::vector<std::string>& lines,
                                  const std::filesystem::path& folder) {
    const std::filesystem::path dir = folder.empty() ? UserTempDir() : folder;
    wchar_t unique[MAX_PATH];
    if (GetTempFileNameW(dir.c_str(), L"tmp", 0, unique) == 0) {
        const DWORD error = GetLastError();
        throw std::system_error(detail::ErrnoFromWindowsError(error), std::generic_category(),
                                "cannot create a script in " + dir.string());
    }
    DeleteFileW(unique);
    const std::filesystem::path script = std::wstring(unique) + L".bat";
    std::string text;
    for (const std::string& line : lines) text += Utf8ToAnsi(line) + "\r\n";
    std::ofstream out(script, std::ios::binary);
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    out.close();
    if (!out) {
        std::filesystem::remove(script);
        throw std::system_error(EIO, std::generic_category(), "cannot write " + script.string());
    }
    return script;
}

// The script runs as its own process at idle priority, its window hidden, without handles of
// ours; cmd.exe carries out a batch file started this way.
bool StartScriptDetached(const std::filesystem::path& script) {
    const std::wstring commandLine = L"\"" + script.wstring() + L"\"";
    return detail::StartWithCommandLine(commandLine, nullptr, IDLE_PRIORITY_CLASS, true, nullptr,
                                        nullptr) == 0;
}

}  // namespace platform
