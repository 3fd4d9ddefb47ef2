/*
 * Builds a fixed-size tool dialog with absolutely placed controls and fills its resolution box.
 * LoadConfig copies the launcher state into the controls. Closing through done with Accepted
 * copies them back via FormCloseQuery; any other result leaves the state alone. An event filter
 * makes the game-folder label act as a link: it turns blue on hover and black on leave, and a
 * mouse release calls onChangeGameFolder.
 */
#include "launcher/serverlist/settings/GameSetting.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "launcher/core/launch/DisplayModeList.h"

namespace torvane {
namespace {

QCheckBox* CheckBox(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    box->setObjectName(name);
    box->setGeometry(place);
    // Boxes start checked. LoadConfig overwrites all of them except chkMainI, which stays checked
    // and disabled and is never read back.
    box->setChecked(true);
    return box;
}

QPushButton* Button(QWidget* parent, const char* name, const char* text, QRect place) {
    auto* button = new QPushButton(QString::fromUtf8(text), parent);
    button->setObjectName(name);
    button->setGeometry(place);
    return button;
}

}  // namespace

TFrmSetting::TFrmSetting(TLauncherState& state, std::vector<std::string> displayModes,
                         QWidget* parent)
    : QDialog(parent, Qt::Tool), state_(state) {
    setWindowTitle(QString::fromUtf8("游戏设置"));
    setFixedSize(258, 169);
    LabelDisplaySize = new QLabel(QString::fromUtf8("分辨率"), this);
    LabelDisplaySize->setObjectName("LabelDisplaySize");
    LabelDisplaySize->setGeometry(16, 16, 60, 20);
    chkMainI = CheckBox(this, "chkMainI", "经典界面", {16, 48, 110, 20});
    chkMainI->setEnabled(false);
    chkWindow = CheckBox(this, "chkWindow", "窗口模式", {136, 48, 110, 20});
    cbbScreenSize = new QComboBox(this);
    cbbScreenSize->setObjectName("cbbScreenSize");
    cbbScreenSize->setGeometry(80, 14, 160, 24);
    Bevel1 = new QFrame(this);
    Bevel1->setObjectName("Bevel1");
    Bevel1->setFrameShape(QFrame::HLine);
    Bevel1->setGeometry(8, 102, 242, 4);
    BitBtn1 = Button(this, "BitBtn1", "确定", {90, 134, 75, 26});
    BitBtn1->setDefault(true);
    BitBtn2 = Button(this, "BitBtn2", "取消", {172, 134, 75, 26});
    LabHomePath = new QLabel(QString::fromUtf8("<u>重新设置传奇目录</u>"), this);
    LabHomePath->setObjectName("LabHomePath");
    LabHomePath->setGeometry(16, 110, 150, 20);
    LabHomePath->setCursor(Qt::PointingHandCursor);
    // Without the filter, the label would neither recolour nor react to clicks.
    LabHomePath->installEventFilter(this);
    chkVBlank = CheckBox(this, "chkVBlank", "垂直同步", {16, 76, 110, 20});
    chk3D = CheckBox(this, "chk3D", "3D加速", {136, 76, 110, 20});
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    // Runs last, once cbbScreenSize exists.
    FormCreate(std::move(displayModes));
}

void TFrmSetting::FormCreate(std::vector<std::string> displayModes) {
    if (displayModes.empty()) displayModes = FallbackDisplayModeTexts();
    for (const std::string& mode : displayModes)
        cbbScreenSize->addItem(QString::fromStdString(mode));
}

void TFrmSetting::LoadConfig() {
    // The box means windowed and the flag means the opposite: WindowFlag true shows the box
    // unchecked, and FormCloseQuery inverts it back.
    chkWindow->setChecked(!state_.WindowFlag);
    chkVBlank->setChecked(state_.VSync);
    chk3D->setChecked(state_.Accel3D);
    const QString wanted = QString("%1x%2").arg(state_.ScreenWidth).arg(state_.ScreenHeight);
    // findText matches the whole text, so a width of 1024 and a height of 768 look for exactly
    // "1024x768".
    int index = cbbScreenSize->findText(wanted);
    if (index < 0) index = OfferResolution(wanted);
    cbbScreenSize->setCurrentIndex(index);
}

// The resolution the client will start with is shown even when the display does not list it
// (a default of the operator's, a file from another machine): it goes in at its place in the
// order of width, then height.
int TFrmSetting::OfferResolution(const QString& text) {
    const auto size = [](const QString& mode) {
        const auto parsed = ParseResolution(mode.toStdString(), 'x');
        // Entries that do not parse count as 0x0, so they sort before every parsed size.
        return parsed ? std::pair{parsed->width, parsed->height} : std::pair{0, 0};
    };
    int at = 0;
    while (at < cbbScreenSize->count() && size(cbbScreenSize->itemText(at)) < size(text)) ++at;
    cbbScreenSize->insertItem(at, text);
    return at;
}

void TFrmSetting::done(int result) {
    // Reject, Escape and closing the window all pass other results, so only OK writes the state.
    if (result == QDialog::Accepted) FormCloseQuery();
    QDialog::done(result);
}

void TFrmSetting::FormCloseQuery() {
    state_.WindowFlag = !chkWindow->isChecked();
    state_.VSync = chkVBlank->isChecked();
    state_.Accel3D = chk3D->isChecked();
    // A current text that does not parse leaves the stored size unchanged.
    if (const auto mode = ParseResolution(cbbScreenSize->currentText().toStdString(), 'x')) {
        state_.ScreenWidth = mode->width;
        state_.ScreenHeight = mode->height;
    }
}

bool TFrmSetting::eventFilter(QObject* watched, QEvent* event) {
    if (watched == LabHomePath) {
        switch (event->type()) {
            case QEvent::Enter:
                SetLinkColour(Qt::blue);
                break;
            case QEvent::Leave:
                SetLinkColour(Qt::black);
                break;
            case QEvent::MouseButtonRelease:
                if (onChangeGameFolder) onChangeGameFolder();
                // Returning true consumes the release; Enter and Leave still reach the base
                // filter.
                return true;
            default:
                break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmSetting::SetLinkColour(Qt::GlobalColor colour) {
    // The label's palette is copied, its text colour changed, and the palette set back.
    QPalette palette = LabHomePath->palette();
    palette.setColor(QPalette::WindowText, colour);
    LabHomePath->setPalette(palette);
}

}  // namespace torvane
