/*
 * End-to-end tests of the resource download service. Each test starts the service over a freshly
 * built sample site, connects notice clients on the event loop and drives requests through to the
 * simulated site. The assertions combine three views: the notices a client received, how often the
 * site served each URL, and the manager's counters. Tests that set testClock move the service's
 * time by hand, to land exactly on a timeout or one millisecond past it.
 */
#include <algorithm>
#include <fstream>
#include <iterator>

#include "tests/microclient/ServiceFixture.h"
#include "tools/miniver/MiniVerBuilder.h"

namespace torvane::test {
namespace {

// Reads the whole file as bytes; a missing file gives an empty string.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The index entries of a ".wzx" file (after its 48-byte head).
std::vector<std::int32_t> WzxEntries(const std::filesystem::path& wzl) {
    std::filesystem::path wzx = wzl;
    wzx.replace_extension(".wzx");
    const std::string bytes = ReadFile(wzx);
    // A file of 48 bytes or fewer gives no entries, and integer division ignores a trailing
    // partial entry. The tests read -1 as an image that has not been merged in.
    std::vector<std::int32_t> entries(bytes.size() > 48 ? (bytes.size() - 48) / 4 : 0);
    std::memcpy(entries.data(), bytes.data() + 48, entries.size() * 4);
    return entries;
}

// Gives the site path of a part: ("Hum", 1, ".wzl") gives "/Data/Hum/Hum.wzl1".
std::string PartUrl(const std::string& stem, int part, const std::string& extension) {
    return "/Data/" + stem + "/" + stem + extension + std::to_string(part);
}

using MiniResService = ServiceFixture;

// At 100 images per part, image 150 lies in part 1, so each library fetches exactly that part
// once. After the merge the WZL index has all 250 entries, but only 100..199 are filled and the
// rest stay -1.
TEST_F(MiniResService, AnImagePartOfEveryKindIsMergedAndAnnounced) {
    Start();
    auto& client = Connect();
    const std::pair<std::string, std::string> libraries[] = {
        {kWzlLibrary, PartUrl("Hum", 1, ".wzl")},
        {kDataLibrary, PartUrl("Items", 1, ".data")},
        {kPakLibrary, PartUrl("Magic", 1, ".pak")}};
    for (const auto& [library, url] : libraries) {
        client.Request(rtImage, library, 150);
        ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH, library) == 1; }))
            << library;
        EXPECT_TRUE(std::filesystem::exists(GamePath(library))) << library;
        EXPECT_EQ(site->RequestCount(url), 1) << library;
    }
    EXPECT_EQ(manager->Stats().Merged, 3u);
    const auto entries = WzxEntries(GamePath(kWzlLibrary));
    ASSERT_EQ(entries.size(), 250u);
    for (int i = 0; i < 250; ++i) EXPECT_EQ(entries[i] != -1, i >= 100 && i < 200) << i;
}

// Images 5 and 6 share part 0, so both requests are served by one download and one notice. Image 7
// arrives after the merge and is announced without a new fetch.
TEST_F(MiniResService, APartIsFetchedOnceAndAMergedPartIsAnnouncedAtOnce) {
    Start({.AllKinds = false});
    auto& client = Connect();
    client.Request(rtImage, kWzlLibrary, 5);
    client.Request(rtImage, kWzlLibrary, 6);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) == 1; }));
    client.Request(rtImage, kWzlLibrary, 7);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) == 2; }));
    EXPECT_EQ(site->RequestCount(PartUrl("Hum", 0, ".wzl")), 1);
    EXPECT_EQ(manager->Stats().Merged, 1u);
}

