/*
 * Picks the character set of a fetched page and decodes the page with it. The candidates are tried
 * in order and the first name QStringDecoder knows wins; when none is known, the bytes are read as
 * UTF-8.
 */
#include "launcher/ui/NewsPage.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include "platform/CodePage.h"

namespace torvane {
namespace {

// A page names its character set in its head; the rest is not searched.
constexpr qsizetype kHeadBytes = 4096;

std::string CharsetIn(const QString& text, const QRegularExpression& pattern) {
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(1).toStdString() : std::string();
}

std::string HeaderCharset(const QByteArray& contentType) {
    // Takes the name after charset=, with an optional opening quote, so 'text/html; charset="gbk"'
    // gives gbk.
    static const QRegularExpression pattern(R"(charset\s*=\s*"?([A-Za-z0-9_.:\-]+))",
                                            QRegularExpression::CaseInsensitiveOption);
    return CharsetIn(QString::fromLatin1(contentType), pattern);
}

std::string MetaCharset(const QByteArray& body) {
    static const QRegularExpression pattern(R"(<meta[^>]*charset\s*=\s*["']?([A-Za-z0-9_.:\-]+))",
                                            QRegularExpression::CaseInsensitiveOption);
    return CharsetIn(QString::fromLatin1(body.left(kHeadBytes)), pattern);
}

QString Decode(const QByteArray& body, const std::string& charset) {
    // A null result means trying the next candidate. A known charset never yields null, because
    // null output is turned into an empty string.
    if (charset.empty()) return {};
    QStringDecoder decoder(charset.c_str());
    if (!decoder.isValid()) return {};
    QString text = decoder.decode(body);
    return text.isNull() ? QString("") : text;
}

}  // namespace

QString DecodePage(const QByteArray& body, const QByteArray& contentType) {
    for (const std::string& charset :
         {HeaderCharset(contentType), MetaCharset(body), platform::AnsiCodePage()}) {
        QString text = Decode(body, charset);
        if (!text.isNull()) return text;
    }
    return QString::fromUtf8(body);
}

}  // namespace torvane
