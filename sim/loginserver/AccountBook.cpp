/*
 * Keeps login accounts in a map keyed by the account name folded to lower case, loaded from and
 * saved to a file of TUserEntry records laid end to end. Register, ChangePassword and Recover
 * check their input, change the map, then call Save. When Save fails they undo the change in
 * memory and report kNotStored, so the map and the file stay alike. Without a file, Save writes
 * nothing and reports success.
 */
#include "sim/loginserver/AccountBook.h"

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "platform/process/AtomicFile.h"

namespace torvane::sim {
namespace {

// Registration folds A-Z to lower case, so accounts are looked up the same way.
std::string FoldCase(std::string_view account) {
    // Only ASCII A-Z change; bytes from 0x80 up pass through as they are, so "Bob" and "BOB" both
    // become "bob".
    std::string folded(account);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

// Non-empty, fits capacity bytes and holds no control characters (TAB separates fields).
bool IsUsableText(std::string_view text, std::size_t capacity) {
    // Callers pass the field capacity (32). Bytes from 0x80 up are allowed, so non-ASCII text
    // passes.
    if (text.empty() || text.size() > capacity) return false;
    for (unsigned char c : text)
        if (c < 0x20 || c == 0x7F) return false;
    return true;
}

template <std::size_t Q, std::size_t A>
bool PairMatches(const TWireShortString<Q>& quiz, const TWireShortString<A>& answer,
                 std::string_view sentQuiz, std::string_view sentAnswer) {
    // A question pair never filled in on the account cannot match, even when the request sends
    // both parts empty.
    if (quiz.Text().empty() && answer.Text().empty()) return false;  // never a free pass
    // The sent text is cut to the field's capacity before comparing, so a longer question or
    // answer matches when its first Q or A bytes equal the stored one.
    return quiz.Text() == sentQuiz.substr(0, Q) && answer.Text() == sentAnswer.substr(0, A);
}

std::string ReadWholeFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw std::runtime_error(file.string() + ": cannot be opened");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TAccountBook::TAccountBook(std::optional<std::filesystem::path> file) : file_(std::move(file)) {
    // A missing file gives an empty book; the first successful Save creates it.
    if (!file_ || !std::filesystem::exists(*file_)) return;
    const std::string bytes = ReadWholeFile(*file_);
    // For example, three records plus one stray byte is not a multiple of the record size, so
    // loading stops here.
    if (bytes.size() % sizeof(TUserEntry) != 0)
        throw std::runtime_error(file_->string() + ": not a whole number of account records");
    for (std::size_t offset = 0; offset < bytes.size(); offset += sizeof(TUserEntry)) {
        TUserEntry entry;
        // The record is taken byte for byte, in the same layout Save writes.
        std::memcpy(&entry, bytes.data() + offset, sizeof entry);
        const std::string key = FoldCase(entry.sAccount.Text());
        // An empty account, or two records that fold to the same name, makes the whole file
        // unusable rather than one record being dropped.
        if (key.empty() || !entries_.emplace(key, entry).second)
            throw std::runtime_error(file_->string() + ": record " +
                                     std::to_string(offset / sizeof entry) +
                                     " has an empty or repeated account");
    }
}

const TUserEntry* TAccountBook::Find(std::string_view account) const {
    const auto found = entries_.find(FoldCase(account));
    return found == entries_.end() ? nullptr : &found->second;
}

TFailure TAccountBook::Register(const TUserEntry& entry) {
    if (!IsUsableText(entry.sAccount.Text(), 32) || !IsUsableText(entry.sPassword.Text(), 32))
        return result::kInvalidEntry;
    const std::string key = FoldCase(entry.sAccount.Text());
    // emplace leaves an existing entry untouched, so a name already taken in any letter case is
    // refused.
    if (!entries_.emplace(key, entry).second) return result::kAccountTaken;
    if (Save()) return std::nullopt;
    // Removing the new entry again keeps memory matching the file.
    entries_.erase(key);
    return result::kNotStored;
}

TFailure TAccountBook::ChangePassword(std::string_view account, std::string_view oldPassword,
                                      std::string_view newPassword) {
    // The new password is checked first, so an unusable one reports kInvalidChange even for an
    // unknown account.
    if (!IsUsableText(newPassword, 32)) return result::kInvalidChange;
    const auto found = entries_.find(FoldCase(account));
    if (found == entries_.end()) return result::kChangeNoSuchAccount;
    TUserEntry& entry = found->second;
    // The password comparison is exact and case-sensitive, unlike the account lookup.
    if (entry.sPassword.Text() != oldPassword) return result::kWrongPassword;
    // This copy restores the entry if the file cannot be written.
    const TUserEntry before = entry;
    entry.sPassword.Assign(newPassword);
    if (Save()) return std::nullopt;
    entry = before;
    return result::kNotStored;
}

std::variant<std::string, std::int32_t> TAccountBook::Recover(const TRecoverRequest& request) {
    // An empty new password means only read back the current one; a non-empty one must be usable
    // text.
    if (!request.newPassword.empty() && !IsUsableText(request.newPassword, 32))
        return result::kInvalidRecover;
    const auto found = entries_.find(FoldCase(request.account));
    if (found == entries_.end()) return result::kRecoverNoSuchAccount;
    TUserEntry& entry = found->second;
    if (entry.sBirthDay.Text() != request.birthDay) return result::kWrongBirthDay;
    // Either question pair suffices; both must fail for kWrongAnswers.
    if (!PairMatches(entry.sQuiz, entry.sAnswer, request.quiz1, request.answer1) &&
        !PairMatches(entry.sQuiz2, entry.sAnswer2, request.quiz2, request.answer2))
        return result::kWrongAnswers;
    if (request.newPassword.empty()) return std::string(entry.sPassword.Text());
    const TUserEntry before = entry;
    entry.sPassword.Assign(request.newPassword);
    if (Save()) return request.newPassword;
    entry = before;
    return result::kNotStored;
}

// Writes every record to a side file readable by its owner only, then puts it in place.
bool TAccountBook::Save() const {
    if (!file_) return true;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(entries_.size() * sizeof(TUserEntry));
    // Records are written in map order, sorted by folded account, not in the order they were
    // registered.
    for (const auto& [key, entry] : entries_) {
        const auto* raw = reinterpret_cast<const std::uint8_t*>(&entry);
        bytes.insert(bytes.end(), raw, raw + sizeof entry);
    }
    try {
        platform::WriteFileAtomically(*file_, bytes, 0600);
        return true;
    } catch (const std::system_error&) {
        return false;
    }
}

}  // namespace torvane::sim
