/*
 * Produces the configuration data and the wrapped IP data that the readers take apart.
 * buildConfigData scrambles the plain text with a seeded swap table and enciphers it. It scrambles
 * the ciphertext again, then writes random filler, a header giving the ciphertext's place and the
 * table, and the ciphertext, all in Base64. One mt19937 stream feeds the table, the filler and the
 * header in that order, so reordering those steps changes the output for a given seed.
 */
#include "forwarding/config/ConfigWriter.h"

#include <random>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/config/SwapTable.h"
#include "forwarding/util/Base64.h"
#include "forwarding/util/ByteOrder.h"

namespace morvex {

namespace {

// The header comes straight after 16 filler bytes. The header-offset field at bytes 9 to 12 lies
// inside that filler, so it is written after the filler is drawn.
constexpr size_t kHeaderAt = 16;

std::vector<std::pair<std::string_view, std::string>> elementValues(const LinkConfig& c) {
    return {{"defIPData", base64Encode(c.defIPData)},
            {"InstanceInfoID", std::to_string(c.InstanceInfoID)},
            {"linkCustomerVer", std::to_string(c.linkCustomerVer)},
            {"secretkey", c.secretkey},
            {"ipconfigSecretKey", c.ipconfigSecretKey},
            {"ipconfigSecretVI", c.ipconfigSecretVI},
            {"clientFileName", c.clientFileName},
            {"clientFileMD5", c.clientFileMD5},
            {"cDataTopMD5", c.cDataTopMD5},
            {"userAppDirRule", c.userAppDirRule},
            {"configServerIP", c.configServerIP}};
}

// Positions stay inside the plain text, so the swap never reaches the padding.
SwapTable makeSwapTable(std::mt19937& random, size_t plainSize) {
    SwapTable table{};
    // For empty text the range becomes 0 to 0, because plainSize - 1 would wrap round to the
    // largest size_t.
    const int32_t last = plainSize > 0 ? static_cast<int32_t>(plainSize - 1) : 0;
    std::uniform_int_distribution<int32_t> position(0, last);
    for (auto& p : table) p = position(random);
    return table;
}

std::vector<uint8_t> makeHeader(std::mt19937& random, const SwapTable& swap, size_t cipherSize) {
    std::vector<uint8_t> header(format::kHeaderSize);
    // The whole header is filled with random bytes first, so its carried-only fields hold filler.
    for (auto& b : header) b = static_cast<uint8_t>(random());
    // The ciphertext starts at 16 + (76 + 4 × 98) = 484.
    writeLe32(header.data() + format::kCipherOffsetInHeader,
              static_cast<int32_t>(kHeaderAt + format::kHeaderSize));
    writeLe32(header.data() + format::kCipherLengthInHeader, static_cast<int32_t>(cipherSize));
    for (size_t i = 0; i < swap.size(); ++i)
        writeLe32(header.data() + format::kSwapTableInHeader + 4 * i, swap[i]);
    return header;
}

}  // namespace

std::string configText(const LinkConfig& config) {
    std::string text;
    for (const auto& [name, value] : elementValues(config))
        text += "<" + std::string(name) + ">" + value + "</" + std::string(name) + ">";
    return text;
}

std::string buildConfigData(std::string_view plainText, const CipherKey& key, uint32_t seed) {
    std::mt19937 random(seed);
    std::vector<uint8_t> plain(plainText.begin(), plainText.end());
    const SwapTable swap = makeSwapTable(random, plain.size());
    // The same table is applied to the plain text before enciphering and to the ciphertext
    // afterwards.
    undoSwap(swap, plain.data(), plain.size());
    std::vector<uint8_t> cipher = encipherFrame(key, plain.data(), plain.size());
    undoSwap(swap, cipher.data(), cipher.size());

    std::vector<uint8_t> blob(kHeaderAt);
    for (auto& b : blob) b = static_cast<uint8_t>(random());
    writeLe32(blob.data() + format::kHeaderOffsetAt, static_cast<int32_t>(kHeaderAt));
    const auto header = makeHeader(random, swap, cipher.size());
    blob.insert(blob.end(), header.begin(), header.end());
    blob.insert(blob.end(), cipher.begin(), cipher.end());
    return base64Encode(blob);
}

std::vector<uint8_t> wrapIPData(const std::vector<IPDataEntry>& entries, const CipherKey& key) {
    std::vector<uint8_t> plain;
    // The length counts the 6 carried bytes plus 16 per entry. For 2 entries it is 6 + 32 = 38,
    // and the whole plain text is 4 + 38 = 42 bytes.
    appendLe32(plain, static_cast<int32_t>(format::kIpDataFixedAfterLength +
                                           entries.size() * format::kIpEntrySize));
    // Zero-fills the 6 carried bytes, so the entries start at offset 10.
    plain.resize(format::kIpDataEntriesAt, 0);
    for (const auto& e : entries) {
        appendLe32(plain, e.group);
        // The carried field at offset 4 of each entry is written as 0.
        appendLe32(plain, 0);
        appendLe32(plain, static_cast<int32_t>(e.ip));
        appendLe32(plain, e.bias);
    }
    std::vector<uint8_t> wrapped;
    const auto cipher = encipherFrame(key, plain.data(), plain.size());
    appendLe32(wrapped, static_cast<int32_t>(cipher.size()));
    wrapped.insert(wrapped.end(), cipher.begin(), cipher.end());
    return wrapped;
}

}  // namespace morvex
