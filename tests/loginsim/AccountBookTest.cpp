/*
 * Tests the file behind TAccountBook. Accounts and password changes survive reopening, the file is
 * left readable and writable by its owner only, and account names compare without regard to case.
 * A file of malformed records is refused with a runtime_error naming the file and the fault, and a
 * store that cannot be written changes nothing.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>

#include "sim/loginserver/AccountBook.h"
#include "tests/loginsim/LoginTestClient.h"

namespace torvane::sim {
namespace {

class AccountFile : public testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "loginsim-XXXXXX");
        // mkdtemp replaces the XXXXXX in place with a unique suffix and creates the folder.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        folder_ = pattern;
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }

    std::filesystem::path File() const { return folder_ / "accounts.dat"; }

    std::filesystem::path folder_;
};

TEST_F(AccountFile, KeepsAccountsAcrossRestarts) {
    {
        TAccountBook book(File());
        EXPECT_EQ(book.Register(MakeUserEntry("Alice", "secret")), std::nullopt);
        EXPECT_EQ(book.ChangePassword("alice", "secret", "changed"), std::nullopt);
    }
    EXPECT_EQ(std::filesystem::status(File()).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    TAccountBook book(File());
    // Found despite the different case, and the reopened book holds the changed password.
    ASSERT_NE(book.Find("ALICE"), nullptr);
    EXPECT_EQ(book.Find("alice")->sPassword.Text(), "changed");
    EXPECT_EQ(book.Register(MakeUserEntry("alice", "again")), result::kAccountTaken);
}

TEST_F(AccountFile, RefusesAFileOfBrokenRecords) {
    const TUserEntry entry = MakeUserEntry("alice", "secret");
    // Records are built from raw entry bytes, so one record is sizeof(TUserEntry) bytes.
    const std::string record(reinterpret_cast<const char*>(&entry), sizeof entry);
    // One byte short is not a whole record; with two identical records the fault is at record 1,
    // counted from zero; a record of zero bytes is reported at record 0.
    const struct {
        std::string name, content, error;
    } cases[] = {
        {"cut short", record.substr(1), "not a whole number of account records"},
        {"repeated account", record + record, "record 1 has an empty or repeated account"},
        {"empty account", std::string(sizeof entry, '\0'), "record 0 has an empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case overwrites the file before the book is opened again.
        std::ofstream(File(), std::ios::binary) << c.content;
        try {
            TAccountBook book(File());
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& error) {
            EXPECT_NE(std::string(error.what()).find(c.error), std::string::npos) << error.what();
            EXPECT_NE(std::string(error.what()).find(File().string()), std::string::npos);
        }
    }
}

TEST_F(AccountFile, LeavesNothingChangedWhenTheFileCannotBeWritten) {
    // The folder does not exist, so saving fails, and the refused account is not kept in memory
    // either.
    TAccountBook book(folder_ / "missing-folder" / "accounts.dat");
    EXPECT_EQ(book.Register(MakeUserEntry("alice", "secret")), result::kNotStored);
    EXPECT_EQ(book.Find("alice"), nullptr);
}

}  // namespace
}  // namespace torvane::sim
