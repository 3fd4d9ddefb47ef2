/*
 * Reads the configuration record from Base64 configuration data. The decoded blob gives, at a
 * fixed offset, the position of a header. That header holds the ciphertext's place and length and
 * a table of byte positions. The ciphertext is copied out, byte-exchanged with the table,
 * deciphered, exchanged again and cut at its first NUL. The text is then read element by element
 * into LinkConfig, where a missing element gives an empty string, an empty vector or 0.
 */
#include "forwarding/config/LinkConfig.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/config/SwapTable.h"
#include "forwarding/util/Base64.h"
#include "forwarding/util/BuildSettings.h"
#include "forwarding/util/ByteOrder.h"

namespace morvex {

namespace {

struct BlobLayout {
    size_t cipherOffset = 0;
    size_t cipherLength = 0;
    SwapTable swap{};
};

Result readLayout(const std::vector<uint8_t>& blob, BlobLayout& layout) {
    // The sums below are taken in int64, so a large field cannot wrap around and pass a bounds
    // check.
    if (blob.size() < format::kHeaderOffsetAt + 4)
        return Result::failure("configuration data too short: " + std::to_string(blob.size()));
    const int64_t header = readLe32(blob.data() + format::kHeaderOffsetAt);
    if (header < 0 || header + int64_t(format::kHeaderSize) > int64_t(blob.size()))
        return Result::failure("header offset outside the data: " + std::to_string(header));
    const uint8_t* h = blob.data() + header;
    const int64_t offset = readLe32(h + format::kCipherOffsetInHeader);
    const int64_t length = readLe32(h + format::kCipherLengthInHeader);
    if (offset < 0 || length <= 0 || offset + length > int64_t(blob.size()))
        return Result::failure("ciphertext outside the data: offset " + std::to_string(offset) +
                               " length " + std::to_string(length));
    layout.cipherOffset = static_cast<size_t>(offset);
    layout.cipherLength = static_cast<size_t>(length);
    // The table is read as consecutive little-endian int32 values from the header; the positions
    // are checked only when the table is applied.
    for (size_t i = 0; i < layout.swap.size(); ++i)
        layout.swap[i] = readLe32(h + format::kSwapTableInHeader + 4 * i);
    return Result::success();
}

// Deciphers the swapped ciphertext and returns the plain text, swapped back.
// The plain buffer is the frame after its length field with a NUL put after
// the text; the text ends at the first NUL once the swap is undone.
Result decipherText(const BlobLayout& layout, std::vector<uint8_t> cipher, const CipherKey& key,
                    std::string& text) {
    // The cipher buffer is a copy taken by value, so exchanging bytes in place leaves the blob
    // untouched.
    if (!applySwap(layout.swap, cipher.data(), cipher.size()))
        return Result::failure("swap table points outside the ciphertext");
    Deciphered d = decipherFrame(key, cipher.data(), cipher.size());
    if (!d.result.ok) return d.result;
    std::vector<uint8_t> plain = std::move(d.plain);
    plain.push_back(0);
    // The tail's first byte is skipped. With a non-empty tail, the NUL stands where that byte was,
    // and the buffer is as long as the plain text plus the tail.
    if (!d.tail.empty()) plain.insert(plain.end(), d.tail.begin() + 1, d.tail.end());
    // Positions are checked against this whole buffer, NUL and tail included, so they may reach
    // past the plain text itself.
    if (!applySwap(layout.swap, plain.data(), plain.size()))
        return Result::failure("swap table points outside the plain text");
    const auto end = std::find(plain.begin(), plain.end(), uint8_t{0});
    text.assign(plain.begin(), end);
    return Result::success();
}

void fillConfig(std::string_view text, LinkConfig& c) {
    // Base64 that does not decode leaves defIPData empty rather than failing the parse.
    c.defIPData = base64Decode(elementValue(text, "defIPData")).value_or(std::vector<uint8_t>{});
    c.InstanceInfoID = decimalField(elementValue(text, "InstanceInfoID"));
    c.linkCustomerVer = decimalField(elementValue(text, "linkCustomerVer"));
    c.secretkey = elementValue(text, "secretkey");
    c.ipconfigSecretKey = elementValue(text, "ipconfigSecretKey");
    c.ipconfigSecretVI = elementValue(text, "ipconfigSecretVI");
    c.clientFileName = elementValue(text, "clientFileName");
    c.clientFileMD5 = elementValue(text, "clientFileMD5");
    c.cDataTopMD5 = elementValue(text, "cDataTopMD5");
    c.userAppDirRule = elementValue(text, "userAppDirRule");
    c.configServerIP = elementValue(text, "configServerIP");
}

}  // namespace

CipherKey builtInConfigKey() {
    return CipherKey::fromText(settings::kConfigKey, settings::kConfigIv);
}

std::string elementValue(std::string_view text, std::string_view name) {
    const std::string open = "<" + std::string(name) + ">";
    const std::string close = "</" + std::string(name) + ">";
    const size_t start = text.find(open);
    const size_t end = text.find(close);
    // Both tags are searched independently from the start of the text. A close tag that comes
    // before the open tag, or overlaps it, gives an empty value. For <a>x</a>, start is 0, end is
    // 4 and the value is x.
    if (start == std::string_view::npos || end == std::string_view::npos ||
        end < start + open.size())
        return {};
    return std::string(text.substr(start + open.size(), end - start - open.size()));
}

int32_t decimalField(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && std::isspace(static_cast<unsigned char>(text[i]))) ++i;
    // One '+' is skipped by hand because from_chars does not accept it, while a '-' is left for
    // from_chars. Trailing text is ignored, so " 42abc" gives 42.
    if (i < text.size() && text[i] == '+') ++i;
    int32_t value = 0;
    const auto [ptr, error] = std::from_chars(text.data() + i, text.data() + text.size(), value);
    (void)ptr;
    return error == std::errc{} ? value : 0;
}

Result parseConfig(std::string_view data, const CipherKey& key, LinkConfig& config) {
    config = LinkConfig{};
    const auto blob = base64Decode(data);
    if (!blob) return Result::failure("configuration data is not Base64");
    BlobLayout layout;
    if (Result r = readLayout(*blob, layout); !r.ok) return r;
    // The range was checked in readLayout, so this copy stays inside the blob.
    std::vector<uint8_t> cipher(blob->begin() + layout.cipherOffset,
                                blob->begin() + layout.cipherOffset + layout.cipherLength);
    std::string text;
    if (Result r = decipherText(layout, std::move(cipher), key, text); !r.ok) return r;
    fillConfig(text, config);
    return Result::success();
}

}  // namespace morvex