// A sound request is matched by its stem: the ".wav" that is asked for is served by the ".ogg" the
// package lists, and the notice names the written file. On the site, each file is fetched under
// its name with ".z" added.
TEST_F(MiniResService, FilesAndSoundsAreWrittenAndAnnounced) {
    Start({.AllKinds = false});
    auto& client = Connect();
    struct Case {
        TMiniResRequestType type;
        std::string asked, written;
    } cases[] = {
        {rtFile, kPlainFile, kPlainFile},
        {rtSound, "Wav\\Hit.wav", kSoundFile},  // listed as ".ogg"
    };
    for (const auto& c : cases) {
        client.Request(c.type, c.asked);
        client.Request(c.type, c.asked);  // served by the same download
        // The duplicate request may or may not bring its own notice, so the check only requires at
        // least one.
        ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY, c.written) >= 1; }))
            << c.asked;
        EXPECT_EQ(ReadFile(GamePath(c.written)),
                  ReadFile(TSampleSite::Under(sample->ClientDir, c.written)));
    }
    client.Request(rtFile, kPlainFile);  // written moments ago: answered, not fetched again
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY, kPlainFile) >= 2; }));
    client.Request(rtImage, kWzlLibrary, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) == 1; }));
    EXPECT_EQ(site->RequestCount("/Map/0.map.z"), 1);
    EXPECT_EQ(site->RequestCount("/Wav/Hit.ogg.z"), 1);
}

// A second client asks for the same files with a different letter case, delimiter and sound
// extension. It is answered without a fetch. Its map notice repeats the name as that client asked
// for it, while its sound notice carries the written ".ogg" name.
TEST_F(MiniResService, AClientAskingForAFileJustWrittenIsAnsweredAtOnce) {
    Start({.AllKinds = false});
    auto& first = Connect();
    first.Request(rtFile, kPlainFile);
    first.Request(rtSound, "Wav\\Hit.wav");
    ASSERT_TRUE(RunEventsUntil([&] { return first.Count(MINI_FILE_READY) == 2; }));
    auto& second = Connect();
    second.Request(rtFile, "map/0.MAP");  // letter case and delimiter do not matter
    second.Request(rtSound, "Wav\\Hit.mp3");
    ASSERT_TRUE(RunEventsUntil([&] { return second.Count(MINI_FILE_READY) == 2; }));
    EXPECT_EQ(second.Count(MINI_FILE_READY, "map/0.MAP"), 1);
    EXPECT_EQ(second.Count(MINI_FILE_READY, kSoundFile), 1);
    EXPECT_EQ(first.Count(MINI_FILE_READY), 2);  // the answers went to the asking client only
    EXPECT_EQ(site->RequestCount("/Map/0.map.z"), 1);
    EXPECT_EQ(site->RequestCount("/Wav/Hit.ogg.z"), 1);
    EXPECT_EQ(manager->Stats().AnsweredAtOnce, 2u);
}

// With the clock frozen, a request exactly kRecentKeepMs after the first is still answered at
// once. One millisecond later the record has run out, so the file is queued and fetched a second
// time.
TEST_F(MiniResService, AFileIsFetchedAgainOnlyThirtySecondsAfterItWasQueued) {
    testClock = true;
    Start({.AllKinds = false});
    auto& client = Connect();
    client.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY) == 1; }));
    now += TDownLoaderManager::kRecentKeepMs;
    client.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY) == 2; }));
    EXPECT_EQ(manager->Stats().AnsweredAtOnce, 1u);
    now += 1;
    client.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY) == 3; }));
    EXPECT_EQ(site->RequestCount("/Map/0.map.z"), 2);
    EXPECT_EQ(manager->Stats().Queued, 2u);
}

// The site keeps failing, so part 0 stays in flight, and images 0, 1 and 2 all lie in it. At
// exactly kRequestAgainAfterMs a new request for the part is dropped. One millisecond later it is
// queued again.
TEST_F(MiniResService, APartInFlightIsRequestedAgainOnlyAfterTwentySeconds) {
    testClock = true;
    Start({.AllKinds = false}, {.FailFirst = 1000000});  // the download never ends
    auto& client = Connect();
    client.Request(rtImage, kWzlLibrary, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().Queued == 1; }));
    now += TDownLoaderManager::kRequestAgainAfterMs;
    const auto dropped = manager->Stats().Dropped.load();
    client.Request(rtImage, kWzlLibrary, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().Dropped == dropped + 1; }));
    now += 1;
    client.Request(rtImage, kWzlLibrary, 2);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().Queued == 2; }));
}

