// Public: the configuration record appended (enciphered) to the end of a launcher
// executable, and the functions that read it. Reading is safe from any thread; every
// caller reads the record afresh from the file.
#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>

#include "platform/CodePage.h"

namespace torvane {

// A length-prefixed ANSI string as it sits in a record: one length byte, then room for
// Capacity characters in the system code page, of which the first Length are used and
// the rest is ignored.
template <std::size_t Capacity>
struct TShortString {
    std::uint8_t Length;
    char Chars[Capacity];

    // The used characters. A length byte above the capacity is clamped; the record
    // reader refuses such records, so this matters only for records built in memory.
    std::string_view Ansi() const { return {Chars, std::min<std::size_t>(Length, Capacity)}; }
    // Throws platform::ConversionError for bytes invalid in the ANSI code page.
    std::string Utf8() const { return platform::AnsiToUtf8(Ansi()); }
};

// The 2548-byte configuration record, naturally aligned, little-endian.
struct TLauncherConfig {
    TShortString<100> Title;            // launcher title
    TShortString<255> ListUrl;          // server information document; see UsesBuiltInServerList
    TShortString<255> ListUrlBackup;    // its backup address
    std::uint8_t ShieldEnabled;         // nonzero: release and start the forwarding library
    TShortString<255> ShieldUrl;        // forwarding configuration text
    TShortString<255> ShieldUrlBackup;  // its backup address
    std::uint8_t Padding[2];
    std::uint32_t SkinSize;          // byte length of the skin data
    std::uint32_t SkinOffset;        // file offset of the skin data
    TShortString<50> ClientFile;     // game client file name in the game directory
    TShortString<50> ResDir;         // resource folder, relative to the game directory
    std::uint8_t ClientOpt;          // option byte handed to the game client
    TShortString<20> ClientCfgName;  // client configuration file name in "Config/"
    std::uint8_t Def3D;              // default of 3D acceleration (Boolean)
    std::uint8_t DefWindow;          // default of the windowed-mode setting (Boolean)
    std::uint8_t DefVSync;           // default of vertical synchronisation (Boolean)
    std::uint8_t DefResolution;      // default resolution index
    std::uint8_t ClientLimit;        // most game clients running at once
    TShortString<255> HomePage;
    TShortString<255> PayPage;
    TShortString<255> ContactPage;
    TShortString<255> NewsPage;
    // The reserved area. It starts with the record's check value (LauncherConfigBlock.h);
    // after it Torvane keeps one optional setting of its own, ClientRunner: the program that
    // runs a client this system cannot start itself (a Windows client on Linux: "wine").
    // Records written without it hold zero there, an empty runner.
    std::uint8_t CheckValue[36];
    TShortString<63> ClientRunner;
    std::uint8_t Reserved[159];

    // An empty ListUrl or exactly "local" selects the built-in server list.
    bool UsesBuiltInServerList() const {
        return ListUrl.Ansi().empty() || ListUrl.Ansi() == "local";
    }
};

static_assert(std::endian::native == std::endian::little, "the record is read in place");
static_assert(std::is_trivially_copyable_v<TLauncherConfig> &&
              std::is_standard_layout_v<TLauncherConfig>);
static_assert(sizeof(TLauncherConfig) == 2548);
static_assert(offsetof(TLauncherConfig, Title) == 0);
static_assert(offsetof(TLauncherConfig, ListUrl) == 101);
static_assert(offsetof(TLauncherConfig, ListUrlBackup) == 357);
static_assert(offsetof(TLauncherConfig, ShieldEnabled) == 613);
static_assert(offsetof(TLauncherConfig, ShieldUrl) == 614);
static_assert(offsetof(TLauncherConfig, ShieldUrlBackup) == 870);
static_assert(offsetof(TLauncherConfig, Padding) == 1126);
static_assert(offsetof(TLauncherConfig, SkinSize) == 1128);
static_assert(offsetof(TLauncherConfig, SkinOffset) == 1132);
static_assert(offsetof(TLauncherConfig, ClientFile) == 1136);
static_assert(offsetof(TLauncherConfig, ResDir) == 1187);
static_assert(offsetof(TLauncherConfig, ClientOpt) == 1238);
static_assert(offsetof(TLauncherConfig, ClientCfgName) == 1239);
static_assert(offsetof(TLauncherConfig, Def3D) == 1260);
static_assert(offsetof(TLauncherConfig, DefWindow) == 1261);
static_assert(offsetof(TLauncherConfig, DefVSync) == 1262);
static_assert(offsetof(TLauncherConfig, DefResolution) == 1263);
static_assert(offsetof(TLauncherConfig, ClientLimit) == 1264);
static_assert(offsetof(TLauncherConfig, HomePage) == 1265);
static_assert(offsetof(TLauncherConfig, PayPage) == 1521);
static_assert(offsetof(TLauncherConfig, ContactPage) == 1777);
static_assert(offsetof(TLauncherConfig, NewsPage) == 2033);
static_assert(offsetof(TLauncherConfig, CheckValue) == 2289);
static_assert(offsetof(TLauncherConfig, ClientRunner) == 2325);
static_assert(offsetof(TLauncherConfig, Reserved) == 2389);

// Raised when the configuration block cannot be opened, read or deciphered into a
// record that passes its check.
class TLauncherConfigError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the record from the end of the running executable. Throws TLauncherConfigError.
TLauncherConfig ReadLauncherConfig();

// Reads the record from the end of the file at `path`. Throws TLauncherConfigError.
TLauncherConfig ReadLauncherConfigFrom(const std::filesystem::path& path);

// ReadLauncherConfig, or on failure: logs one line (a protected prefix and the reason)
// at level llMessage, starting the logger when none runs and stopping it so the line
// reaches the file, and ends the process with EXIT_FAILURE.
// REQUIRES: called on the thread that started the logger (the main thread).
TLauncherConfig ReadLauncherConfigOrTerminate();

}  // namespace torvane
