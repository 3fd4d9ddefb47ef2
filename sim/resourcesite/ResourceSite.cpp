#include "sim/resourcesite/ResourceSite.h"

#include <httplib.h>

#include <fstream>
#include <iterator>
#include <stdexcept>

#include "platform/Socket.h"
#include "sim/http/ServerThread.h"

namespace torvane::sim {

struct ResourceSite::Answer {
    int Status = 200;
    std::string Body;
    bool Truncate = false;
    std::string ContentType = "application/octet-stream";
};

namespace {

constexpr std::size_t kServerThreads = 64;

bool IsLoopback(const std::string& host) {
    return host.rfind("127.", 0) == 0;
}

// Maps a URL path onto the served folder; empty when it would leave the folder.
std::filesystem::path LocalPath(const std::filesystem::path& root, const std::string& urlPath) {
    std::filesystem::path relative = std::filesystem::path(urlPath).relative_path();
    for (const auto& part : relative)
        if (part == "..") return {};
    return root / relative;
}

// Pages are served as HTML; the character set is left to the page's own meta element.
std::string ContentTypeOf(const std::filesystem::path& file) {
    const std::string extension = file.extension().string();
    return extension == ".html" || extension == ".htm" ? "text/html" : "application/octet-stream";
}

std::string ReadWhole(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

ResourceSite::ResourceSite(std::filesystem::path root, TResourceSiteFaults faults)
    : root_(std::move(root)), faults_(faults) {}

ResourceSite::~ResourceSite() {
    Stop();
}

void ResourceSite::SetFaults(const TResourceSiteFaults& faults) {
    std::lock_guard lock(mutex_);
    faults_ = faults;
}

ResourceSite::Answer ResourceSite::Serve(const std::string& urlPath,
                                         std::multimap<std::string, std::string> headers) {
    TResourceSiteFaults faults;
    int seen;
    {
        std::lock_guard lock(mutex_);
        faults = faults_;
        seen = ++requests_[urlPath];
        lastHeaders_ = std::move(headers);
    }
    if (faults.Delay.count() > 0) std::this_thread::sleep_for(faults.Delay);
    if (seen <= faults.FailFirst) return {faults.FailStatus, "fault", false};
    std::filesystem::path file = LocalPath(root_, urlPath);
    std::error_code error;
    if (!file.empty() && std::filesystem::is_directory(file, error)) file /= "index.html";
    if (file.empty() || !std::filesystem::is_regular_file(file, error)) return {404, "", false};
    Answer answer{200, ReadWhole(file), faults.Truncate, ContentTypeOf(file)};
    if (faults.Garbage)
        for (std::size_t i = 0; i < answer.Body.size(); ++i)
            answer.Body[i] = static_cast<char>(i * 31 + 7);
    return answer;
}

void ResourceSite::Start(const std::string& host, int port) {
    if (!IsLoopback(host))
        throw std::runtime_error("the resource site serves loopback only: " + host);
    Stop();
    server_ = std::make_unique<httplib::Server>();
    // Every idle keep-alive connection holds a thread: enough threads for all the workers
    // of a few services, so none waits for another's connection to time out.
    server_->new_task_queue = [] { return new httplib::ThreadPool(kServerThreads); };
    // The library listens with a backlog of 5: sixteen workers connecting at once would
    // overflow it and wait for their SYNs to be sent again. The listening socket's backlog
    // is raised after binding; its descriptor is caught when it gets its options.
    socket_t listeningFd = INVALID_SOCKET;
    // The library's own options reuse only the port; the address is reused too, so a site
    // restarts at once on a port whose earlier connections still linger.
    server_->set_socket_options([&listeningFd](socket_t fd) {
        httplib::default_socket_options(fd);
        platform::AllowAddressReuse(fd);
        listeningFd = fd;
    });
    server_->Get(".*", [this](const httplib::Request& request, httplib::Response& response) {
        auto answer = std::make_shared<Answer>(
            Serve(request.path, {request.headers.begin(), request.headers.end()}));
        response.status = answer->Status;
        if (!answer->Truncate) {
            response.set_content(answer->Body, answer->ContentType);
            return;
        }
        response.set_content_provider(
            answer->Body.size(), answer->ContentType,
            [answer](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::size_t half = answer->Body.size() / 2;
                if (offset < half) sink.write(answer->Body.data() + offset, half - offset);
                return offset < half;  // false after the first half: the connection drops
            });
    });
    int bound = port == 0 ? server_->bind_to_any_port(host)
                          : (server_->bind_to_port(host, port) ? port : -1);
    if (bound <= 0) {
        server_.reset();
        throw std::runtime_error("the resource site cannot listen on " + host + ":" +
                                 std::to_string(port));
    }
    ::listen(listeningFd, SOMAXCONN);
    host_ = host;
    port_ = static_cast<std::uint16_t>(bound);
    thread_ = sim::StartServerThread(*server_);
}

void ResourceSite::Stop() {
    if (!server_) return;
    server_->stop();
    if (thread_.joinable()) thread_.join();
    server_.reset();
}

std::string ResourceSite::BaseUrl() const {
    return "http://" + host_ + ":" + std::to_string(port_) + "/";
}

int ResourceSite::RequestCount(const std::string& urlPath) const {
    std::lock_guard lock(mutex_);
    auto it = requests_.find(urlPath);
    return it == requests_.end() ? 0 : it->second;
}

std::string ResourceSite::LastHeader(const std::string& name) const {
    std::lock_guard lock(mutex_);
    auto it = lastHeaders_.find(name);
    return it == lastHeaders_.end() ? std::string() : it->second;
}

int ResourceSite::TotalRequests() const {
    std::lock_guard lock(mutex_);
    int total = 0;
    for (const auto& [path, count] : requests_) total += count;
    return total;
}

}  // namespace torvane::sim
