/*
 * Plays one client session against the micro-client service. It connects, sends every request, and
 * then reads notices in rounds of up to 100 ms. TSession tracks what is still awaited: image
 * indexes per library, and files by base name. It settles an image when a refresh notice for its
 * library arrives: the library is reopened, each waiting image is compared with the reference
 * folder, and the refresh is confirmed back. It settles a file when a ready notice arrives and its
 * bytes match. Requests left unanswered are resent after a quiet spell, and whatever is still open
 * when the loop ends is reported missing.
 */
#include "sim/gameclient/StandInClient.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>

#include "common/GameFolderNames.h"
#include "launcher/microclient/MiniResFrameReader.h"
#include "platform/CodePage.h"
#include "platform/Socket.h"
#include "sim/gameclient/LibraryCheck.h"

namespace torvane::sim {

namespace {

using Clock = std::chrono::steady_clock;

class TConnection {
public:
    TConnection(const std::string& host, std::uint16_t port) {
        platform::InitSockets();
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        // Only a numeric IPv4 address parses; a host name leaves the socket unset, and the
        // constructor throws.
        if (::inet_pton(AF_INET, host.c_str(), &address.sin_addr) == 1)
            socket_ = platform::ConnectWaiting(address, kReadWaitMs);
        if (socket_ == platform::kNoSocket)
            throw std::runtime_error("cannot connect to " + host + ":" + std::to_string(port));
        // TCP_NODELAY sends each small request frame at once instead of holding it back to merge
        // with later ones.
        int on = 1;
        ::setsockopt(socket_, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                     sizeof on);
    }
    // The destructor closes the socket, which is why copying is deleted.
    ~TConnection() { platform::CloseSocket(socket_); }
    TConnection(const TConnection&) = delete;
    TConnection& operator=(const TConnection&) = delete;

    // False once the service has closed the connection.
    bool Send(const TMiniResRequest& request) {
        const std::string frame = EncodeMiniResFrame(request);
        // SendSome may send only part of the frame, so the loop runs until the whole frame is out
        // or a send fails.
        for (std::size_t sent = 0; sent < frame.size();) {
            const long n = platform::SendSome(socket_, frame.data() + sent, frame.size() - sent);
            if (n <= 0) return false;
            sent += static_cast<std::size_t>(n);
        }
        return true;
    }

