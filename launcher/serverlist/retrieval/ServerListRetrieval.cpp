/*
 * Runs the start-up check, which optionally fetches the shield text and then either installs the
 * built-in list or downloads the remote list, main address first, then backup. A successful remote
 * list sets the derived addresses, starts the refresh timer and loads the PAK password list, and
 * two item files are fetched afterwards. Every download goes through GetText, which spins a nested
 * event loop, so timer ticks can arrive mid-download; busy_ makes RefreshServerList skip them.
 * LoadServerInfo serves both the check and the refresh: it validates on a scratch copy, then
 * replaces FServerInfo, resets the timer interval and rewrites the security file.
 */
#include "launcher/serverlist/retrieval/ServerListRetrieval.h"

#include <QEventLoop>
#include <algorithm>
#include <climits>
#include <fstream>

#include "common/GameFolderNames.h"
#include "launcher/account/connection/AnsiText.h"
#include "launcher/core/LauncherConfig.h"
#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/serverlist/retrieval/HttpGet.h"
#include "launcher/serverlist/retrieval/OffGuiThread.h"
#include "launcher/serverlist/retrieval/ServerListAddresses.h"
#include "launcher/serverlist/retrieval/ServerListHost.h"
#include "launcher/update/UpdateSection.h"
#include "platform/Paths.h"
#include "platform/process/AtomicFile.h"

namespace torvane {
namespace {

namespace pt = protected_text;

template <std::size_t Capacity>
std::string Utf8Of(const TShortString<Capacity>& field) {
    return FromAnsiReplacing(field.Ansi());
}

// Capturing by reference holds because RunOffGuiThread joins its worker before returning; when the
// application quits, cancel turns true and HttpGet throws.
std::string GetText(const std::string& url, THttpClientKind kind) {
    return RunOffGuiThread(
        [&](const std::atomic<bool>& cancel) { return HttpGet(url, kind, &cancel); });
}

// Breaks on CR, LF or CRLF, with CRLF counting once: "a\r\nb" gives {"a","b"}, "a\n\rb" gives
// {"a","","b"}, "a\n" gives {"a"}, and "" gives no lines.
std::vector<std::string> SplitLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find_first_of("\r\n");
        lines.emplace_back(text.substr(0, end));
        if (end == std::string_view::npos) break;
        const std::size_t next = text.compare(end, 2, "\r\n") == 0 ? end + 2 : end + 1;
        text.remove_prefix(next);
    }
    return lines;
}

// Waits on the GUI thread's event loop, so the window stays responsive meanwhile.
void Pause(int milliseconds) {
    // Other events, refresh ticks included, run during the wait.
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

// Holds a flag raised for its lifetime.
class TBusy {
public:
    explicit TBusy(bool& flag) : flag_(flag) { flag_ = true; }
    ~TBusy() { flag_ = false; }
    TBusy(const TBusy&) = delete;
    TBusy& operator=(const TBusy&) = delete;

private:
    bool& flag_;
};

// Byte flags of the record become true when nonzero.
TRecordDefaults RecordDefaults(const TLauncherConfig& c) {
    TRecordDefaults d;
    d.ClientFileName = Utf8Of(c.ClientFile);
    d.ResourceDir = Utf8Of(c.ResDir);
    d.ClientOption = c.ClientOpt;
    d.Accel3D = c.Def3D != 0;
    d.WindowFlag = c.DefWindow != 0;
    d.VSync = c.DefVSync != 0;
    d.MaxClients = c.ClientLimit;
    d.HomePageUrl = Utf8Of(c.HomePage);
    d.PayPageUrl = Utf8Of(c.PayPage);
    d.ContactPageUrl = Utf8Of(c.ContactPage);
    d.NewsPageUrl = Utf8Of(c.NewsPage);
    d.ResolutionIndex = c.DefResolution;
    return d;
}

}  // namespace

