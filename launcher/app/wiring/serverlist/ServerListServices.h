// Public. The server list, the server selection, the login connection and the account
// dialogs assembled over the controller: the controller holds one of these, binds it into
// its hooks and the main window's bindings, and calls CheckServerInfo from the start-up
// check. Main thread only.
#pragma once

#include "launcher/account/connection/AccountReplyDispatcher.h"
#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/connection/LoginConnection.h"
#include "launcher/account/dialogs/AccountDialogs.h"
#include "launcher/account/socket/uSocket.h"
#include "launcher/serverlist/retrieval/MiniVerDownload.h"
#include "launcher/serverlist/retrieval/ServerListRetrieval.h"
#include "launcher/serverlist/retrieval/ServerSelection.h"
#include "launcher/app/wiring/serverlist/AppServerListHost.h"

namespace torvane {

struct TMainFormBindings;

class TServerListServices {
public:
    struct TOptions {
        TAppServerListHost::THooks hooks;
        TServerListRetrieval::TOptions retrieval;  // its serverListTimer is the controller's
        TServerSelection::TOptions selection;      // atCheckVer defaults to the controller's
        IAccountPrompts* prompts = nullptr;        // the real message boxes when none
    };

    // app, state and miniClient must outlive this object.
    TServerListServices(TuClientApp& app, TLauncherState& state, IMiniClientPackage& miniClient,
                        TOptions options);
    TServerListServices(TuClientApp& app, TLauncherState& state, IMiniClientPackage& miniClient)
        : TServerListServices(app, state, miniClient, TOptions{}) {}

    // Sets the controller's hooks: the three account dialogs, closing the connection and
    // the refresh timer's handler.
    void BindHooks();
    // Sets the tree's and the server combo box's handlers among the main window's bindings.
    void Bind(TMainFormBindings& bindings);

    TAppServerListHost host;
    TuClientSocket socket;
    TAccountRequests requests;
    TAccountDialogs dialogs;
    TAccountReplyDispatcher dispatcher;
    TLoginConnection connection;
    TServerListRetrieval retrieval;
    TMiniVerDownloader miniVer;
    TServerSelection selection;

private:
    TuClientApp& app_;
};

}  // namespace torvane