    // Waits up to `wait` for notices; false once the service has closed the connection.
    bool Receive(std::chrono::milliseconds wait, std::vector<TMiniResNotice>& notices) {
        platform::PollEntry polled{};
        polled.fd = socket_;
        polled.events = POLLIN;
        // A poll that times out or fails counts as "nothing yet", not as a closed connection.
        if (platform::PollSockets(&polled, 1, static_cast<int>(wait.count())) <= 0) return true;
        char buffer[64 * 1024];
        const long n = platform::ReceiveSome(socket_, buffer, sizeof buffer);
        if (n <= 0) return false;
        // The frame reader keeps a partial frame until its rest arrives in a later read. Messages
        // that do not decode as notices are dropped.
        reader_.Append(std::string_view(buffer, static_cast<std::size_t>(n)));
        for (std::string message; reader_.Next(message);)
            if (auto notice = DecodeMiniResNotice(message)) notices.push_back(*notice);
        return true;
    }

private:
    // Reads follow a poll that saw data; the limit only guards against a peer that stalls.
    static constexpr int kReadWaitMs = 10000;
    platform::SocketHandle socket_ = platform::kNoSocket;
    TMiniResFrameReader reader_;
};

// A notice's ANSI text as UTF-8; bytes the code page does not know stay as they came.
std::string ReadableText(const std::string& ansi) {
    try {
        return platform::AnsiToUtf8(ansi);
    } catch (const platform::ConversionError&) {
        return ansi;
    }
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as empty.
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// What one client still waits for.
class TSession {
public:
    TSession(const TStandInOptions& options, TStandInReport& report)
        : options_(options), report_(report) {
        for (const auto& request : options.Requests) {
            if (request.Type == rtImage) {
                // A repeated image request collapses into one set entry, and each library,
                // regardless of case, gets one TLibraryCheck.
                images_[UpperCaseAscii(request.Name)].insert(request.Index);
                if (!checks_.count(UpperCaseAscii(request.Name)))
                    checks_.emplace(
                        UpperCaseAscii(request.Name),
                        std::make_unique<TLibraryCheck>(Under(options.GameDir, request.Name),
                                                        Under(options.ReferenceDir, request.Name)));
            } else {
                // Files and sounds are keyed by upper-cased name without extension. A later
                // request with the same base name replaces the earlier one.
                files_[UpperCaseAscii(ChangeFileExt(request.Name, ""))] = request;
            }
        }
        // Counts every request as given, duplicates included, though each duplicate is settled
        // only once.
        report_.Asked = static_cast<int>(options.Requests.size());
    }

    bool Done() const {
        // Libraries stay in images_ with empty sets once all their images are settled, so done
        // means every set is empty.
        return files_.empty() && std::all_of(images_.begin(), images_.end(),
                                             [](auto& e) { return e.second.empty(); });
    }

    // The requests still open, each library image once.
    std::vector<TClientRequest> Outstanding() const {
        std::vector<TClientRequest> open;
        for (const auto& request : options_.Requests) {
            // at() finds every library, because the constructor added each image request's library
            // to images_.
            const bool waiting =
                request.Type == rtImage
                    ? images_.at(UpperCaseAscii(request.Name)).count(request.Index) > 0
                    : files_.count(UpperCaseAscii(ChangeFileExt(request.Name, ""))) > 0;
            if (waiting) open.push_back(request);
        }
        return open;
    }

    // Handles the notices of one read and returns the confirmations to send: each library
    // named in the batch is reloaded and confirmed once, as a client that is busy drawing
    // reloads once for several notices.
    std::vector<TMiniResRequest> Handle(const std::vector<TMiniResNotice>& notices) {
        // Upper-cased keys make names that differ only in case reload once; emplace keeps the
        // first spelling, and that is the one confirmed.
        std::map<std::string, std::string> refreshed;  // upper-cased -> as named
        for (const auto& notice : notices) {
            const std::string name = GetMiniResName(notice.FileName);
            if (notice.Ident == MINI_LIB_REFRESH) {
                ++report_.Refreshes;
                refreshed.emplace(UpperCaseAscii(name), name);
            } else if (notice.Ident == MINI_FILE_READY) {
                FileReady(name);
            } else if (notice.Ident == MINI_LAUNCHER_CLOSE) {
                report_.LauncherClosed = true;
            } else {
                report_.OtherNotices.push_back({notice.Ident, ReadableText(name)});
            }
        }
        std::vector<TMiniResRequest> confirmations;
        // Confirmations go out in upper-cased name order, after every notice of the batch is
        // handled.
        for (const auto& [key, name] : refreshed) confirmations.push_back(LibraryRefreshed(name));
        return confirmations;
    }

    void ReportOutstanding() {
        for (auto& [library, indexes] : images_)
            for (auto index : indexes)
                Problem("missing image " + library + " " + std::to_string(index), report_.Missing);
        for (auto& [key, request] : files_)
            Problem("missing file " + request.Name, report_.Missing);
    }

private:
    static std::filesystem::path Under(const std::filesystem::path& dir, const std::string& name) {
        return *GameFilePath(dir, name);
    }

    void Problem(const std::string& text, int& counter) {
        ++counter;
        // Every problem is counted, but only the first 20 texts are kept.
        if (report_.Problems.size() < 20) report_.Problems.push_back(text);
    }

    TMiniResRequest LibraryRefreshed(const std::string& library) {
        auto check = checks_.find(UpperCaseAscii(library));
        if (check != checks_.end()) {
            check->second->Reload();
            // For example, with {3, 7, 9} waiting: if 3 is correct, 7 missing and 9 wrong, Correct
            // and Wrong each rise by one and only {7} keeps waiting.
            auto& waiting = images_[check->first];
            for (auto it = waiting.begin(); it != waiting.end();) {
                const TImageState state = check->second->Check(*it);
                if (state == TImageState::Missing) {
                    ++it;
                    continue;
                }
                if (state == TImageState::Correct)
                    ++report_.Correct;
                else
                    Problem("wrong image " + library + " " + std::to_string(*it), report_.Wrong);
                it = waiting.erase(it);
            }
        }
        // A library no request named is still reloaded nowhere but confirmed all the same.
        return MakeMiniResRequest(rtRefreshed, library);
    }

    void FileReady(const std::string& name) {
        // Counted for every ready notice; only a requested file is compared and settled.
        ++report_.FilesReady;
        auto it = files_.find(UpperCaseAscii(ChangeFileExt(name, "")));
        if (it == files_.end()) return;
        // Whole files are compared byte for byte.
        if (ReadFile(Under(options_.GameDir, name)) == ReadFile(Under(options_.ReferenceDir, name)))
            ++report_.Correct;
        else
            Problem("wrong file " + name, report_.Wrong);
        files_.erase(it);
    }

    const TStandInOptions& options_;
    TStandInReport& report_;
    std::map<std::string, std::set<std::int32_t>> images_;
    std::map<std::string, std::unique_ptr<TLibraryCheck>> checks_;
    std::map<std::string, TClientRequest> files_;  // by name without extension, upper-cased
};

bool SendAll(TConnection& connection, const std::vector<TClientRequest>& requests) {
    for (const auto& r : requests)
        if (!connection.Send(MakeMiniResRequest(r.Type, r.Name, r.Index, r.Important)))
            return false;
    return true;
}

}  // namespace

TStandInReport RunStandInClient(const TStandInOptions& options) {
    TStandInReport report;
    // The deadline and Elapsed are measured from before connecting, so connection time counts
    // toward both.
    const auto start = Clock::now();
    TConnection connection(options.Host, options.Port);
    TSession session(options, report);
    // open becomes false once a send or receive finds the connection closed, and that ends the
    // loop.
    bool open = SendAll(connection, options.Requests);
    auto lastProgress = Clock::now();
    bool answered = false;
    const auto deadline = start + options.Timeout;
    while (open && !report.LauncherClosed && Clock::now() < deadline &&
           (options.WaitForClose || !session.Done())) {
        std::vector<TMiniResNotice> notices;
        open = connection.Receive(std::chrono::milliseconds(100), notices);
        // Any notice, even an unrelated one, counts as progress and postpones a resend.
        if (!notices.empty()) lastProgress = Clock::now();
        for (const auto& confirmation : session.Handle(notices))
            open = open && connection.Send(confirmation);
        // answered makes AllAnswered fire at most once, in the first round after which nothing is
        // awaited.
        if (!answered && session.Done()) {
            answered = true;
            if (options.AllAnswered) options.AllAnswered(report);
        }
        // After ResendAfter without any notice, every open request is sent again and the quiet
        // spell is counted from zero.
        if (open && !session.Done() && Clock::now() - lastProgress > options.ResendAfter) {
            open = SendAll(connection, session.Outstanding());
            lastProgress = Clock::now();
        }
    }
    // Runs however the loop ended, so each unsettled image or file is counted missing exactly
    // once.
    session.ReportOutstanding();
    report.Elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    return report;
}

}  // namespace torvane::sim