TServerListRetrieval::TServerListRetrieval(TServerInfo& serverInfo, IServerListHost& host,
                                           TOptions options)
    : FServerInfo(serverInfo),
      host_(host),
      options_(std::move(options)),
      ownTimer_(options_.serverListTimer ? nullptr : std::make_unique<QTimer>()),
      FServerListTimer(options_.serverListTimer ? *options_.serverListTimer : *ownTimer_) {
    if (!options_.readConfig) options_.readConfig = ReadLauncherConfig;
    if (options_.dataDir.empty()) options_.dataDir = platform::ExecutableDir() / "data";
    // Only an owned timer is configured and connected here: 60000 ms until a loaded document sets
    // its own interval.
    if (ownTimer_) {
        FServerListTimer.setInterval(60000);
        QObject::connect(&FServerListTimer, &QTimer::timeout, [this] { RefreshServerList(); });
    }
}

TServerListRetrieval::~TServerListRetrieval() {
    std::error_code ignored;
    // Removal errors are ignored.
    if (!securityFile_.empty()) std::filesystem::remove(securityFile_, ignored);
}

bool TServerListRetrieval::CheckServerInfo() {
    // The window keeps handling events while the check downloads; a refresh meanwhile waits.
    const TBusy busy(busy_);
    return RunCheck();
}

bool TServerListRetrieval::RunCheck() {
    const TLauncherConfig config = options_.readConfig();
    // The backup shield address is tried only after the main one fails. StartShield runs only
    // after a successful fetch. With an empty ShieldUrl nothing is fetched, but ProbeShield has
    // still run.
    if (config.ShieldEnabled) {
        host_.ProbeShield();
        if (const std::string url = Utf8Of(config.ShieldUrl); !url.empty()) {
            bool fetched = FetchShieldInfo(DecodeProtectedText(pt::kShieldMainLabel), url);
            if (!fetched) {
                host_.Print(mtNormal, "获取主服务器盾信息失败,正在尝试获取备用列表");
                fetched = FetchShieldInfo(DecodeProtectedText(pt::kShieldBackupLabel),
                                          Utf8Of(config.ShieldUrlBackup));
                if (!fetched) host_.Print(mtNormal, "无法获取服务器盾信息...");
            }
            if (fetched) host_.StartShield();
        }
    }
    // The built-in path returns true without a count check or item files, and never starts the
    // refresh timer.
    if (config.UsesBuiltInServerList()) {
        UseBuiltInList();
        return true;
    }
    // The defaults are set before the fetch, so ApplyServerInfo inside LoadServerInfo runs after
    // them.
    host_.SetRecordDefaults(RecordDefaults(config));
    FetchRemoteList(config);
    // The count is checked even when both fetches failed.
    const bool available = CheckServerCount();
    const std::string listUrl = Utf8Of(config.ListUrl);
    // Item files are always requested relative to the main list address, whichever list loaded and
    // whether or not any did.
    FetchItemFile(listUrl, "ItemDescList.txt");
    FetchItemFile(listUrl, "lsDefaultItemFilter.txt");
    return available;
}

bool TServerListRetrieval::FetchRemoteList(const TLauncherConfig& config) {
    const std::string listUrl = Utf8Of(config.ListUrl);
    if (FetchServerList(DecodeProtectedText(pt::kServerListMainLabel), listUrl)) {
        TakeListAddresses(listUrl, config);
        return true;
    }
    host_.Print(mtNormal, "获取主服务器列表信息失败,正在尝试获取备用列表");
    const std::string backupUrl = Utf8Of(config.ListUrlBackup);
    if (FetchServerList(DecodeProtectedText(pt::kServerListBackupLabel), backupUrl)) {
        TakeListAddresses(backupUrl, config);
        return true;
    }
    host_.Print(mtNormal, "无法获取服务器列表...");
    return false;
}

