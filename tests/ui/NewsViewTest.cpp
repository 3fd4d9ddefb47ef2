// The news view: a page decoded by the character set it names (HTTP header, then meta
// element, then the code page), and a short message when the page cannot be had.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "launcher/ui/NewsPage.h"
#include "launcher/ui/SkinControls.h"
#include "sim/resourcesite/ResourceSite.h"
#include "tests/ui/QtTestApp.h"
#include "tests/usocket/EventLoopWait.h"

namespace torvane {
namespace {

// "新闻" in GBK and in UTF-8, written out byte by byte.
const QByteArray kGbk("\xD0\xC2\xCE\xC5");
const QByteArray kUtf8("\xE6\x96\xB0\xE9\x97\xBB");
const QString kNews = QString::fromUtf8("新闻");

TEST(NewsPage, DecodesByHeaderThenMetaThenCodePage) {
    const struct {
        const char* name;
        QByteArray contentType;
        QByteArray body;
    } cases[] = {
        {"header", "text/html; charset=GBK", "<p>" + kGbk + "</p>"},
        {"quoted header", "text/html; Charset=\"utf-8\"", "<p>" + kUtf8 + "</p>"},
        {"header over meta", "text/html; charset=utf-8",
         "<meta charset=\"gbk\"><p>" + kUtf8 + "</p>"},
        {"meta", "text/html", "<head><meta charset='utf-8'></head><p>" + kUtf8 + "</p>"},
        {"http-equiv meta", "",
         "<meta http-equiv=\"Content-Type\" content=\"text/html; charset=gb2312\">" + kGbk},
        {"unknown header name", "text/html; charset=x-bogus", "<p>" + kGbk + "</p>"},
        {"code page", "text/html", "<p>" + kGbk + "</p>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString text = DecodePage(c.body, c.contentType);
        EXPECT_TRUE(text.contains(kNews)) << text.toStdString();
    }
}

// The operator's site, as the demo has it: a news folder whose page names its character
// set in a meta element only (the site sends text/html without one).
class NewsView : public ::testing::Test {
protected:
    void SetUp() override {
        test::TestApp();
        std::filesystem::create_directories(root_ / "news");
        std::ofstream(root_ / "news" / "index.html", std::ios::binary)
            << ("<html><head><meta charset=\"gbk\"></head><body><p>" + kGbk + "</p></body></html>")
                   .toStdString();
        site_.Start();
    }
    void TearDown() override {
        site_.Stop();
        std::filesystem::remove_all(root_);
    }
    // Navigates and waits until the view shows something.
    static QString Shown(const std::string& url) {
        TuWebBrowser view;
        view.Navigate(url);
        EXPECT_TRUE(test::RunEventsUntil([&] { return !view.toPlainText().isEmpty(); }));
        return view.toPlainText();
    }

    std::filesystem::path root_ =
        std::filesystem::temp_directory_path() / ("torvane-news-" + std::to_string(getpid()));
    sim::ResourceSite site_{root_};
};

TEST_F(NewsView, ShowsTheSitesGbkPageReadable) {
    EXPECT_EQ(Shown(site_.BaseUrl() + "news/").trimmed(), kNews);
}

TEST_F(NewsView, APageThatCannotBeHadShowsAShortMessage) {
    EXPECT_EQ(Shown(site_.BaseUrl() + "missing.html"), QString::fromUtf8(kNewsUnavailable));
    const std::string address = site_.BaseUrl() + "news/";
    site_.Stop();
    EXPECT_EQ(Shown(address), QString::fromUtf8(kNewsUnavailable));
}

}  // namespace
}  // namespace torvane
