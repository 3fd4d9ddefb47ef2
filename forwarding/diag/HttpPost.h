// Internal. The minimal HTTP client that posts the error report: one POST,
// one receive. Blocking; safe from any thread.
#pragma once

#include <string>

#include "forwarding/util/Result.h"

namespace morvex {

struct HttpAnswer {
    Result result;
    std::string response;  // the bytes of the one receive, status line included
};

// Posts `body` to `address` ("http://host[:port]/path"). Failure reasons:
// "url错误", "<host> 域名无法解析", "连接服务器出错。<code>",
// "发送请求出错。对方关闭了连接。<code>", "接收数据出错。对方关闭了连接。<code>".
HttpAnswer httpPost(const std::string& address, const std::string& body);

}  // namespace morvex
