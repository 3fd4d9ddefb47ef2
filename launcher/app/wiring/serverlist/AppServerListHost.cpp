/*
 * Adapts the controller and the shared launcher state to the server list and the login connection:
 * most calls read or write state fields or forward to the controller. It also tracks the player's
 * server choice in two steps: NoteChoice records a picked server's identity in picked_, and only
 * when SetSelectedServer stores a selection does that become chosen_, the server a launch uses.
 * Each ApplyServerInfo after a list reload forgets a chosen server that is no longer listed,
 * clearing the state, the connection and the account buttons.
 */
#include "launcher/app/wiring/serverlist/AppServerListHost.h"

#include "launcher/app/ClientApp.h"
#include "launcher/app/wiring/serverlist/ServerListWindow.h"
#include "launcher/core/LauncherState.h"
#include "launcher/core/launch/DisplayModeList.h"

namespace torvane {
namespace {

constexpr char kChoiceGone[] = "所选服务器已不在列表中，请重新选择服务器";

}  // namespace

TAppServerListHost::TAppServerListHost(TuClientApp& app, TLauncherState& state, THooks hooks)
    : app_(app), state_(state), hooks_(std::move(hooks)) {}

void TAppServerListHost::Print(TMessageType type, const std::string& message) {
    app_.Print(type, message);
}

void TAppServerListHost::EnableAccountButtons(bool enabled) {
    app_.EnableAccountButtons(enabled);
}

std::filesystem::path TAppServerListHost::GameDir() const {
    return state_.GameDir;
}
std::string TAppServerListHost::ResourceDir() const {
    return state_.ResourceDir;
}
void TAppServerListHost::SetResourceDir(const std::string& dir) {
    state_.ResourceDir = dir;
}

void TAppServerListHost::SetRecordDefaults(const TRecordDefaults& d) {
    // Copies the defaults field by field; ResourceDir is overwritten here too, replacing whatever
    // SetResourceDir stored earlier.
    state_.ClientFileName = d.ClientFileName;
    state_.ResourceDir = d.ResourceDir;
    state_.ClientOption = d.ClientOption;
    state_.Accel3D = d.Accel3D;
    state_.WindowFlag = d.WindowFlag;
    state_.VSync = d.VSync;
    state_.MaxClients = d.MaxClients;
    state_.HomePageUrl = d.HomePageUrl;
    state_.PayPageUrl = d.PayPageUrl;
    state_.ContactPageUrl = d.ContactPageUrl;
    state_.NewsPageUrl = d.NewsPageUrl;
    state_.ResolutionIndex = d.ResolutionIndex;
}

std::string TAppServerListHost::ServerListUrl() const {
    return state_.ServerListUrl;
}

void TAppServerListHost::SetListAddresses(const TListAddresses& a) {
    state_.ServerListUrl = a.ServerListUrl;
    state_.ClientConfigUrl = a.ClientConfigUrl;
    state_.PakListUrl = a.PakListUrl;
}

void TAppServerListHost::SetShieldInfo(const std::string& text) {
    state_.ShieldInfo = text;
}

void TAppServerListHost::SetSecurityFilePath(const std::filesystem::path& path) {
    state_.SecurityFilePath = path.string();
}

void TAppServerListHost::SetSelectedServer(const TSelectedServer& s) {
    // Promotes whatever NoteChoice recorded last, so the identity and the fields stored below
    // describe the same server; ForgetChoice clears picked_ first and then calls this with an
    // empty selection, which leaves chosen_ empty.
    chosen_ = picked_;
    state_.SelServerName = s.SelServerName;
    state_.SelServerKey = s.SelServerKey;
    state_.SelServerIP = s.SelServerIP;
    state_.SelServerPort = s.SelServerPort;
    state_.SelMiniFlag = s.SelMiniFlag;
    state_.SelMiniUrl = s.SelMiniUrl;
    state_.SelMiniPwd = s.SelMiniPwd;
}

void TAppServerListHost::ProbeShield() {
    app_.Shield().Prepare();
}
void TAppServerListHost::StartShield() {
    app_.Shield().Start(state_.ShieldInfo);
}

void TAppServerListHost::ReadClientSettings() {
    if (hooks_.readClientSettings) hooks_.readClientSettings();
    // Settled here so that a later ApplyServerInfo no longer overwrites the width and height the
    // settings file supplied.
    resolutionSettled_ = true;
    if (TMainForm* form = app_.MainForm()) ShowClientSettings(*form, state_);
}

void TAppServerListHost::ApplyServerInfo() {
    const auto resolutions = ResolutionTable();
    // The operator's default resolution is applied only while nothing has settled it and only if
    // the index lies inside the table: with a 5-entry table, index 2 takes the third entry's width
    // and height, while index 7 leaves them unchanged; either way the resolution is settled
    // afterwards.
    if (!resolutionSettled_ && state_.ResolutionIndex < resolutions.size()) {
        state_.ScreenWidth = resolutions[state_.ResolutionIndex].width;
        state_.ScreenHeight = resolutions[state_.ResolutionIndex].height;
    }
    resolutionSettled_ = true;
    // Checked against the freshly applied list before the window is updated, so the window does
    // not go on showing a server that has gone.
    if (!chosen_.empty() && FindServer(app_.ServerInfo(), chosen_) == nullptr) ForgetChoice();
    if (TMainForm* form = app_.MainForm()) {
        ApplyServerInfoToWindow(*form, app_.ServerInfo(), state_);
        ShowChosenServer(*form, chosen_);
    }
}

void TAppServerListHost::NoteChoice(const TServerItem* server) {
    // A null server clears picked_, so a following SetSelectedServer clears chosen_ as well.
    picked_ = server == nullptr ? std::string() : ServerIdentity(*server);
}

void TAppServerListHost::ShowChoice() {
    if (TMainForm* form = app_.MainForm()) ShowChosenServer(*form, chosen_);
}

void TAppServerListHost::ForgetChoice() {
    chosen_.clear();
    picked_.clear();
    SetSelectedServer({});
    // closeConnection is optional; without it the connection is left open, but the account buttons
    // are still disabled and the warning printed.
    if (app_.hooks.closeConnection) app_.hooks.closeConnection();
    app_.EnableAccountButtons(false);
    app_.Print(mtWaringin, kChoiceGone);
}

void TAppServerListHost::LoadPakPasswordList(const std::vector<std::string>& lines,
                                             const std::string& resourceDir) {
    if (hooks_.loadPakPasswordList) hooks_.loadPakPasswordList(lines, resourceDir);
}

}  // namespace torvane