void TServerListRetrieval::TakeListAddresses(const std::string& listUrl,
                                             const TLauncherConfig& config) {
    TListAddresses addresses{listUrl, ClientConfigUrlOf(listUrl, Utf8Of(config.ClientCfgName)),
                             PakListUrlOf(listUrl)};
    host_.SetListAddresses(addresses);
    // The timer starts only here, after a remote list loaded. LoadPakList then blocks in nested
    // loops for up to its retries.
    FServerListTimer.start();
    LoadPakList(addresses.PakListUrl);
}

bool TServerListRetrieval::FetchShieldInfo(std::string_view label, const std::string& url) {
    // An empty address fails without a log line, which lets the check fall through to the backup.
    if (url.empty()) return false;
    try {
        host_.SetShieldInfo(FromAnsiReplacing(GetText(url, hcBrowser)));
        return true;
    } catch (const std::exception& e) {
        LogFetchFailure(label, e.what());
        return false;
    }
}

// On failure FServerInfo is as it was and a log line is written; the resource folder is made only
// after a successful load. Only std::exception is caught.
bool TServerListRetrieval::FetchServerList(std::string_view label, const std::string& url) {
    if (url.empty()) return false;
    try {
        LoadServerInfo(GetText(url, hcBrowser));
    } catch (const std::exception& e) {
        LogFetchFailure(label, e.what());
        return false;
    }
    MakeResourceFolder();
    return true;
}

// The list is in use once loaded: a resource folder that cannot be made is reported, but
// neither fails the fetch nor keeps the refresh timer from starting.
void TServerListRetrieval::MakeResourceFolder() {
    // The folder starts as the raw setting, so the message still names something when
    // ResourceFolder throws.
    std::string folder = host_.ResourceDir(), problem;
    try {
        const std::filesystem::path path = ResourceFolder(host_.GameDir(), host_.ResourceDir());
        folder = path.string();
        std::error_code error;
        std::filesystem::create_directories(path, error);
        if (!error) return;
        problem = error.message();
    } catch (const EUnsafePath& unsafe) {  // a resource folder outside the game folder
        problem = unsafe.what();
    }
    TLogger::AddLog("cannot create the resource folder " + folder + ": " + problem, llError);
    host_.Print(mtError, "无法创建资源目录：" + folder);
}

void TServerListRetrieval::LoadServerInfo(std::string_view body) {
    const std::string document = FromAnsiReplacing(body);
    // The windows point at the live servers: a faulty document is found out on a scratch
    // copy (a few kilobytes read twice) before the live information is cleared.
    {
        // If the reader or the update section throws here, FServerInfo has not been touched yet.
        TServerInfo scratch;
        int ignored = 0;
        scratch.LoadFromStringNEW(document, ignored);
        LoadUpdateSection(scratch, document);
    }
    FServerInfo.Clear();
    // The reader is handed this value and may overwrite it with the document's interval; the
    // scratch pass discards its own.
    int timer = kDefaultRefreshSeconds;
    FServerInfo.LoadFromStringNEW(document, timer);
    // A malformed update section fails the document like any other error in it.
    LoadUpdateSection(FServerInfo, document);
    // An interval of zero or less would refresh without pause; such a document gets the
    // default interval instead.
    if (timer <= 0) timer = kDefaultRefreshSeconds;
    // Seconds become milliseconds, clamped so the product fits an int: 300 gives 300000, and
    // anything above 2147483 gives 2147483000.
    FServerListTimer.setInterval(std::min(timer, INT_MAX / 1000) * 1000);
    host_.ApplyServerInfo();
    host_.ReadClientSettings();
    // The path is chosen once per object and reused, so every load overwrites the same file, which
    // the destructor removes.
    if (securityFile_.empty()) {
        securityFile_ = platform::UniqueTempFileName("tmp");
        std::filesystem::remove(securityFile_);
        securityFile_ += ".dat";
    }
    host_.SetSecurityFilePath(securityFile_);
    FServerInfo.SecurityFiles.SaveToFile(securityFile_);
}

