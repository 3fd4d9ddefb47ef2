/*
 * Builds the server-list services over one controller and binds them into it. The constructor
 * fills the options the caller left empty with the controller's refresh timer and its CheckVer. It
 * wires the parts in dependency order: account requests send through the login connection, the
 * dialogs and the reply dispatcher use the requests, and retrieval and selection share the
 * controller's server information through the host. BindHooks and Bind hand out lambdas that
 * capture this, so this object must outlive every use of them.
 */
#include "launcher/app/wiring/serverlist/ServerListServices.h"

#include "launcher/app/ClientApp.h"
#include "launcher/app/wiring/serverlist/ServerListWindow.h"

namespace torvane {
namespace {

TServerListRetrieval::TOptions RetrievalOptions(TServerListRetrieval::TOptions options,
                                                TuClientApp& app) {
    // Options the caller supplied are kept; only empty ones are filled.
    if (!options.serverListTimer) options.serverListTimer = &app.FServerListTimer;
    if (!options.atCheckVer) options.atCheckVer = [&app] { return app.CheckVer(); };
    return options;
}

TServerSelection::TOptions SelectionOptions(TServerSelection::TOptions options, TuClientApp& app) {
    if (!options.atCheckVer) options.atCheckVer = [&app] { return app.CheckVer(); };
    return options;
}

}  // namespace

// The requests' sender reaches connection, which is built later in declaration order; this works
// because the lambda runs only when a message is sent, after construction. socket is declared
// before connection, so it exists when connection takes it.
TServerListServices::TServerListServices(TuClientApp& app, TLauncherState& state,
                                         IMiniClientPackage& miniClient, TOptions options)
    : host(app, state, std::move(options.hooks)),
      requests([this](std::string_view message) { connection.SendToLoginServer(message); }),
      dialogs(requests, options.prompts),
      dispatcher(requests, dialogs),
      connection(socket, host, dispatcher),
      retrieval(app.ServerInfo(), host, RetrievalOptions(std::move(options.retrieval), app)),
      miniVer(miniClient),
      selection(app.ServerInfo(), host, connection, miniVer,
                SelectionOptions(std::move(options.selection), app)),
      app_(app) {}

void TServerListServices::BindHooks() {
    const TPlaceDialog place = [this](QWidget& dialog) { app_.PlaceDialog(dialog); };
    app_.hooks.showRegister = [this, place] { dialogs.ShowRegister(place, &app_.ServerInfo()); };
    app_.hooks.showChangePassword = [this, place] { dialogs.ShowChangePassword(place); };
    app_.hooks.showGetBackPassword = [this, place] { dialogs.ShowGetBackPassword(place); };
    app_.hooks.closeConnection = [this] { connection.Close(); };
    app_.hooks.refreshServerList = [this] { retrieval.RefreshServerList(); };
}

void TServerListServices::Bind(TMainFormBindings& bindings) {
    bindings.treeMouseDown = app_.Reporting([this](QTreeWidgetItem* node) {
        // The pick is noted before the selection handles the click, because a SetSelectedServer on
        // the host promotes the noted pick; ShowChoice then shows whatever is chosen now.
        host.NoteChoice(ServerOfNode(node));
        selection.TreeMouseDown(node != nullptr, ServerOfNode(node));
        host.ShowChoice();
    });
    bindings.serverComboboxChange = app_.Reporting([this](int index) {
        // Without a main window or a combo box the entry maps to no server, which clears the noted
        // pick.
        QWidget* box = app_.MainForm() ? ServerCombobox(*app_.MainForm()) : nullptr;
        TServerItem* server = box ? ServerOfComboEntry(*box, index) : nullptr;
        host.NoteChoice(server);
        selection.ServerComboboxChange(server);
        host.ShowChoice();
    });
    bindings.serverActive = [](QTreeWidgetItem* node) {
        const TServerItem* server = ServerOfNode(node);
        // A node that maps to no server counts as inactive.
        return server != nullptr && server->Active;
    };
}

}  // namespace torvane
