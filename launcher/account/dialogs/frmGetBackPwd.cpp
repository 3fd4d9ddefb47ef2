#include "launcher/account/dialogs/frmGetBackPwd.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPushButton>

#include "launcher/account/connection/AccountRequests.h"
#include "launcher/account/dialogs/AccountFormFields.h"

namespace torvane {

TfrmGetBackPwd::TfrmGetBackPwd(IAccountRequests& requests, IAccountPrompts& prompts,
                               TTickClock clock, QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint),
      requests_(requests),
      prompts_(prompts),
      clock_(std::move(clock)) {
    setObjectName("frmGetBackPwd");
    setWindowTitle("找回密码");
    setFixedSize(269, 247);
    auto* grid = new QGridLayout;
    EditAccount = AddField(this, grid, 0, {"EditAccount", "游戏帐号", 10});
    EditBirthDay = AddField(this, grid, 1, {"EditBirthDay", "您的生日", 10});
    EditQuiz1 = AddField(this, grid, 2, {"EditQuiz1", "问题之一", 20});
    EditAnswer1 = AddField(this, grid, 3, {"EditAnswer1", "答案之一", 12});
    EditQuiz2 = AddField(this, grid, 4, {"EditQuiz2", "问题之二", 20});
    EditAnswer2 = AddField(this, grid, 5, {"EditAnswer2", "答案之二", 12});
    EditPassword = AddField(this, grid, 6, {"EditPassword", "游戏新密码", 10});
    EditPassword->setReadOnly(true);
    ButtonOK = AddButton(this, "ButtonOK", "确定");
    btnCancel = AddButton(this, "btnCancel", "取消");
    grid->addWidget(ButtonOK, 7, 0);
    grid->addWidget(btnCancel, 7, 1);
    setLayout(grid);
    connect(ButtonOK, &QPushButton::clicked, this, [this] { ButtonOKClick(); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::close);
    FormCreate();
}

void TfrmGetBackPwd::FormCreate() {
    ButtonOK->setEnabled(true);
    for (QLineEdit* edit : {EditAccount, EditBirthDay, EditQuiz1, EditAnswer1, EditQuiz2,
                            EditAnswer2, EditPassword}) {
        edit->clear();
    }
}

void TfrmGetBackPwd::ButtonOKClick() {
    const std::uint32_t now = clock_();
    if (WithinInterval(dwOKTick, now, kRequestIntervalMs)) {
        prompts_.HintBox("请稍候10秒后再点确定！！！");
        return;
    }
    dwOKTick = now;
    TGetBackPasswordFields f{Utf8(TrimmedText(EditAccount)), Utf8(TrimmedText(EditQuiz1)),
                             Utf8(TrimmedText(EditAnswer1)), Utf8(TrimmedText(EditQuiz2)),
                             Utf8(TrimmedText(EditAnswer2)), Utf8(TrimmedText(EditBirthDay)),
                             Utf8(TrimmedText(EditPassword))};
    if (f.Account.empty()) {
        prompts_.HintBox("帐号输入不正确！！！");
        EditAccount->setFocus();
        return;
    }
    if (f.Quiz1.empty() && f.Answer1.empty() && f.Quiz2.empty() && f.Answer2.empty()) {
        prompts_.HintBox("密码问答输入不正确！！！");
        return;
    }
    if (f.BirthDay.empty()) {
        prompts_.HintBox("出生日期输入不正确！！！");
        EditBirthDay->setFocus();
        return;
    }
    for (std::string* text : {&f.Quiz1, &f.Answer1, &f.Quiz2, &f.Answer2}) {
        if (text->empty()) *text = "test";
    }
    requests_.SendGetBackPassword(f);
    ButtonOK->setEnabled(false);
}

}  // namespace torvane
