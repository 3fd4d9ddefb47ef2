// Internal. Writers of the configuration data and of the IP data: the exact
// inverses of parseConfig and IPData::load, for the operator tool and tests.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding/config/IPData.h"
#include "forwarding/config/LinkConfig.h"
#include "forwarding/util/FramedCipher.h"

namespace morvex {

// The plain configuration text: every element of the record, defIPData in Base64.
std::string configText(const LinkConfig& config);

// Configuration data (Base64) carrying `plainText`. `seed` drives the filler
// bytes and the swap table, so equal seeds give equal data.
std::string buildConfigData(std::string_view plainText, const CipherKey& key, uint32_t seed);

// IP data in wrapped form (int32 n, n bytes of ciphertext).
std::vector<uint8_t> wrapIPData(const std::vector<IPDataEntry>& entries, const CipherKey& key);

}  // namespace morvex