// At exactly kLockTimeoutMs the lock still holds; the file round trip lets the manager run more
// cycles, and no second merge happens. One millisecond later the lock lapses, and the parked part
// is merged and announced.
TEST_F(MiniResService, ALockIsReleasedTenSecondsAfterTheMergeWithoutAllReloads) {
    testClock = true;
    Start({.AllKinds = false});
    auto& slow = ParkAPartBehindALock();
    now += TDownLoaderManager::kLockTimeoutMs;
    // A file download takes the manager through further cycles: the lock still holds.
    slow.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_FILE_READY) == 1; }));
    EXPECT_EQ(manager->Stats().Merged, 1u);
    now += 1;
    ASSERT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_LIB_REFRESH) == 2; }));
    EXPECT_EQ(manager->Stats().Merged, 2u);
}

// No refused request gets a notice, and each one counts as dropped. The valid file request that
// follows shows the connection still works. The check on the root folder confirms that no name
// created anything beside the three test folders.
TEST_F(MiniResService, NamesOutsideThePackageOrTheGameFolderAreDropped) {
    Start();
    auto& client = Connect();
    const std::pair<TMiniResRequestType, std::string> refused[] = {
        {rtFile, "Map\\1.map"},
        {rtFile, "..\\Map\\0.map"},
        {rtFile, "/etc/passwd"},
        {rtFile, "C:\\Map\\0.map"},
        {rtSound, "Wav\\Miss.wav"},
        {rtImage, "Data\\Magic.wzl"},  // a PAK library
        {rtImage, "Data\\Nothing.wzl"},
        {rtImage, "..\\Data\\Hum.wzl"},
        {static_cast<TMiniResRequestType>(9), kPlainFile},
    };
    for (const auto& [type, name] : refused) client.Request(type, name, 1);
    client.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_FILE_READY) == 1; }));
    EXPECT_EQ(client.Notices().size(), 1u);
    EXPECT_GE(manager->Stats().Dropped, std::size(refused));
    std::vector<std::filesystem::path> top;
    for (const auto& entry : std::filesystem::directory_iterator(sample->Root))
        top.push_back(entry.path().filename());
    std::sort(top.begin(), top.end());
    EXPECT_EQ(top, (std::vector<std::filesystem::path>{"client", "game", "site"}));
}

// Each malformed frame is dropped without closing the connection. The last frame, a good one after
// a stray end mark, is still answered, and Received counts only that frame and the other client's
// request. The 3 << 20 character run has no end mark.
TEST_F(MiniResService, HostileFramesDoNotStopTheService) {
    Start({.AllKinds = false});
    auto& hostile = Connect(false);
    auto& other = Connect(false);
    const std::string good = EncodeMiniResFrame(MakeMiniResRequest(rtFile, kPlainFile));
    hostile.SendRaw("garbage without a start");
    hostile.SendRaw("#" + good.substr(2));               // 283 characters
    hostile.SendRaw("#<" + good.substr(1));              // 285 characters
    hostile.SendRaw("#" + std::string(284, '~') + "!");  // not the 6-bit alphabet
    hostile.SendRaw("#" + std::string(3u << 20, '<'));   // never ends
    hostile.SendRaw("!" + good);
    other.Request(rtImage, kWzlLibrary, 3);
    ASSERT_TRUE(RunEventsUntil([&] {
        return hostile.Count(MINI_FILE_READY, kPlainFile) == 1 &&
               other.Count(MINI_LIB_REFRESH) == 1;
    }));
    EXPECT_EQ(manager->Stats().Received, 2u);
    // Confirming the reload frees the library, so part 1 (image 120) can be merged below.
    other.Request(rtRefreshed, kWzlLibrary);
    // A client that vanishes mid-frame changes nothing for the others.
    hostile.SendRaw(good.substr(0, 100));
    hostile.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return manager->ConnectedClients() == 1; }));
    other.Request(rtImage, kWzlLibrary, 120);
    ASSERT_TRUE(RunEventsUntil([&] { return other.Count(MINI_LIB_REFRESH) == 2; }));
}

