// Public. The chooser of the game folder: proposals, a stoppable deep search over the drive
// roots that keeps the window responsive, and browsing. Main thread only.
#pragma once

#include <QDialog>
#include <functional>
#include <string>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

namespace torvane {

class TfrmDirChoose : public QDialog {
public:
    // `apply` takes the selected folder text and says whether it is accepted.
    explicit TfrmDirChoose(std::function<bool(const std::string&)> apply,
                           QWidget* parent = nullptr);

    // Adds a non-empty folder once (exact text); a new entry is selected, a present one only
    // when `select` is set.
    void AddFolder(const std::string& folder, bool select);
    void SetCaption(const QString& caption);
    std::vector<std::string> Folders() const;
    std::string Selected() const;
    bool InSearch() const { return FInSearch; }

    // Deep search over `drives`: starts one, or asks the running one to stop.
    void BtnSearchClick(const std::vector<std::string>& drives);
    void BtnChooseClick();

    void done(int result) override;

    QLabel* LabCaption;
    QListWidget* ListClientDirs;
    QPushButton* BtnOK;
    QPushButton* BtnCancel;
    QPushButton* BtnSearch;
    QPushButton* BtnChoose;
    QLabel* LabSearch;

private:
    void SetButtonsEnabled(bool enabled);

    std::function<bool(const std::string&)> apply_;
    bool FInSearch = false;
    bool FSearchBreak = false;
};

}  // namespace torvane
