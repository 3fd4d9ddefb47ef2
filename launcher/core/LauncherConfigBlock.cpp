/*
 * Seals, enciphers and deciphers the launcher configuration record. The check value is a SHA-256
 * digest over every record byte before CheckValue followed by a magic constant; SealLauncherConfig
 * stores both magic and digest inside CheckValue, and HasValidCheckValue compares both. The record
 * is enciphered twice, first with the second password and then with the first, and
 * DecipherLauncherConfig removes the layers in reverse order before checking the seal and the text
 * fields' length bytes.
 */
#include "launcher/core/LauncherConfigBlock.h"

#include <openssl/evp.h>

#include <algorithm>
#include <cstring>

#include "launcher/core/LauncherConfigFields.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"

namespace torvane {
namespace {

using TDigest = std::array<std::uint8_t, kConfigCheckDigestSize>;

TDigest CheckDigest(const TLauncherConfig& config) {
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    TDigest digest{};
    const bool ok = context && EVP_DigestInit_ex(context, EVP_sha256(), nullptr) &&
                    EVP_DigestUpdate(context, &config, offsetof(TLauncherConfig, CheckValue)) &&
                    EVP_DigestUpdate(context, kConfigCheckMagic.data(), kConfigCheckMagic.size()) &&
                    EVP_DigestFinal_ex(context, digest.data(), nullptr);
    EVP_MD_CTX_free(context);
    if (!ok) throw TCipherError("cannot compute the configuration check value");
    return digest;
}

std::string FirstPassword() {
    return DecodeProtectedText(protected_text::kConfigRecordPassword1);
}
std::string SecondPassword() {
    return DecodeProtectedText(protected_text::kConfigRecordPassword2);
}

}  // namespace

void SealLauncherConfig(TLauncherConfig& config) {
    // Zeroing first leaves every CheckValue byte outside the magic and the digest at zero.
    std::ranges::fill(config.CheckValue, 0);
    std::memcpy(config.CheckValue + kConfigCheckMagicOffset, kConfigCheckMagic.data(),
                kConfigCheckMagic.size());
    const TDigest digest = CheckDigest(config);
    std::memcpy(config.CheckValue + kConfigCheckDigestOffset, digest.data(), digest.size());
}

bool HasValidCheckValue(const TLauncherConfig& config) {
    const TDigest digest = CheckDigest(config);
    // The record must carry both the magic and the matching digest to pass.
    return std::memcmp(config.CheckValue + kConfigCheckMagicOffset, kConfigCheckMagic.data(),
                       kConfigCheckMagic.size()) == 0 &&
           std::memcmp(config.CheckValue + kConfigCheckDigestOffset, digest.data(),
                       digest.size()) == 0;
}

TLauncherConfigBlock EncipherLauncherConfig(TLauncherConfig config) {
    // config is taken by value, so sealing never changes the caller's record.
    SealLauncherConfig(config);
    const auto* record = reinterpret_cast<const std::uint8_t*>(&config);
    const std::vector<std::uint8_t> inner =
        EncryptStreamWith({record, sizeof config}, SecondPassword());
    const std::vector<std::uint8_t> outer = EncryptStreamWith(inner, FirstPassword());
    TLauncherConfigBlock block;
    std::ranges::copy(outer, block.begin());
    return block;
}

TLauncherConfig DecipherLauncherConfig(std::span<const std::uint8_t> block) {
    if (block.size() != kLauncherConfigBlockSize)
        throw TLauncherConfigError("configuration block has " + std::to_string(block.size()) +
                                   " bytes instead of " + std::to_string(kLauncherConfigBlockSize));
    // The outer layer uses the first password, reversing EncipherLauncherConfig.
    const std::vector<std::uint8_t> inner = DecryptStreamWith(block, FirstPassword());
    const std::vector<std::uint8_t> record = DecryptStreamWith(inner, SecondPassword());
    TLauncherConfig config;
    std::memcpy(&config, record.data(), sizeof config);
    if (!HasValidCheckValue(config))
        throw TLauncherConfigError(
            "configuration block fails its check value (missing, damaged, or enciphered "
            "with other passwords)");
    // Runs only after the seal has passed, so a correctly sealed record can still be refused for a
    // length byte above its field's capacity.
    if (const TConfigField* field = FindOverlongTextField(config))
        throw TLauncherConfigError("configuration field " + std::string(field->Name) +
                                   " has a length byte beyond its capacity");
    return config;
}

}  // namespace torvane
