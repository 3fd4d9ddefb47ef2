/*
 * Converts text between UTF-8 and a process-wide "ANSI" code page by going through iconv. The code
 * page name sits in a mutex-guarded global that any thread may change. Each conversion looks up a
 * per-thread cached iconv descriptor for the pair of encodings, runs it over a buffer that grows
 * as needed, and turns failures into ConversionError messages that give the byte offset. UTF-16
 * conversions take a detour through UTF-8.
 */
#include "platform/CodePage.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/Utf.h"

namespace platform {

namespace {

std::mutex gCodePageMutex;
// Any iconv encoding name; SetAnsiCodePage only stores names that iconv can open.
std::string gCodePage = "GBK";  // guarded by gCodePageMutex

// One iconv descriptor, owned.
class Converter {
public:
    Converter(const std::string& to, const std::string& from)
        : to_(to), from_(from), handle_(iconv_open(to.c_str(), from.c_str())) {
        // iconv_open signals failure with (iconv_t)-1, not null, so the constructor throws and no
        // Converter ever holds a bad handle.
        if (handle_ == reinterpret_cast<iconv_t>(-1)) {
            throw ConversionError("unknown encoding for conversion from " + from + " to " + to);
        }
    }
    ~Converter() { iconv_close(handle_); }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool Matches(const std::string& to, const std::string& from) const {
        return to == to_ && from == from_;
    }
    iconv_t Handle() const { return handle_; }

private:
    std::string to_;
    std::string from_;
    iconv_t handle_;
};

// Opening a descriptor loads conversion tables, so each thread keeps the ones it used.
Converter& CachedConverter(const std::string& to, const std::string& from) {
    // Lives until the thread ends, at which point the destructors close every descriptor it holds;
    // the search is linear, which is cheap with only a few encoding pairs.
    thread_local std::vector<std::unique_ptr<Converter>> cache;
    for (auto& converter : cache) {
        if (converter->Matches(to, from)) return *converter;
    }
    cache.push_back(std::make_unique<Converter>(to, from));
    return *cache.back();
}

std::string HexCodePoint(char32_t codePoint) {
    char text[16];
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(codePoint));
    return text;
}

// Explains why iconv stopped at byte offset `offset` of `input`.
[[noreturn]] void ThrowConversionFailure(int error, std::string_view input, std::size_t offset,
                                         const std::string& from, const std::string& to) {
    // The offset counts input bytes consumed before iconv stopped, so it points at the start of
    // the bad sequence.
    const std::string where = " at byte offset " + std::to_string(offset);
    // EINVAL means the input ended in the middle of a multibyte sequence.
    if (error == EINVAL) {
        throw ConversionError("truncated " + from + " sequence" + where + " (end of text)");
    }
    // For UTF-8 input the offending character is decoded so the message can say which character
    // the target lacks; a sequence that does not decode falls through to the generic message.
    if (from == "UTF-8") {
        std::size_t pos = offset;
        const char32_t codePoint = detail::DecodeUtf8(input, pos);
        if (codePoint != detail::kInvalidCodePoint) {
            throw ConversionError("character " + HexCodePoint(codePoint) + where +
                                  " cannot be represented in " + to);
        }
    }
    throw ConversionError("invalid " + from + " sequence" + where);
}

std::string Convert(std::string_view input, const std::string& to, const std::string& from) {
    iconv_t handle = CachedConverter(to, from).Handle();
    // Resets the shift state that a cached descriptor may still hold from an earlier call on this
    // thread.
    iconv(handle, nullptr, nullptr, nullptr, nullptr);
    // Initial room for the output: for example, 10 input bytes get a 36-byte buffer.
    std::string output(input.size() * 2 + 16, '\0');
    char* in = const_cast<char*>(input.data());
    std::size_t inLeft = input.size();
    std::size_t written = 0;
    // The first pass converts the input, and a second pass with null input flushes any closing
    // shift sequence. The loop ends only after that flush succeeds.
    for (bool flushing = false;;) {
        char* out = output.data() + written;
        std::size_t outLeft = output.size() - written;
        const std::size_t result = flushing ? iconv(handle, nullptr, nullptr, &out, &outLeft)
                                            : iconv(handle, &in, &inLeft, &out, &outLeft);
        // errno is saved at once because the work that follows may overwrite it.
        const int error = errno;
        // Recomputed after every call, including a partial E2BIG pass, so bytes already produced
        // are kept when the buffer doubles and the pointers are set again.
        written = output.size() - outLeft;
        if (result != static_cast<std::size_t>(-1)) {
            if (flushing) break;
            flushing = true;
        } else if (error == E2BIG) {
            output.resize(output.size() * 2);
        } else {
            ThrowConversionFailure(error, input, input.size() - inLeft, from, to);
        }
    }
    output.resize(written);
    return output;
}

}  // namespace

void SetAnsiCodePage(std::string iconvName) {
    // Opening a converter checks the name first and throws for an unknown one before the lock is
    // taken, which leaves the current code page unchanged.
    Converter probe("UTF-8", iconvName);
    std::lock_guard lock(gCodePageMutex);
    gCodePage = std::move(iconvName);
}

std::string AnsiCodePage() {
    std::lock_guard lock(gCodePageMutex);
    return gCodePage;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Convert(utf8, AnsiCodePage(), "UTF-8");
}

std::string AnsiToUtf8(std::string_view ansi) {
    return Convert(ansi, "UTF-8", AnsiCodePage());
}

// Goes through UTF-8, so the result is only as good as the two conversions it chains.
std::u16string AnsiToUtf16(std::string_view ansi) {
    return Utf8ToUtf16(AnsiToUtf8(ansi));
}

std::string Utf16ToAnsi(std::u16string_view utf16) {
    return Utf8ToAnsi(Utf16ToUtf8(utf16));
}

}  // namespace platform
