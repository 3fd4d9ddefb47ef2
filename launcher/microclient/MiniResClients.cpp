// TDownLoaderManager: the listening socket, the connected clients, notices and refresh locks.

#include <algorithm>

#include "common/GameFolderNames.h"
#include "launcher/account/socket/uSocket.h"
#include "launcher/log/Log.h"
#include "launcher/microclient/TickCount.h"
#include "launcher/microclient/uMiniResDownloader.h"
#include "platform/CodePage.h"

namespace torvane {

// Opens the listening socket only once. The handlers are set before Open, so no event is missed.
// On failure the server is discarded and m_boSocketWork stays false, so a later call can try
// again.
void TDownLoaderManager::StartSocekt() {
    if (m_boSocketWork) return;
    auto server = std::make_unique<TuServerSocket>();
    server->Events.OnConnect = [this](TuSocketConnection& c) { ClientConnect(c); };
    server->Events.OnDisconnect = [this](TuSocketConnection& c) { ClientDisconnect(c); };
    server->Events.OnRead = [this](TuSocketConnection& c, std::string_view b) { ClientRead(c, b); };
    server->Events.OnError = [this](TuSocketConnection& c, int code) { ClientError(c, code); };
    try {
        server->Open(m_sListenAddress, m_wListenPort);
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("cannot open the channel to the game clients: ") + error.what(),
                        llMessage);
        return;
    }
    // Published under the send lock, so SendNotice sees either no server or one that is already
    // open.
    std::lock_guard lock(m_SocketSendLock);
    m_LocalServer = std::move(server);
    m_boSocketWork = true;
}

std::uint16_t TDownLoaderManager::GetPort() const {
    // A configured port of 0 lets the socket choose one, which is then read back from the server;
    // before the socket works, the configured value is returned.
    return m_boSocketWork && m_wListenPort == 0 ? m_LocalServer->Port() : m_wListenPort;
}

int TDownLoaderManager::ConnectedClients() {
    std::lock_guard lock(m_ClientList.CriticalSection);
    return static_cast<int>(m_ClientList.size());
}

std::vector<std::int32_t> TDownLoaderManager::ClientNumbers() {
    std::lock_guard lock(m_ClientList.CriticalSection);
    std::vector<std::int32_t> numbers;
    for (const auto& session : m_ClientList) numbers.push_back(session->ClientNumber);
    return numbers;
}

void TDownLoaderManager::BoardCastIdent(std::int32_t IDent, std::string_view utf8FileName) {
    SendNotice(IDent, utf8FileName, std::nullopt);
}

// With onlyConnection empty the notice goes to every connection, otherwise only to the connection
// with that Id. A name that cannot be converted to the code page drops the notice with a log
// entry.
void TDownLoaderManager::SendNotice(std::int32_t ident, std::string_view utf8FileName,
                                    std::optional<std::uint64_t> onlyConnection) {
    std::string frame;
    try {
        frame = EncodeMiniResFrame(MakeMiniResNotice(ident, platform::Utf8ToAnsi(utf8FileName)));
    } catch (const std::exception& error) {
        TLogger::AddLog(std::string("cannot name a file in a notice: ") + error.what(), llError);
        return;
    }
    // One notice goes to every connection before the next starts: they never interleave.
    std::lock_guard lock(m_SocketSendLock);
    // Nothing is sent before StartSocekt has succeeded.
    if (!m_LocalServer) return;
    m_LocalServer->ForEachClient([&](TuSocketConnection& client) {
        if (!onlyConnection || client.Id() == *onlyConnection) client.SendText(frame);
    });
}

void TDownLoaderManager::ClientConnect(TuSocketConnection& connection) {
    auto session = std::make_unique<TClientSession>();
    session->Connection = connection.Id();
    {
        std::lock_guard lock(m_ClientList.CriticalSection);
        // Gives the client the lowest free single-bit number, so numbers can be ORed into
        // m_ClientFlag and the lock masks; e.g. with 1 and 4 taken, bit 1 gives 2. If no bit is
        // free, the loop assigns nothing.
        for (int bit = 0; bit < 32 && session->ClientNumber == 0; ++bit) {
            const std::int32_t number = static_cast<std::int32_t>(1u << bit);
            if (std::none_of(m_ClientList.begin(), m_ClientList.end(),
                             [number](const auto& other) { return other->ClientNumber == number; }))
                session->ClientNumber = number;
        }
        // Data points at the session the list owns; ClientDisconnect clears it before erasing the
        // session.
        connection.Data = session.get();
        m_ClientFlag |= session->ClientNumber;
        m_ClientList.push_back(std::move(session));
    }
    // A client that connects after a merge never holds up that lock.
    const std::int32_t number = static_cast<TClientSession*>(connection.Data)->ClientNumber;
    std::lock_guard lock(m_LockFileList.CriticalSection);
    // Without this, RefreshedClients could never equal m_ClientFlag, which now holds this client's
    // bit, and every existing lock would last until kLockTimeoutMs.
    for (auto& locked : m_LockFileList) locked.RefreshedClients |= number;
}

