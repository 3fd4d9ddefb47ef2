/*
 * Turns Win32 error codes into the system's message text in UTF-8, and into the nearest errno
 * value.
 */
#include "platform/windows/WindowsError.h"

#include <cerrno>

#include "platform/CodePage.h"

namespace platform::detail {

std::string WindowsErrorText(DWORD error) {
    wchar_t* text = nullptr;
    // The system allocates the text buffer, which LocalFree releases below; language 0 lets the
    // system choose the language.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::u16string message;
    if (length > 0 && text != nullptr) message.assign(text, text + length);
    LocalFree(text);
    // Trailing line ends, spaces and full stops are cut, so "The system cannot find the file
    // specified.\r\n" ends at "specified".
    while (!message.empty() && (message.back() == u'\n' || message.back() == u'\r' ||
                                message.back() == u' ' || message.back() == u'.')) {
        message.pop_back();
    }
    // A code with no message, or one whose text is trimmed away completely, reads as "error "
    // followed by its number.
    if (message.empty()) return "error " + std::to_string(error);
    return Utf16ToUtf8(message);
}

int ErrnoFromWindowsError(DWORD error) {
    switch (error) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_DRIVE:
        case ERROR_BAD_NETPATH:
        case ERROR_DIRECTORY:
            return ENOENT;
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_LOCK_VIOLATION:
            return EACCES;
        case ERROR_BAD_EXE_FORMAT:
        case ERROR_EXE_MACHINE_TYPE_MISMATCH:
        case ERROR_BAD_FORMAT:
            return ENOEXEC;
        case ERROR_NOT_ENOUGH_MEMORY:
        case ERROR_OUTOFMEMORY:
            return ENOMEM;
        case ERROR_FILE_EXISTS:
        case ERROR_ALREADY_EXISTS:
            return EEXIST;
        case ERROR_DISK_FULL:
            return ENOSPC;
        case ERROR_FILENAME_EXCED_RANGE:
            return ENAMETOOLONG;
        default:
            // Every code not listed above maps to EINVAL.
            return EINVAL;
    }
}

}  // namespace platform::detail