// For each URL the first two requests fail with 500 and the third succeeds. That makes 3 requests
// per URL and 2 + 2 = 4 failures.
TEST_F(MiniResService, FailedDownloadsAreRetriedWithBackOff) {
    Start({.AllKinds = false}, {.FailFirst = 2, .FailStatus = 500});
    auto& client = Connect();
    client.Request(rtImage, kWzlLibrary, 0);
    client.Request(rtFile, kPlainFile);
    ASSERT_TRUE(RunEventsUntil(
        [&] { return client.Count(MINI_LIB_REFRESH) == 1 && client.Count(MINI_FILE_READY) == 1; }));
    EXPECT_EQ(site->RequestCount(PartUrl("Hum", 0, ".wzl")), 3);
    EXPECT_EQ(site->RequestCount("/Map/0.map.z"), 3);
    EXPECT_EQ(manager->Stats().Failures, 4u);
}

// Each case runs a whole service. While the site misbehaves, at least two attempts are made and
// nothing is written to the game folder. Once the faults are cleared the retry succeeds and writes
// the full 250-entry index. TearDown is called by hand so that the next case starts clean.
TEST_F(MiniResService, BrokenAnswersAreNeverWritten) {
    struct Case {
        const char* what;
        sim::TResourceSiteFaults faults;
    } cases[] = {{"garbage", {.Garbage = true}},
                 {"cut short", {.Truncate = true}},
                 {"404", {.FailFirst = 1000, .FailStatus = 404}}};
    for (const auto& c : cases) {
        Start({.AllKinds = false}, c.faults);
        auto& client = Connect();
        client.Request(rtImage, kWzlLibrary, 0);
        ASSERT_TRUE(RunEventsUntil([&] {
            return site->RequestCount(PartUrl("Hum", 0, ".wzl")) >= 2;
        })) << c.what;
        EXPECT_FALSE(std::filesystem::exists(GamePath(kWzlLibrary))) << c.what;
        site->SetFaults({});
        ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) == 1; })) << c.what;
        EXPECT_EQ(WzxEntries(GamePath(kWzlLibrary)).size(), 250u) << c.what;
        TearDown();
    }
}

TEST_F(MiniResService, APartThatDoesNotMergeIsFetchedAgainOnTheNextRequest) {
    Start({.AllKinds = false});
    // A part cut in half keeps its signature and its length header matches: it is fetched
    // and only its merge fails.
    const std::string url = PartUrl("Hum", 0, ".wzl");
    // The URL starts with '/', which is removed so the path falls under the site folder.
    const std::filesystem::path partFile = sample->SiteDir / url.substr(1);
    const std::string whole = ReadFile(partFile);
    std::ofstream(partFile, std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
    auto& client = Connect();
    client.Request(rtImage, kWzlLibrary, 0);
    // Once the part file is restored, a new request must fetch the part again, because the failed
    // merge did not count it as merged.
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().MergeFailed == 1; }));
    std::ofstream(partFile, std::ios::binary | std::ios::trunc) << whole;
    client.Request(rtImage, kWzlLibrary, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) == 1; }));
    EXPECT_EQ(site->RequestCount(url), 2);
    EXPECT_EQ(manager->Stats().Merged, 1u);
}

