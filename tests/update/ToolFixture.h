// A game folder, a private temporary folder (TMPDIR) and a loopback site for the tool tests.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/MD5.h"
#include "launcher/serverlist/ServerInfo.h"
#include "launcher/update/UpdateTool.h"
#include "tests/chores/TempFolder.h"
#include "tests/platform/TempDirEnvironment.h"
#include "tests/update/Fixtures.h"
#include "tests/update/UpdateSite.h"

namespace torvane::test {

// Each test gets fresh game and tmp folders. SetUp points the temporary-folder variables at tmp,
// so the tools' temporary files land there and TempLeftovers can check they were cleaned up.
class ToolFixture : public ::testing::Test {
protected:
    void SetUp() override { tmpVariables_.PointAt(tmp.path()); }

    std::string Home() const { return game.path().string() + "/"; }

    // Everything left in the temporary folder.
    std::vector<std::string> TempLeftovers() const {
        // Only the top level is listed, by file name.
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(tmp.path()))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // Appends an item fetched from the site's `path` into `folder`.
    TUpdateItem& AddItem(TServerInfo& info, const std::string& name, const std::string& path,
                         const std::string& folder, TutDownType type, TupDownKind kind = dkHttp) {
        // The returned reference lets a test adjust the new item further, for example SetEnable or
        // Zip.
        TUpdateItem& item = info.UpdateItems.Add();
        item.FileName = name;
        item.Url = site.Url(path);
        item.Path = folder;
        item.DownType = type;
        item.DownKind = kind;
        return item;
    }

    static std::string Md5Of(const std::string& text) { return MD5Text(Bytes(text)); }

    // Records the tool's events as text lines.
    void Record(TUpdateTool& tool) {
        // Record also sets HomePath and ResourcePath, so a recorded tool resolves "$" folders
        // under game/Data.
        tool.HomePath = Home();
        tool.ResourcePath = "Data";
        tool.OnPrint = [this](TUpdateItem&, const std::string& value) {
            events.push_back("print " + value);
        };
        tool.OnProgress = [this](TUpdateItem&, std::int64_t all, std::int64_t position) {
            progress.emplace_back(all, position);
        };
        tool.OnBegin = [this](TUpdateItem&) { events.push_back("begin"); };
        tool.OnEnd = [this](TUpdateItem&) { events.push_back("end"); };
    }

    TempFolder game{"update game"};
    TempFolder tmp{"update tmp"};
    UpdateSite site;
    std::vector<std::string> events;
    std::vector<std::pair<std::int64_t, std::int64_t>> progress;

private:
    // Declared after tmp, it is built after tmp and destroyed before it.
    ScopedTempDirVariables tmpVariables_;
};

}  // namespace torvane::test
