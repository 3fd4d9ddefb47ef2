// Public. Turning a fetched news page into text: its character set is the one the HTTP
// header names, else the one a meta element of the page names, else the system code page.
// Pure functions; safe from any thread.
#pragma once

#include <QByteArray>
#include <QString>
#include <string>

namespace torvane {

// What the news view shows when the page cannot be had.
inline constexpr char kNewsUnavailable[] = "新闻页面暂时无法打开，请稍后再试。";

// The page as text: decoded by the first of the HTTP charset, the meta charset and the
// system code page that this system knows. Bytes that do not decode become U+FFFD.
QString DecodePage(const QByteArray& body, const QByteArray& contentType);

}  // namespace torvane