// Three attempts with 500 ms pauses between them and none after the last. A failing
// LoadPakPasswordList also triggers a retry, and failure after every attempt is silent.
void TServerListRetrieval::LoadPakList(const std::string& url) {
    for (int attempt = 1; attempt <= kPakListAttempts; ++attempt) {
        try {
            const std::vector<std::string> lines =
                SplitLines(FromAnsiReplacing(GetText(url, hcPlain)));
            host_.LoadPakPasswordList(lines, WithFolderDelimiter(host_.ResourceDir()));
            return;
        } catch (const std::exception&) {
            if (attempt < kPakListAttempts) Pause(kPakListRetryDelayMs);
        }
    }
}

void TServerListRetrieval::FetchItemFile(const std::string& listUrl, const std::string& fileName) {
    std::string body;
    try {
        body = GetText(ItemFileFolderOf(listUrl) + fileName, hcPlain);
    } catch (const std::exception&) {
        return;  // Item files are optional: the game client keeps its own copy.
    }
    try {
        // The installation's own spelling of the folder ("Data") is the one written to.
        const std::filesystem::path target =
            GameFilePath(options_.dataDir.parent_path(),
                         options_.dataDir.filename().string() + "/" + fileName)
                .value();
        std::filesystem::create_directories(target.parent_path());
        platform::WriteFileAtomically(target, body);
    } catch (const std::exception& error) {
        TLogger::AddLog("item file " + fileName + " not written: " + error.what(), llError);
    }
}

bool TServerListRetrieval::CheckServerCount() {
    if (FServerInfo.ServerList.Count() == 0) {
        host_.Print(mtError, DecodeProtectedText(pt::kNoServerAvailable));
        return false;
    }
    host_.Print(mtNormal, DecodeProtectedText(pt::kServersAvailable));
    return true;
}

// An empty list address (built-in list, or no remote list loaded) stops the timer at its first
// tick.
void TServerListRetrieval::RefreshServerList() {
    const std::string url = host_.ServerListUrl();
    if (url.empty()) {
        FServerListTimer.stop();
        return;
    }
    // A slow site may still be answering the check or the previous refresh.
    if (busy_ || (options_.atCheckVer && options_.atCheckVer())) return;
    // Held during the fetch so that a tick arriving in its nested loop returns at the busy_ test
    // above.
    const TBusy busy(busy_);
    FetchServerList(DecodeProtectedText(pt::kServerListRefreshLabel), url);
}

// The three fixed entries are appended to whatever the list holds, each with port 7000 and image
// index 1.
void TServerListRetrieval::UseBuiltInList() {
    host_.SetResourceDir(DecodeProtectedText(pt::kBuiltInResourceDir));
    const std::string_view servers[3][3] = {
        {pt::kBuiltInServer1Group, pt::kBuiltInServer1Name, pt::kBuiltInServer1Host},
        {pt::kBuiltInServer2Group, pt::kBuiltInServer2Name, pt::kBuiltInServer2Host},
        {pt::kBuiltInServer3Group, pt::kBuiltInServer3Name, pt::kBuiltInServer3Host}};
    for (const auto& server : servers) {
        TServerItem& item = FServerInfo.ServerList.Add();
        item.GroupName = DecodeProtectedText(server[0]);
        item.DisplayName = DecodeProtectedText(server[1]);
        item.Host = DecodeProtectedText(server[2]);
        item.Port = 7000;
        item.SetImageIndex(1);
    }
    host_.ReadClientSettings();
    host_.ApplyServerInfo();
}

// Fills up to two "%s" in the decoded pattern with the label and then the reason; a pattern with
// only one drops the reason.
void TServerListRetrieval::LogFetchFailure(std::string_view label, const std::string& reason) {
    std::string line = DecodeProtectedText(pt::kFetchFailedPattern);
    for (std::string_view part : {label, std::string_view(reason)}) {
        const std::size_t at = line.find("%s");
        if (at == std::string::npos) break;
        line.replace(at, 2, part);
    }
    TLogger::AddLog(line, llMessage);
}

}  // namespace torvane
