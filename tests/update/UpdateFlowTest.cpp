// The update flow against a loopback site, with a host that records what the controller and
// the window are asked to do.
#include <fstream>

#include "launcher/core/ProtectedTexts.h"
#include "launcher/core/uEDCode.h"
#include "launcher/update/UpdateFlow.h"
#include "launcher/update/UpdateSites.h"
#include "tests/update/ToolFixture.h"
#include "tools/pack/EmbeddedFileList.h"
#include "tools/pack/LauncherPacker.h"

namespace torvane {
namespace {

using test::ReadFile;
using test::WriteFile;

// Every host call is appended as text to calls, except SetCurrentBars, whose maximum and position
// go to current. CheckServerInfo returns serverInfoLoads, so a test can make loading the server
// information fail.
class RecordingHost : public IUpdateFlowHost {
public:
    bool CheckServerInfo() override {
        calls.push_back("check server info");
        return serverInfoLoads;
    }
    void Print(TMessageType type, const std::string& message) override {
        calls.push_back((type == mtError ? "error " : "print ") + message);
    }
    void ResetOverallBars(std::int64_t maximum) override {
        calls.push_back("overall 0.." + std::to_string(maximum));
    }
    void StepOverallBars() override { calls.push_back("overall step"); }
    void SetCurrentBars(std::int64_t maximum, std::int64_t position) override {
        current.emplace_back(maximum, position);
    }
    void FillCurrentBars() override { calls.push_back("current full"); }
    void Terminate() override { calls.push_back("terminate"); }
    void CreateDesktopShortcut(const std::filesystem::path&) override {
        calls.push_back("shortcut");
    }
    void StartSpeedMonitor() override { calls.push_back("speed monitor"); }
    void CheckVerEnded() override { calls.push_back("ended"); }

    // The calls that are not status lines of single files.
    std::vector<std::string> FlowCalls() const {
        std::vector<std::string> flow;
        for (const std::string& call : calls)
            if (call.find("：") == std::string::npos) flow.push_back(call);
        return flow;
    }

    bool serverInfoLoads = true;
    std::vector<std::string> calls;
    std::vector<std::pair<std::int64_t, std::int64_t>> current;
};

// state points at info and register_ by address, so the flows read and write these members.
// RunScript only records the script it is handed, so no self-update ever runs. The launcher file
// lives in its own folder, apart from game and tmp.
class UpdateFlowTest : public test::ToolFixture {
protected:
    void SetUp() override {
        ToolFixture::SetUp();
        UpdateSites().BaiduAlbum = site.Base();
        WriteFile(launcherPath, "the running launcher");
        state.ServerInfo = &info;
        state.FileDownManager = &register_;
        state.GameDir = Home();
        state.ResourceDir = "Data";
        state.LauncherPath = launcherPath;
        state.RunScript = [this](const TSelfUpdateScript& script) { scripts.push_back(script); };
    }
    TUpdateItem& Add(const std::string& name, TutDownType type, TupDownKind kind,
                     const std::string& path) {
        return AddItem(info, name, path, "Files", type, kind);
    }
    static std::string Text(std::string_view protectedText) {
        // The flow prints decoded texts, so the constants are decoded before comparing.
        return DecodeProtectedText(protectedText);
    }

