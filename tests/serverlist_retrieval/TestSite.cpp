/*
 * Runs a local HTTP site on a loopback port, serving from a background thread. Every GET to any
 * path is recorded under the mutex and then answered from a per-path table. Serve, Fail, FailFirst
 * and Gate fill that table. A request for a gated path blocks its serving thread on gateOpened_
 * until Open, or the destructor, clears the gate.
 */
#include "tests/serverlist_retrieval/TestSite.h"

#include <httplib.h>

#include <stdexcept>

#include "sim/http/ServerThread.h"

namespace torvane::test {

TestSite::TestSite() : server_(std::make_unique<httplib::Server>()) {
    // The pattern ".*" routes every path here. A body is attached only to 200 answers.
    server_->Get(".*", [this](const httplib::Request& req, httplib::Response& res) {
        TSiteRequest request{req.path, req.get_header_value("User-Agent"),
                             req.get_header_value("Cache-Control"), req.get_header_value("Pragma")};
        const TAnswer answer = Answer(request);
        res.status = answer.status;
        if (answer.status == 200) res.set_content(answer.body, "application/octet-stream");
    });
    // Takes any free port. A failed bind throws, so no test runs against a site that is not
    // listening.
    port_ = server_->bind_to_any_port("127.0.0.1");
    if (port_ <= 0) throw std::runtime_error("test site cannot listen");
    thread_ = sim::StartServerThread(*server_);
}

// Opens every gate before stopping, so handlers blocked in Answer return and stop() and join()
// cannot hang.
TestSite::~TestSite() {
    {
        std::lock_guard lock(mutex_);
        for (auto& [path, answer] : answers_) answer.gated = false;
    }
    gateOpened_.notify_all();
    server_->stop();
    thread_.join();
}

std::string TestSite::Base() const {
    return "http://127.0.0.1:" + std::to_string(port_);
}

void TestSite::Serve(const std::string& path, std::string body) {
    std::lock_guard lock(mutex_);
    // Sets the status back to 200, so Serve after Fail serves again.
    answers_[path].status = 200;
    answers_[path].body = std::move(body);
}

void TestSite::Fail(const std::string& path, int status) {
    std::lock_guard lock(mutex_);
    answers_[path].status = status;
}

void TestSite::FailFirst(const std::string& path, int count) {
    std::lock_guard lock(mutex_);
    answers_[path].failFirst = count;
}

void TestSite::Gate(const std::string& path) {
    std::lock_guard lock(mutex_);
    answers_[path].gated = true;
}

void TestSite::Open(const std::string& path) {
    {
        std::lock_guard lock(mutex_);
        answers_[path].gated = false;
    }
    gateOpened_.notify_all();
}

TestSite::TAnswer TestSite::Answer(const TSiteRequest& request) {
    std::unique_lock lock(mutex_);
    requests_.push_back(request);
    // An unknown path gets a default entry, which answers 404.
    TAnswer& answer = answers_[request.path];
    // Waits with the mutex released, so Open, Serve and Requests still work while a request is
    // held.
    gateOpened_.wait(lock, [&] { return !answer.gated; });
    // Counted after the gate. With FailFirst(p, 2), the first two requests for p get 500 and the
    // third gets the stored answer.
    if (answer.failFirst > 0) {
        --answer.failFirst;
        return {500, "", 0, false};
    }
    return answer;
}

std::vector<TSiteRequest> TestSite::Requests() const {
    std::lock_guard lock(mutex_);
    return requests_;
}

// Filters a copy taken under the lock, so no lock is held while filtering.
std::vector<TSiteRequest> TestSite::RequestsOf(const std::string& path) const {
    std::vector<TSiteRequest> found;
    for (const TSiteRequest& r : Requests()) {
        if (r.path == path) found.push_back(r);
    }
    return found;
}

}  // namespace torvane::test
