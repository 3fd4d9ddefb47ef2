/*
 * Loads the node list from the first source that works: the configuration servers, then the local
 * IP file when enabled, then the data built into the configuration. A server answer keeps its own
 * length prefix, which is the wrapper length IPData::load reads. The answer is therefore loaded
 * unchanged and, once it loads, saved as the local file. A failed load appends nothing, so
 * clearing once before the first source leaves only the winning source's entries.
 */
#include "forwarding/config/IpDataSources.h"

#include <vector>

#include "forwarding/config/ConfigFormat.h"
#include "forwarding/config/ConnectAny.h"
#include "forwarding/util/BuildSettings.h"
#include "forwarding/util/ByteOrder.h"
#include "forwarding/util/Clock.h"
#include "forwarding/util/FileIO.h"
#include "forwarding/util/Paths.h"
#include "forwarding/util/SocketOptions.h"

namespace morvex {

namespace {

constexpr int kHostsPerBatch = 8;
constexpr int kRequestTimeoutMs = 2000;
// The whole answer must arrive within this, however the server spaces its bytes.
constexpr int64_t kAnswerDeadlineMs = 10000;

CipherKey ipDataKey(const LinkConfig& config) {
    return CipherKey::fromText(config.ipconfigSecretKey, config.ipconfigSecretVI);
}

std::string localFileOf(const LinkConfig& config, const IpSourceOptions& options) {
    return options.localIpFile.empty() ? localIpFilePath(config.InstanceInfoID)
                                       : options.localIpFile;
}

// The request holds its own length (its size minus the 4-byte field), the type and subtype bytes,
// then the instance id at offset 6.
Result requestAnswer(SocketHandle socket, int32_t instanceInfoId, std::vector<uint8_t>& answer) {
    uint8_t request[format::kRequestSize];
    writeLe32(request, int32_t(format::kRequestSize - 4));
    request[4] = format::kRequestType;
    request[5] = format::kRequestSubtype;
    writeLe32(request + 6, instanceInfoId);
    if (!sendAll(socket, request, sizeof request)) {
        const int error = socketError();
        return Result::failure("send error:" + std::to_string(error), error);
    }
    const int64_t deadline = libraryClock() + kAnswerDeadlineMs;
    receiveUpTo(socket, answer, 4, deadline);
    if (answer.empty()) return Result::failure("对方关闭了连接");
    if (answer.size() < 4)
        return Result::failure("数据小于4字节。size:" + std::to_string(answer.size()));
    // A length field of 100 gives a total of 104, and the second receive continues until 104 bytes
    // are held; a field of zero or a negative one fails the check.
    const int64_t total = int64_t(readLe32(answer.data())) + 4;
    if (total <= 4 || total > int64_t(format::kAnswerLimit))
        return Result::failure("数据长度不合法。totalSize:" + std::to_string(total));
    receiveUpTo(socket, answer, static_cast<size_t>(total), deadline);
    if (int64_t(answer.size()) < total)
        return Result::failure(
            "对方未发完成数据就已关闭了连接。totalSize:" + std::to_string(total) +
            " receiveOverSize:" + std::to_string(answer.size()));
    return Result::success();
}

}  // namespace

std::string localIpFilePath(int32_t instanceInfoId) {
    return appDataFolder() + "/qpxip/nimbra" + std::to_string(instanceInfoId) + ".ip";
}

Result createIPDataWithServer(const LinkConfig& config, const IpSourceOptions& options,
                              IPData& ipData) {
    const uint16_t port =
        options.configServerPort ? options.configServerPort : settings::kConfigServerPort;
    SocketHandle socket =
        connectAny(config.configServerIP, port, kHostsPerBatch, options.connectDeadlineMs);
    if (socket == kNoSocket) return Result::failure("INVALID_SOCKET");
    setSendReceiveTimeouts(socket, kRequestTimeoutMs);
    std::vector<uint8_t> answer;
    Result received = requestAnswer(socket, config.InstanceInfoID, answer);
    // The socket is closed before loading, on success and failure alike.
    closeSocket(socket);
    if (!received.ok) return received;
    // Only an answer that deciphers replaces the fallback file.
    Result loaded = ipData.load(answer.data(), answer.size(), ipDataKey(config));
    // The file is written only after the answer has loaded, and nothing checks the write.
    if (loaded.ok && options.useLocalIpFile)
        writeFile(localFileOf(config, options), answer.data(), answer.size(), false);
    return loaded;
}

Result createIPDataWithLocalFile(const LinkConfig& config, const IpSourceOptions& options,
                                 IPData& ipData) {
    const auto content = readWholeFile(localFileOf(config, options));
    // An empty read fails with an empty reason, and createIPData then moves on to the built-in
    // data.
    if (content.empty()) return Result::failure("");
    return ipData.load(content.data(), content.size(), ipDataKey(config));
}

Result createIPDataWithProConfig(const LinkConfig& config, IPData& ipData) {
    // A defIPData element that was absent or not Base64 leaves this empty.
    if (config.defIPData.empty()) return Result::failure("程序没有IP配置数据");
    return ipData.load(config.defIPData.data(), config.defIPData.size(), ipDataKey(config));
}

Result createIPData(const LinkConfig& config, const IpSourceOptions& options, IPData& ipData) {
    ipData.clear();
    Result result = createIPDataWithServer(config, options, ipData);
    // Called directly, createIPDataWithLocalFile ignores useLocalIpFile; the option is honoured
    // only here.
    if (!result.ok && options.useLocalIpFile)
        result = createIPDataWithLocalFile(config, options, ipData);
    if (!result.ok) result = createIPDataWithProConfig(config, ipData);
    return result;
}

}  // namespace morvex
