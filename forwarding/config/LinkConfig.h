// Internal. The configuration record and its reader. Element names are those
// of the configuration text.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "forwarding/util/FramedCipher.h"
#include "forwarding/util/Result.h"

namespace morvex {

struct LinkConfig {
    std::vector<uint8_t> defIPData;  // the built-in IP data, wrapped form
    int32_t InstanceInfoID = 0;
    int32_t linkCustomerVer = 0;
    std::string secretkey;
    std::string ipconfigSecretKey;
    std::string ipconfigSecretVI;
    std::string clientFileName;
    std::string clientFileMD5;
    std::string cDataTopMD5;
    std::string userAppDirRule;
    std::string configServerIP;  // host names or dotted addresses separated by ","
};

// The configuration cipher key built into the library.
CipherKey builtInConfigKey();

// Fills `config` from the configuration data. On failure (not Base64, too
// short, offsets or lengths outside the blob, a swap position outside its
// buffer, a frame that does not decipher) `config` is left empty and the
// reason says which check failed.
Result parseConfig(std::string_view data, const CipherKey& key, LinkConfig& config);

// The value between the first "<name>" and the first "</name>", or empty.
std::string elementValue(std::string_view text, std::string_view name);

// Stream extraction of a decimal int32: skips leading white space, stops at
// the first non-digit; no number (or one out of range) gives 0.
int32_t decimalField(std::string_view text);

}  // namespace morvex
