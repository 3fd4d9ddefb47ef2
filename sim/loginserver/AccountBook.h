// Internal to the login server simulator: the accounts it knows, kept in memory and, when a
// file is given, saved there after every change. Not thread-safe: one server loop owns it.
#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "launcher/account/UserEntry.h"

namespace torvane::sim {

// Result codes the simulator puts into Recog of a failure reply.
namespace result {
// Registration (kIdentRegisterFailed).
inline constexpr std::int32_t kAccountTaken = 0;
inline constexpr std::int32_t kInvalidEntry = -2;
// Password change (kIdentChangePasswordFailed).
inline constexpr std::int32_t kChangeNoSuchAccount = 0;
inline constexpr std::int32_t kWrongPassword = -1;
inline constexpr std::int32_t kInvalidChange = -2;
// Password recovery (kIdentRecoverPasswordFailed).
inline constexpr std::int32_t kRecoverNoSuchAccount = 0;
inline constexpr std::int32_t kWrongAnswers = -1;
inline constexpr std::int32_t kWrongBirthDay = -2;
inline constexpr std::int32_t kInvalidRecover = -3;
// Any operation.
inline constexpr std::int32_t kNotStored = -8;  // the accounts file could not be written
inline constexpr std::int32_t kRefused = -9;    // the server refuses every request
}  // namespace result

// A failure code, or std::nullopt for success.
using TFailure = std::optional<std::int32_t>;

struct TRecoverRequest {
    std::string account, quiz1, answer1, quiz2, answer2, birthDay, newPassword;
};

class TAccountBook {
public:
    // Without a file the accounts live in memory only.
    // Throws std::runtime_error naming the file when it exists but cannot be read as records.
    explicit TAccountBook(std::optional<std::filesystem::path> file = std::nullopt);

    TFailure Register(const TUserEntry& entry);
    TFailure ChangePassword(std::string_view account, std::string_view oldPassword,
                            std::string_view newPassword);
    // Returns the account's password (the new one when the request carries one).
    std::variant<std::string, std::int32_t> Recover(const TRecoverRequest& request);

    const TUserEntry* Find(std::string_view account) const;

private:
    bool Save() const;

    std::optional<std::filesystem::path> file_;
    std::map<std::string, TUserEntry> entries_;  // by account folded to lower case
};

}  // namespace torvane::sim
