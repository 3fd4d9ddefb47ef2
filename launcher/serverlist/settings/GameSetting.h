// Public. The game settings dialog (unit uGameSetting): resolution, window mode, vertical
// sync and 3-D acceleration for the next client start, and the link to choose the game folder
// again. It edits the launcher state only when closed with OK. Main thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

#include "launcher/core/LauncherState.h"

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QPushButton;

namespace torvane {

class TFrmSetting : public QDialog {
public:
    // `displayModes` ("%dx%d" texts) fill the resolution box; with none, "800x600" and
    // "1024x768".
    TFrmSetting(TLauncherState& state, std::vector<std::string> displayModes,
                QWidget* parent = nullptr);

    // Shows the launcher state: window mode inverted from WindowFlag, the resolution entry of
    // ScreenWidth x ScreenHeight, added to the list when the display does not offer it.
    void LoadConfig();

    // The game-folder link's action.
    std::function<void()> onChangeGameFolder;

    QLabel* LabelDisplaySize;
    QCheckBox* chkMainI;
    QCheckBox* chkWindow;
    QComboBox* cbbScreenSize;
    QFrame* Bevel1;
    QPushButton* BitBtn1;
    QPushButton* BitBtn2;
    QLabel* LabHomePath;
    QCheckBox* chkVBlank;
    QCheckBox* chk3D;

    // Closing with OK stores the choices in the launcher state; Cancel changes nothing.
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate(std::vector<std::string> displayModes);
    void FormCloseQuery();
    void SetLinkColour(Qt::GlobalColor colour);
    int OfferResolution(const QString& text);

    TLauncherState& state_;
};

}  // namespace torvane
