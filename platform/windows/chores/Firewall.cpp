#include "platform/chores/Firewall.h"

// The firewall's header builds on the COM headers; its interface identifiers are in no system
// library, so this file defines them (initguid.h).
// clang-format off
#include "platform/windows/chores/Com.h"
#include <initguid.h>
#include <netfw.h>
// clang-format on

#include "platform/windows/chores/WideText.h"

namespace platform {

using detail::ComPointer;
using detail::ComString;

// Through the firewall manager's automation objects; the old entry for the file goes first,
// so the entry carries this name whatever an earlier one said.
bool AuthorizeFirewall(std::string_view name, const std::filesystem::path& exe) {
    detail::ComScope com;
    ComPointer<INetFwMgr> manager;
    ComPointer<INetFwAuthorizedApplication> application;
    if (FAILED(CoCreateInstance(CLSID_NetFwMgr, nullptr, CLSCTX_INPROC_SERVER, IID_INetFwMgr,
                                manager.OutVoid())) ||
        FAILED(CoCreateInstance(CLSID_NetFwAuthorizedApplication, nullptr, CLSCTX_INPROC_SERVER,
                                IID_INetFwAuthorizedApplication, application.OutVoid()))) {
        return false;
    }
    const ComString file(exe.wstring());
    const ComString title(detail::Wide(name));
    if (FAILED(application->put_ProcessImageFileName(file.Get())) ||
        FAILED(application->put_Name(title.Get())) ||
        FAILED(application->put_Scope(NET_FW_SCOPE_ALL)) ||
        FAILED(application->put_IpVersion(NET_FW_IP_VERSION_ANY)) ||
        FAILED(application->put_Enabled(VARIANT_TRUE))) {
        return false;
    }
    ComPointer<INetFwPolicy> policy;
    ComPointer<INetFwProfile> profile;
    ComPointer<INetFwAuthorizedApplications> applications;
    if (FAILED(manager->get_LocalPolicy(policy.Out())) ||
        FAILED(policy->get_CurrentProfile(profile.Out())) ||
        FAILED(profile->get_AuthorizedApplications(applications.Out()))) {
        return false;
    }
    applications->Remove(file.Get());  // absent the first time
    return SUCCEEDED(applications->Add(application.Get()));
}

}  // namespace platform