// The parked part sits beside the library, under the library name followed by the part number.
// Confirming the reload releases the lock, the parked part is merged, and its file is removed.
TEST_F(MiniResService, PartsOfALockedLibraryAreParkedAndMergedAfterTheReload) {
    Start({.AllKinds = false});
    auto& slow = ParkAPartBehindALock();
    ASSERT_EQ(manager->Stats().Parked, 1u);
    const auto parked = GamePath(std::string(kWzlLibrary) + "1");
    EXPECT_TRUE(std::filesystem::exists(parked));
    slow.Request(rtRefreshed, "DATA\\hum.WZL");  // letter case does not matter
    ASSERT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_LIB_REFRESH) == 2; }));
    EXPECT_FALSE(std::filesystem::exists(parked));
    EXPECT_EQ(manager->Stats().Merged, 2u);
}

// With a folder at the parked path, the merge cannot read the part and counts a failure. The entry
// is then removed, and a new request fetches part 1 from the site a second time and merges it.
TEST_F(MiniResService, AParkedPartThatCannotBeReadIsFetchedAgain) {
    Start({.AllKinds = false});
    auto& slow = ParkAPartBehindALock();
    // The lock holds until the reload below: a folder now stands where the part was parked.
    const auto parked = GamePath(std::string(kWzlLibrary) + "1");
    std::filesystem::remove(parked);
    std::filesystem::create_directory(parked);
    slow.Request(rtRefreshed, kWzlLibrary);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().MergeFailed == 1; }));
    EXPECT_FALSE(std::filesystem::exists(parked));
    slow.Request(rtImage, kWzlLibrary, 150);
    ASSERT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_LIB_REFRESH) == 2; }));
    EXPECT_EQ(site->RequestCount(PartUrl("Hum", 1, ".wzl")), 2);
    EXPECT_NE(WzxEntries(GamePath(kWzlLibrary)).at(150), -1);
}

TEST_F(MiniResService, APartBeyondTheLibraryIsNeitherMergedNorAnnounced) {
    Start({.AllKinds = false});
    // The package's last part claims images up to 299 of a library of 250.
    manager->LoadResVerPackFromStream(miniver::BuildPackage(
        {{kWzlLibrary, wWZL, std::string(32, '0'), 250, {}, {99, 199, 299}}}, {}, kMicroPassword));
    auto& client = Connect();
    client.Request(rtImage, kWzlLibrary, 220);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().MergeRefused == 1; }));
    client.Request(rtImage, kWzlLibrary, 220);  // not fetched again, not announced
    client.Request(rtImage, kWzlLibrary, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) >= 1; }));
    client.Request(rtImage, kWzlLibrary, 50);  // merged: announced at once
    ASSERT_TRUE(RunEventsUntil([&] { return client.Count(MINI_LIB_REFRESH) >= 2; }));
    EXPECT_EQ(client.Count(MINI_LIB_REFRESH), 2);
    EXPECT_EQ(site->RequestCount(PartUrl("Hum", 2, ".wzl")), 1);
    EXPECT_EQ(manager->Stats().Merged, 1u);
}

// The client that connects after the merge was never sent that reload notice, so it is not waited
// on. Part 1 is merged at once and nothing is parked.
TEST_F(MiniResService, AClientThatConnectsAfterAMergeDoesNotHoldTheLock) {
    Start({.AllKinds = false});
    auto& first = Connect(false);
    first.Request(rtImage, kWzlLibrary, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return first.Count(MINI_LIB_REFRESH) == 1; }));
    Connect(false);  // never confirms anything
    first.Request(rtRefreshed, kWzlLibrary);
    first.Request(rtImage, kWzlLibrary, 150);
    ASSERT_TRUE(RunEventsUntil([&] { return first.Count(MINI_LIB_REFRESH) == 2; }));
    EXPECT_EQ(manager->Stats().Parked, 0u);
}

