/*
 * Tests the protected-text codec and the generated header of protected constants. Texts round-trip
 * through ProtectText and DecodeProtectedText, the lower-level encrypt and decrypt pair shows that
 * the plaintext is UTF-16 little-endian, and malformed input must throw. The generated constants
 * are then compared with the catalogue file parsed at test time and with the build-setting macros.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "launcher/core/ProtectedTextCatalogue.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"

namespace torvane {
namespace {

TEST(ProtectedTextTest, RoundTripsUnicodeText) {
    // The NUL case passes its length of 10 explicitly, so the view keeps the bytes after the NUL
    // instead of ending there.
    const std::string_view texts[] = {"",           "a",
                                      "Client.dat", "读取登录器配置失败: ",
                                      "😀 emoji",    std::string_view("nul\0inside", 10)};
    for (const std::string_view text : texts) {
        const std::string stored = ProtectText(text);
        EXPECT_EQ(DecodeProtectedText(stored), text);
    }
}

TEST(ProtectedTextTest, PlaintextIsUtf16LittleEndian) {
    const std::string stored = ProtectText("ab");
    // The two characters give four UTF-16 bytes, and the decoded stored form must hold exactly
    // eight bytes more than that.
    EXPECT_EQ(DecodeBase64(stored).size(), 4u + 8u);
    const std::string_view password = "any";
    const std::uint8_t utf16[] = {'a', 0, 'b', 0};
    EXPECT_EQ(DecryptTextWith(EncryptBufferToBase64(utf16, sizeof utf16, password), password),
              "ab");
}

TEST(ProtectedTextTest, OddPlaintextLengthIsRefused) {
    // Three bytes cannot be whole UTF-16 code units, so decrypting them must throw TCipherError.
    const std::uint8_t bytes[] = {'a', 0, 'b'};
    EXPECT_THROW(DecryptTextWith(EncryptBufferToBase64(bytes, sizeof bytes, "pw"), "pw"),
                 TCipherError);
}

TEST(ProtectedTextTest, InvalidBase64IsRefused) {
    EXPECT_THROW(DecodeProtectedText("not base64!"), TBase64Error);
}

// The generated header holds, under each name, the catalogue's text (after the build
// settings are filled in).
TEST(ProtectedTextTest, GeneratedHeaderMatchesTheCatalogue) {
    // The file is opened in binary mode so that the parser gets the catalogue's bytes unchanged.
    std::ifstream file(TORVANE_CONFIGURED_CATALOGUE, std::ios::binary);
    ASSERT_TRUE(file) << TORVANE_CONFIGURED_CATALOGUE;
    std::ostringstream content;
    content << file.rdbuf();
    std::map<std::string, std::string> catalogue;
    // If two entries share a name, the later one overwrites the earlier one in the map.
    for (auto& entry : ParseProtectedTextCatalogue(content.str()))
        catalogue[entry.Name] = entry.Text;

    const std::pair<std::string, std::string_view> generated[] = {
        {"kConfigReadFailed", protected_text::kConfigReadFailed},
        {"kConfigRecordPassword1", protected_text::kConfigRecordPassword1},
        {"kConfigRecordPassword2", protected_text::kConfigRecordPassword2}};
    for (const auto& [name, stored] : generated) {
        ASSERT_TRUE(catalogue.contains(name)) << name;
        EXPECT_EQ(DecodeProtectedText(stored), catalogue[name]) << name;
        // The stored form must not contain the plain text verbatim. An entry with empty text would
        // fail here, because finding an empty string returns position 0.
        EXPECT_EQ(std::string(stored).find(catalogue[name]), std::string::npos) << name;
    }
    EXPECT_EQ(catalogue["kConfigRecordPassword1"].size(), 73u);
}

// The secrets an operator sets at build time reach the protected texts the launcher reads.
TEST(ProtectedTextTest, BuildSettingsFillTheirTexts) {
    namespace pt = protected_text;
    EXPECT_EQ(DecodeProtectedText(pt::kSecurityFilePassword),
              TORVANE_SETTING_SECURITY_FILE_PASSWORD);
    EXPECT_EQ(DecodeProtectedText(pt::kBuiltInResourceDir), TORVANE_SETTING_BUILTIN_RESOURCE_DIR);
    const struct {
        std::string_view group, name, host;
        std::string setting;
    } servers[] = {{pt::kBuiltInServer1Group, pt::kBuiltInServer1Name, pt::kBuiltInServer1Host,
                    TORVANE_SETTING_BUILTIN_SERVER_1},
                   {pt::kBuiltInServer2Group, pt::kBuiltInServer2Name, pt::kBuiltInServer2Host,
                    TORVANE_SETTING_BUILTIN_SERVER_2},
                   {pt::kBuiltInServer3Group, pt::kBuiltInServer3Name, pt::kBuiltInServer3Host,
                    TORVANE_SETTING_BUILTIN_SERVER_3}};
    for (const auto& server : servers) {
        // Each setting is the three decoded texts joined with "|": group "A", name "B" and host
        // "h:1" must give "A|B|h:1".
        EXPECT_EQ(DecodeProtectedText(server.group) + "|" + DecodeProtectedText(server.name) + "|" +
                      DecodeProtectedText(server.host),
                  server.setting);
    }
}

}  // namespace
}  // namespace torvane
