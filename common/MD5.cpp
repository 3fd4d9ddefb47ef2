/*
 * Computes MD5 digests as upper-case hex text, through OpenSSL's EVP interface, for a span of
 * bytes or for a whole file read in 64 KiB blocks. TMD5Context owns one EVP context, freed by its
 * deleter, and restarts it after each FinalText, so one object can digest several inputs one after
 * another.
 */
#include "common/MD5.h"

#include <openssl/evp.h>

#include <fstream>
#include <stdexcept>
#include <vector>

#include "common/HexText.h"

namespace torvane {

namespace {

void StartMD5(EVP_MD_CTX* context) {
    if (!context || EVP_DigestInit_ex(context, EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is not available");
}

}  // namespace

void TMD5Context::TDeleter::operator()(EVP_MD_CTX* context) const {
    EVP_MD_CTX_free(context);
}

// A null context from EVP_MD_CTX_new is also turned into an exception by StartMD5.
TMD5Context::TMD5Context() : FContext(EVP_MD_CTX_new()) {
    StartMD5(FContext.get());
}

void TMD5Context::Update(std::span<const std::uint8_t> bytes) {
    EVP_DigestUpdate(FContext.get(), bytes.data(), bytes.size());
}

std::string TMD5Context::FinalText() {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(FContext.get(), digest, &length);
    // Restarting right after finishing lets the same context begin a new digest. The MD5 digest is
    // 16 bytes, so the text is 32 characters.
    StartMD5(FContext.get());
    return UpperHexText({digest, length});
}

std::string MD5Text(std::span<const std::uint8_t> bytes) {
    TMD5Context md5;
    md5.Update(bytes);
    return md5.FinalText();
}

std::string FileMD5Text(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + file.string() + " for its MD5 digest");
    TMD5Context md5;
    std::vector<std::uint8_t> buffer(64 * 1024);
    // The last read comes up short and sets eof; its partial gcount is still hashed before the
    // loop ends. A stop without eof means a read error.
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()), static_cast<std::streamsize>(buffer.size()));
        md5.Update({buffer.data(), static_cast<std::size_t>(in.gcount())});
    }
    if (!in.eof()) throw std::runtime_error("cannot read " + file.string() + " for its MD5 digest");
    return md5.FinalText();
}

}  // namespace torvane
