// torvane-screenshot: shows the main window of a packed launcher with its skin, fills its
// server tree, server box and status line with sample entries, and saves a picture of it.
// usage: torvane-screenshot PACKED-LAUNCHER OUTPUT.png
#include <QApplication>
#include <QComboBox>
#include <QPainter>
#include <QTimer>
#include <QTreeWidget>
#include <cstdio>

#include "launcher/ui/MainForm.h"
#include "launcher/ui/SkinControls.h"
#include "launcher/ui/skin/SkinData.h"
#include "platform/chores/Display.h"

namespace {

void FillSamples(torvane::TMainForm& form) {
    // Each tree gets two groups with two servers under each, expanded so the servers show in the
    // picture.
    for (auto* tree : form.findChildren<torvane::TuTreeView*>()) {
        for (const char* group : {"电信专区", "网通专区"}) {
            auto* node = new QTreeWidgetItem(tree, QStringList{group});
            for (const char* server : {"龙城一区", "龙城二区"})
                new QTreeWidgetItem(node, QStringList{server});
            node->setExpanded(true);
        }
    }
    for (auto* box : form.findChildren<torvane::TuServerCombobox*>()) {
        // TuFplCombobox is checked first because it is also a TuServerCombobox; it gets screen
        // sizes instead of server names.
        if (dynamic_cast<torvane::TuFplCombobox*>(box) != nullptr) {
            box->addItems({"1024×768", "800×600"});
        } else {
            box->addItems({"电信专区 - 龙城一区", "网通专区 - 龙城二区"});
        }
    }
    for (auto* browser : form.findChildren<torvane::TuWebBrowser*>()) {
        browser->setHtml(
            "<h3 style='color:#F2C66D'>新区公告</h3><p>龙城一区今晚八点开放，欢迎各位勇士！</p>"
            "<p>充值活动：首充送屠龙宝刀。</p>");
    }
    // Puts a normal status line in the form.
    form.Print(torvane::mtNormal, "服务器列表已更新，请选择服务器");
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Wrong arguments exit with 2; skin problems and a failed save exit with 1.
    if (argc != 3) {
        std::fprintf(stderr, "usage: torvane-screenshot PACKED-LAUNCHER OUTPUT.png\n");
        return 2;
    }
    // The first font family is preferred, with the application's current family as the fallback.
    app.setFont(QFont(QStringList{"WenQuanYi Micro Hei", app.font().family()}));
    torvane::TMainForm form(platform::GetColorDepth() == 32);
    std::string problem;
    try {
        // LoadFromSkinData reports problems as text, with empty meaning success. A thrown
        // exception ends up in the same string, so both paths share one exit.
        problem = form.LoadFromSkinData(torvane::ReadSkinData(argv[1]), {});
    } catch (const std::exception& error) {
        problem = error.what();
    }
    if (!problem.empty()) {
        std::fprintf(stderr, "torvane-screenshot: %s\n", problem.c_str());
        return 1;
    }
    FillSamples(form);
    int result = 1;
    // The 300 ms delay lets the running event loop lay out and paint the form before it is
    // grabbed.
    QTimer::singleShot(300, [&] {
        QImage shot(form.size(), QImage::Format_ARGB32_Premultiplied);
        // The form is painted over a solid fill, so transparent areas of the form come out opaque
        // in the picture.
        shot.fill(QColor(48, 52, 60));
        QPainter painter(&shot);
        painter.drawPixmap(0, 0, form.grab());
        painter.end();
        result = shot.save(QString::fromLocal8Bit(argv[2]), "PNG") ? 0 : 1;
        app.quit();
    });
    // result stays 1 unless the timer ran and the PNG was saved.
    app.exec();
    return result;
}
