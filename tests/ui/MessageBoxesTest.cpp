/*
 * Checks that the message-box helpers show Chinese button texts. Before each modal call, answer
 * queues a timer that reads the active modal box, records its button texts and clicks the wanted
 * button. This lets AskYesNo and ShowMessageBox return without a user. texts is shared by pointer
 * because the callback runs after answer has returned. UseChineseButtonTexts is also checked on a
 * box that is built directly and never shown.
 */
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTimer>
#include <memory>

#include "launcher/ui/MessageBoxes.h"
#include "tests/ui/QtTestApp.h"

namespace torvane {
namespace {

TEST(MessageBoxes, ButtonsReadInChinese) {
    test::TestApp();
    auto texts = std::make_shared<QStringList>();
    const auto answer = [texts](QMessageBox::StandardButton button) {
        QTimer::singleShot(0, [texts, button] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            texts->clear();
            for (QAbstractButton* shown : box->buttons()) *texts << shown->text();
            box->button(button)->click();
        });
    };
    answer(QMessageBox::Yes);
    EXPECT_TRUE(AskYesNo("关闭", "确定关闭登录器吗？"));
    // Sorted, so the check does not depend on the order the buttons appear in.
    texts->sort();
    EXPECT_EQ(*texts, (QStringList{"否", "是"}));
    answer(QMessageBox::No);
    EXPECT_FALSE(AskYesNo("关闭", "确定关闭登录器吗？"));
    answer(QMessageBox::Ok);
    ShowMessageBox(QMessageBox::Critical, "提示", "客户端数量已达上限");
    EXPECT_EQ(*texts, QStringList{"确定"});

    QMessageBox box(QMessageBox::Warning, "提示", "x", QMessageBox::Ok | QMessageBox::Cancel);
    UseChineseButtonTexts(box);
    EXPECT_EQ(box.button(QMessageBox::Ok)->text(), "确定");
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text(), "取消");
}

}  // namespace
}  // namespace torvane