// The bit is cleared from the flag and from every mask so the two still match; e.g. with flag 3
// and mask 3, client 2 leaving gives flag 1 and mask 1, and ProcessUnlockList can release that
// lock.
void TDownLoaderManager::ClientDisconnect(TuSocketConnection& connection) {
    auto* session = static_cast<TClientSession*>(connection.Data);
    // A null Data means the session is already gone, so a repeated disconnect does nothing.
    if (!session) return;
    connection.Data = nullptr;
    const std::int32_t number = session->ClientNumber;
    m_ClientFlag &= ~number;
    {
        std::lock_guard lock(m_LockFileList.CriticalSection);
        for (auto& locked : m_LockFileList) locked.RefreshedClients &= ~number;
    }
    {
        std::lock_guard lock(m_ClientList.CriticalSection);
        std::erase_if(m_ClientList, [session](const auto& s) { return s.get() == session; });
    }
    managerWake_.Notify();  // the locks may be free now
}

void TDownLoaderManager::ClientError(TuSocketConnection&, int) {
    // Not reported: the connection closes and ClientDisconnect follows.
}

// Received bytes may split or join frames, and the reader keeps the partial frame per session.
// Messages that do not decode are skipped, and the manager thread is woken once per read, not once
// per message.
void TDownLoaderManager::ClientRead(TuSocketConnection& connection, std::string_view bytes) {
    auto* session = static_cast<TClientSession*>(connection.Data);
    if (!session) return;
    session->SocektData.Append(bytes);
    std::string message;
    bool queued = false;
    while (session->SocektData.Next(message)) {
        if (auto record = DecodeMiniResRequest(message)) {
            QueueReceivedMessage(*record, connection.Id());
            queued = true;
        }
    }
    if (queued) managerWake_.Notify();
}

void TDownLoaderManager::QueueReceivedMessage(const TMiniResRequest& record,
                                              std::uint64_t connection) {
    auto request = std::make_unique<TDownloadRequest>();
    // A name the code page cannot convert drops the request and counts it in Dropped.
    try {
        request->FileName = platform::AnsiToUtf8(GetMiniResName(record.FileName));
    } catch (const std::exception& error) {
        ++stats_.Dropped;
        TLogger::AddLog(std::string("cannot read a game client's request: ") + error.what(),
                        llMessage);
        return;
    }
    request->_Type = static_cast<TMiniResRequestType>(record._Type);
    request->Important = record.Important != 0;
    request->Index = record.Index;
    request->Connection = connection;  // the failure count is ours: it starts at 0
    ++stats_.Received;
    m_RecvMsgList.Append(std::move(request));
}

// Manager thread: a client has reloaded a library.
void TDownLoaderManager::ProcessRefreshed(const TDownloadRequest& request) {
    // The client list lock is released before the lock list's lock is taken, so this method never
    // holds both at once.
    std::int32_t number = 0;
    {
        std::lock_guard lock(m_ClientList.CriticalSection);
        for (const auto& session : m_ClientList)
            if (session->Connection == request.Connection) number = session->ClientNumber;
    }
    if (number == 0) return;  // its connection has closed meanwhile
    // Both sides are compared through GameNameKey, and only the first matching lock is marked.
    const std::string name = GameNameKey(request.FileName);
    std::lock_guard lock(m_LockFileList.CriticalSection);
    for (auto& locked : m_LockFileList) {
        if (GameNameKey(locked.FileName) != name) continue;
        locked.RefreshedClients |= number;
        break;
    }
}

// Drops the locks that every connected client has reported refreshed, or that are older than
// kLockTimeoutMs. If any went, it wakes the merge thread so that parts parked for those libraries
// are merged.
void TDownLoaderManager::ProcessUnlockList() {
    const std::uint32_t now = Now();
    std::unique_lock lock(m_LockFileList.CriticalSection, std::defer_lock);
    // A running merge holds the lock; only every 500 ms is it worth waiting for.
    if (TicksSince(m_LastProcessUnLockTime, now) > kUnlockWaitMs)
        lock.lock();
    else if (!lock.try_lock())
        return;
    // Stamped only once the lock is held, so after a try_lock miss the next call still counts from
    // the last real pass.
    m_LastProcessUnLockTime = now;
    // Read once, so every lock is compared with the same set of clients; with none connected it is
    // 0, and a lock added with mask 0 is dropped at once.
    const std::int32_t clients = m_ClientFlag;
    const std::size_t before = m_LockFileList.size();
    std::erase_if(m_LockFileList, [&](const TLockedFile& locked) {
        return locked.RefreshedClients == clients ||
               TicksSince(locked.LockTime, now) > kLockTimeoutMs;
    });
    if (m_LockFileList.size() != before) mergeWake_.Notify();
}

// Matches the exact FileName, unlike ProcessRefreshed, which compares GameNameKey values.
bool TDownLoaderManager::IsFileLocked(const std::vector<TLockedFile>& locks,
                                      const std::string& library) const {
    return std::any_of(locks.begin(), locks.end(),
                       [&](const TLockedFile& locked) { return locked.FileName == library; });
}

}  // namespace torvane