    test::TempFolder launcherFolder{"update launcher"};
    std::filesystem::path launcherPath = launcherFolder / "launcher";
    TServerInfo info;
    TFileDownManager register_;
    TUpdateFlowState state;
    RecordingHost host;
    std::vector<TSelfUpdateScript> scripts;
};

// When the server information fails to load, the check ends at once: no shortcut, no bars and no
// downloads.
TEST_F(UpdateFlowTest, FailedServerInformationEndsTheCheck) {
    host.serverInfoLoads = false;
    TUpdateFlow(host, state).CheckVerTimer();
    EXPECT_EQ(host.calls, (std::vector<std::string>{"check server info", "ended"}));
}

// Start runs the flow on its own thread and Wait blocks until it ends. Three system items (s1, the
// missing s2 and the album s3) each fill the current bar and step the overall one, failed or not;
// then one background item does the same. The on-demand item is not downloaded but registered in
// register_.
TEST_F(UpdateFlowTest, SystemThenBackgroundFilesOnTheFlowThread) {
    site.Put("/s1", "system one");
    site.Put("/bg", "background");
    site.Put("/album", "picSign: 'P'");
    // The detail text here has no braces or list, only the two keys, and the tool still finds the
    // picture.
    site.Put("/picture/detail/P",
             R"("picture_name":"p1","img_src_ac":")" + site.Url("/p1.bmp") + "\"");
    site.Put("/p1.bmp", test::MakePayloadBitmap("from the album", 8));
    Add("s1.dat", dtSystem, dkHttp, "/s1");
    Add("bg.dat", dtBackground, dkHttp, "/bg");
    Add("s2.dat", dtSystem, dkHttp, "/missing");
    Add("ondemand.dat", dtDownIfNeed, dkHttp, "/od").Zip = true;
    Add("s3.dat", dtSystem, dkAlbum, "/album");
    TUpdateFlow flow(host, state);
    flow.Start();
    flow.Wait();
    EXPECT_EQ(host.FlowCalls(),
              (std::vector<std::string>{
                  "check server info", "shortcut", "overall 0..3", "current full", "overall step",
                  "current full", "overall step", "current full", "overall step",
                  "print " + Text(protected_text::kSysFilesDone), "overall 0..1", "current full",
                  "overall step", "print " + Text(protected_text::kBgFilesDone), "speed monitor",
                  "ended"}));
    EXPECT_EQ(ReadFile(game / "Files" / "s1.dat"), "system one");
    EXPECT_EQ(ReadFile(game / "Files" / "s3.dat"), "from the album");
    EXPECT_EQ(ReadFile(game / "Files" / "bg.dat"), "background");
    // The lookup uses a different letter case than the stored upper-case name and still finds it,
    // with Zip kept and State ftNormal.
    std::optional<TFileItem> onDemand = register_.FindFile("OnDemand.DAT");
    ASSERT_TRUE(onDemand);
    EXPECT_EQ(onDemand->FileName, "ONDEMAND.DAT");
    EXPECT_TRUE(onDemand->Zip);
    EXPECT_EQ(onDemand->State, ftNormal);
    EXPECT_FALSE(std::filesystem::exists(game / "Files" / "ondemand.dat"));
    // Each file starts its current bar at 0 of 100; the album's item begins with 1 picture.
    EXPECT_EQ(host.current.front(), (std::pair<std::int64_t, std::int64_t>{100, 0}));
    EXPECT_NE(std::find(host.current.begin(), host.current.end(),
                        std::pair<std::int64_t, std::int64_t>{1, -1}),
              host.current.end());
}

class SelfUpdateTest : public UpdateFlowTest {
protected:
    // The new launcher is served at /new; the LoginVer fields name it, give its digest and say
    // whether it is an archive.
    void SetUpSelfUpdate(const std::string& body, const std::string& md5, bool zip = false) {
        site.Put("/new", body);
        info.LoginVerURL = site.Url("/new");
        info.LoginVerFile = "new.exe";
        info.LoginVerMD5 = md5;
        info.LoginVerZip = zip;
    }
};

// CheckVerTimer takes the self-update path: the script is handed over once and the host is told to
// terminate last.
TEST_F(SelfUpdateTest, PlainLauncherIsCheckedAndHandedToTheScript) {
    SetUpSelfUpdate("new launcher", Md5Of("new launcher"));
    TUpdateFlow(host, state).CheckVerTimer();
    ASSERT_EQ(scripts.size(), 1u);
    const TSelfUpdateScript& script = scripts[0];
    EXPECT_EQ(script.OldExe, launcherPath.string());
    // The script names every file the way the system writes paths.
    EXPECT_EQ(script.OldCopy, (game / "launcher").string());
    EXPECT_EQ(script.NewExe, (game / "new.exe").string());
    EXPECT_EQ(script.Targets, (std::vector<std::string>{(game / "new.exe").string()}));
    ASSERT_EQ(script.Sources.size(), 1u);
    EXPECT_EQ(ReadFile(script.Sources[0]), "new launcher");
    // The extraction folder is the temporary folder itself, so no "rm -rf" line.
    EXPECT_EQ(script.ExtractFolder, (tmp / "").string());
    for (const std::string& line : SelfUpdateScriptLines(script))
        EXPECT_EQ(line.find("rm -rf"), std::string::npos);
    EXPECT_EQ(host.calls.back(), "terminate");
    std::filesystem::remove(script.Sources[0]);
}

// The digest is that of "new launcher", not of the archive, so the check applies to the unpacked
// new.exe. Every archive entry gets a target under the game folder with its relative path kept, in
// archive order.
TEST_F(SelfUpdateTest, ArchivedLauncherMovesEveryFile) {
    SetUpSelfUpdate(test::MakeZip({{"new.exe", "new launcher"}, {"res/x.dat", "x"}}),
                    Md5Of("new launcher"), true);
    EXPECT_TRUE(TUpdateFlow(host, state).UpdateMySelf());
    ASSERT_EQ(scripts.size(), 1u);
    const TSelfUpdateScript& script = scripts[0];
    EXPECT_EQ(script.Targets, (std::vector<std::string>{(game / "new.exe").string(),
                                                        (game / "res" / "x.dat").string()}));
    const std::filesystem::path extracted = script.ExtractFolder;
    EXPECT_EQ(script.Sources, (std::vector<std::string>{(extracted / "new.exe").string(),
                                                        (extracted / "res" / "x.dat").string()}));
    EXPECT_EQ(ReadFile(script.Sources[1]), "x");
    std::filesystem::remove_all(script.ExtractFolder);
}

// A LoginVerMD5 equal to the running launcher's own digest makes UpdateMySelf return false without
// any request, in upper or lower case. A different digest then causes exactly one request and a
// true result.
TEST_F(SelfUpdateTest, DigestDecidesWhetherToDownload) {
    const std::string own = FileMD5Text(launcherPath);
    std::string lower = own;
    for (char& c : lower) c = static_cast<char>(std::tolower(c));
    SetUpSelfUpdate("the running launcher", own);
    EXPECT_FALSE(TUpdateFlow(host, state).UpdateMySelf());
    // Digests name the same bytes in either letter case: no download and restart at each start.
    info.LoginVerMD5 = lower;
    EXPECT_FALSE(TUpdateFlow(host, state).UpdateMySelf());
    EXPECT_TRUE(site.Requests().empty());
    SetUpSelfUpdate("new launcher", Md5Of("new launcher"));
    EXPECT_TRUE(TUpdateFlow(host, state).UpdateMySelf());
    EXPECT_EQ(site.Requests().size(), 1u);
    std::filesystem::remove(scripts.at(0).Sources.at(0));
}

// A missing digest, a download that does not match it, and an empty download all return false.
// scripts stays empty across all three cases, and no file is left in the temporary folder.
TEST_F(SelfUpdateTest, UncheckedOrBrokenLaunchersAreNotInstalled) {
    struct Case {
        const char* Name;
        std::string Body;
        std::string Md5;
    };
    const Case cases[] = {
        {"no digest given", "new launcher", ""},
        {"download differs from the digest", "broken launcher", Md5Of("new launcher")},
        {"empty download", "", Md5Of("new launcher")},
    };
    for (const Case& c : cases) {
        SetUpSelfUpdate(c.Body, c.Md5);
        EXPECT_FALSE(TUpdateFlow(host, state).UpdateMySelf()) << c.Name;
        EXPECT_TRUE(scripts.empty()) << c.Name;
        EXPECT_TRUE(TempLeftovers().empty()) << c.Name;
    }
}

// A launcher is packed with one embedded file for "$Sound"; releasing writes it to game/Data/Sound
// and prints a start and a done line. Repacked with an empty payload, the release prints nothing
// at all.
TEST_F(UpdateFlowTest, EmbeddedFilesOfThePackedLauncherAreReleased) {
    WriteFile(launcherFolder / "files" / "patch.txt", "embedded");
    TPackInput input;
    input.Launcher = launcherPath;
    input.Config = TLauncherConfig{};
    input.Skin = test::Bytes("skin bytes");
    input.Payload =
        BuildEmbeddedBlock({{"$Sound", launcherFolder / "files" / "patch.txt", true, false}});
    // The flow reads the packed file, not the plain launcher written in SetUp.
    state.LauncherPath = launcherFolder / "packed";
    PackLauncher(input, state.LauncherPath);
    TUpdateFlow(host, state).ReleaseLauncherEmbeddedFiles();
    EXPECT_EQ(ReadFile(game / "Data" / "Sound" / "patch.txt"), "embedded");
    EXPECT_EQ(host.calls,
              (std::vector<std::string>{"print " + Text(protected_text::kEmbeddedReleaseStart),
                                        "print " + Text(protected_text::kEmbeddedReleaseDone)}));
    input.Payload.clear();
    PackLauncher(input, state.LauncherPath);
    host.calls.clear();
    TUpdateFlow(host, state).ReleaseLauncherEmbeddedFiles();
    EXPECT_TRUE(host.calls.empty());
}

}  // namespace
}  // namespace torvane
