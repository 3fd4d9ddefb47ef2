// Public. MD5 digests (RFC 1321) as 32 upper-case hexadecimal digits. Thread-safe.
#pragma once

#include <openssl/types.h>

#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <string>

namespace torvane {

// An MD5 digest computed piece by piece, for data that arrives in blocks: the digest of the
// pieces equals the digest of their concatenation. One context serves one thread.
class TMD5Context {
public:
    // Throws std::runtime_error when the library offers no MD5.
    TMD5Context();
    void Update(std::span<const std::uint8_t> bytes);
    // The digest of everything given since the start; the context then starts afresh.
    std::string FinalText();

private:
    struct TDeleter {
        void operator()(EVP_MD_CTX* context) const;
    };
    std::unique_ptr<EVP_MD_CTX, TDeleter> FContext;
};

std::string MD5Text(std::span<const std::uint8_t> bytes);

// Throws std::runtime_error naming the file when it cannot be opened or read.
std::string FileMD5Text(const std::filesystem::path& file);

}  // namespace torvane
