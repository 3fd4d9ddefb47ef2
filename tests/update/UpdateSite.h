// A loopback HTTP site for the update tests: serves files by path, answers 404 for the rest,
// and can serve a body that stops short of its announced length.
#pragma once

#include <httplib.h>

#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "sim/http/ServerThread.h"

namespace torvane::test {

// Every GET goes through Serve while holding mutex_. The accessors below take the same mutex
// because httplib calls Serve on its own threads while the test thread reads the logs.
class UpdateSite {
public:
    UpdateSite() {
        // Lets one client connection carry up to 100 requests before the server closes it.
        server_.set_keep_alive_max_count(100);
        server_.Get(R"(/.*)", [this](const httplib::Request& request, httplib::Response& response) {
            Serve(request, response);
        });
        // Binding to any port lets the system pick a free loopback port; Url and Base both build
        // on the number returned here.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = sim::StartServerThread(server_);
    }
    ~UpdateSite() {
        // Stopping the server first lets the server thread finish, so the join that follows can
        // return.
        server_.stop();
        thread_.join();
    }

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    std::string Base() const { return "http://127.0.0.1:" + std::to_string(port_); }

    void Put(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        // A second Put on the same path replaces the body. If a path is in both maps, files_ wins
        // because Serve looks there first.
        files_[path] = std::move(body);
    }
    // Announces the full length of `body` but sends only its first half, then closes.
    void PutTruncated(const std::string& path, std::string body) {
        std::lock_guard lock(mutex_);
        truncated_[path] = std::move(body);
    }
    // The paths asked for (with their queries), in order.
    std::vector<std::string> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::string LastUserAgent() const {
        std::lock_guard lock(mutex_);
        return userAgent_;
    }

private:
    // Runs under the mutex from start to finish, so the log append, the header capture and the map
    // lookups see one consistent state.
    void Serve(const httplib::Request& request, httplib::Response& response) {
        std::lock_guard lock(mutex_);
        // The logged target is rebuilt from the parsed parameters. httplib keeps them in a
        // multimap, so they come out sorted by name rather than in the order sent, joined by '&'
        // with the trailing '&' removed.
        std::string target = request.path;
        if (!request.params.empty()) {
            target += "?";
            for (const auto& [name, value] : request.params) target += name + "=" + value + "&";
            target.pop_back();
        }
        requests_.push_back(target);
        // Only the latest request's User-Agent is kept.
        userAgent_ = request.get_header_value("User-Agent");
        if (auto found = files_.find(request.path); found != files_.end()) {
            response.set_content(found->second, "application/octet-stream");
        } else if (auto cut = truncated_.find(request.path); cut != truncated_.end()) {
            // The copy gives the provider lambda its own body, independent of the map after the
            // lock is released.
            std::string body = cut->second;
            // Announces body.size() as the length but writes half and returns false, which makes
            // httplib abandon the response. For 200000 bytes the client gets 100000 bytes and then
            // a closed connection.
            response.set_content_provider(
                body.size(), "application/octet-stream",
                [body](std::size_t, std::size_t, httplib::DataSink& sink) {
                    sink.write(body.data(), body.size() / 2);
                    return false;
                });
        } else {
            // Unknown paths get a 404 with no body.
            response.status = 404;
        }
    }

    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::map<std::string, std::string> files_;
    std::map<std::string, std::string> truncated_;
    std::vector<std::string> requests_;
    std::string userAgent_;
};

}  // namespace torvane::test
