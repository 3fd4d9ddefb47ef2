// Public. The micro-client service as the selected server's version-package download sees
// it: the package, its password and the resource site go straight into the manager.
#pragma once

#include "launcher/microclient/uMiniResDownloader.h"
#include "launcher/serverlist/retrieval/MiniVerDownload.h"

namespace torvane {

class TMiniClientPackage final : public IMiniClientPackage {
public:
    // manager must outlive this object.
    explicit TMiniClientPackage(TDownLoaderManager& manager) : manager_(manager) {}
    void SetPassword(const std::string& password) override { manager_.m_Password = password; }
    void SetResSite(const std::string& resSite) override { manager_.SetResSite(resSite); }
    void LoadResVerPackFromStream(const std::vector<std::uint8_t>& stream) override {
        manager_.LoadResVerPackFromStream(stream);
    }

private:
    TDownLoaderManager& manager_;
};

}  // namespace torvane