// Client numbers are single bits. The first two clients get 1 and 2. When client 1 leaves, the
// next client takes the freed bit 1, and the list keeps connection order.
TEST_F(MiniResService, ClientsAreNumberedWithTheLowestFreeBit) {
    Start({.AllKinds = false});
    auto& first = Connect();
    Connect();
    EXPECT_EQ(manager->ClientNumbers(), (std::vector<std::int32_t>{1, 2}));
    first.Close();
    ASSERT_TRUE(RunEventsUntil([&] { return manager->ConnectedClients() == 1; }));
    Connect();
    EXPECT_EQ(manager->ClientNumbers(), (std::vector<std::int32_t>{2, 1}));
}

// There are only 32 bits, so the 33rd client gets number 0. Sorted, the numbers are 0, then 1, 2,
// 4 and so on up to 1 << 31.
TEST_F(MiniResService, TheThirtyThirdClientTakesPartInNoLock) {
    Start({.AllKinds = false});
    for (int i = 0; i < 33; ++i) Connect(false);
    std::vector<std::uint32_t> numbers;
    // The numbers are cast to unsigned so that 1 << 31, which is negative as an int32, sorts last.
    for (std::int32_t number : manager->ClientNumbers()) numbers.push_back(static_cast<std::uint32_t>(number));
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers.front(), 0u);
    for (int bit = 0; bit < 32; ++bit) EXPECT_EQ(numbers[bit + 1], 1u << bit);
}

// Image 210 lies in part 2, which is parked behind the slow client's lock. Destroying the manager
// merges the parked part and removes its file. Images 0 and 210 are then present, while 150, in
// part 1, was never asked for and stays -1.
TEST_F(MiniResService, ClosingNoticeReachesEveryClientAndShutdownMergesWhatIsParked) {
    // The clock stands still, so the refresh lock cannot run out on a slow machine before
    // the second part arrives and is parked.
    testClock = true;
    Start({.AllKinds = false});
    auto& slow = Connect(false);
    auto& other = Connect(false);
    slow.Request(rtImage, kWzlLibrary, 0);
    ASSERT_TRUE(RunEventsUntil([&] { return slow.Count(MINI_LIB_REFRESH) == 1; }));
    slow.Request(rtImage, kWzlLibrary, 210);
    ASSERT_TRUE(RunEventsUntil([&] { return manager->Stats().Parked == 1; }));
    manager->BoardCastIdent(MINI_LAUNCHER_CLOSE);
    ASSERT_TRUE(RunEventsUntil([&] {
        return slow.Count(MINI_LAUNCHER_CLOSE) == 1 && other.Count(MINI_LAUNCHER_CLOSE) == 1;
    }));
    manager.reset();
    EXPECT_FALSE(std::filesystem::exists(GamePath(std::string(kWzlLibrary) + "2")));
    const auto entries = WzxEntries(GamePath(kWzlLibrary));
    EXPECT_NE(entries.at(0), -1);
    EXPECT_NE(entries.at(210), -1);
    EXPECT_EQ(entries.at(150), -1);
}

// Without Start the manager has no socket and no clients, so a broadcast does nothing; its port
// reads 10555. After Start, a broadcast with a name and no connected client must also pass.
TEST_F(MiniResService, BroadcastWithoutClientsOrSocketIsHarmless) {
    TDownLoaderManager idle;
    idle.BoardCastIdent(MINI_LAUNCHER_CLOSE);
    EXPECT_EQ(idle.GetPort(), 10555);
    Start({.AllKinds = false});
    manager->BoardCastIdent(MINI_LIB_REFRESH, kWzlLibrary);
}

// A second manager told to listen on the port already in use fails to open and reports no socket,
// but still gives back the port it was set to.
TEST_F(MiniResService, AListenerThatCannotOpenLeavesNoSocket) {
    Start({.AllKinds = false});
    TDownLoaderManager second;
    second.m_wListenPort = manager->GetPort();
    second.StartSocekt();
    EXPECT_FALSE(second.IsSocketWork());
    EXPECT_EQ(second.GetPort(), manager->GetPort());
}

}  // namespace
}  // namespace torvane::test
