/*
 * A dialog that lists candidate game folders and offers browsing and a deep search. The search
 * runs on the GUI thread and keeps the window alive by calling processEvents from its callbacks. A
 * later click on the search button therefore arrives while the search is still running, and it
 * becomes a stop request. During a search the other buttons are disabled and done refuses to
 * close; OK closes only when apply_ accepts the selected folder.
 */
#include "launcher/ui/DirChooseForm.h"

#include <QApplication>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "launcher/serverlist/HomeSearch.h"

namespace torvane {
namespace {

const char kSearchCaption[] = "深度搜索...";

}  // namespace

TfrmDirChoose::TfrmDirChoose(std::function<bool(const std::string&)> apply, QWidget* parent)
    : QDialog(parent), apply_(std::move(apply)) {
    setWindowTitle("请选择传奇安装路径");
    resize(385, 161);
    LabCaption = new QLabel(this);
    ListClientDirs = new QListWidget(this);
    LabSearch = new QLabel("准备就绪...", this);
    BtnSearch = new QPushButton(kSearchCaption, this);
    BtnChoose = new QPushButton("手工选择", this);
    BtnOK = new QPushButton("确定", this);
    BtnCancel = new QPushButton("取消", this);
    BtnOK->setDefault(true);
    auto* layout = new QGridLayout(this);
    layout->addWidget(LabCaption, 0, 0, 1, 4);
    layout->addWidget(ListClientDirs, 1, 0, 1, 4);
    layout->addWidget(LabSearch, 2, 0, 1, 4);
    layout->addWidget(BtnSearch, 3, 0);
    layout->addWidget(BtnChoose, 3, 1);
    layout->addWidget(BtnOK, 3, 2);
    layout->addWidget(BtnCancel, 3, 3);
    connect(BtnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(BtnChoose, &QPushButton::clicked, this, &TfrmDirChoose::BtnChooseClick);
    // The drive list is taken anew at each click.
    connect(BtnSearch, &QPushButton::clicked, this, [this] { BtnSearchClick(GetSearchDrives()); });
}

void TfrmDirChoose::SetCaption(const QString& caption) {
    LabCaption->setText(caption);
}

void TfrmDirChoose::AddFolder(const std::string& folder, bool select) {
    if (folder.empty()) return;
    QString text = QString::fromStdString(folder);
    QList<QListWidgetItem*> present =
        ListClientDirs->findItems(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (present.isEmpty()) {
        ListClientDirs->addItem(text);
        // A newly added folder always becomes the current row.
        ListClientDirs->setCurrentRow(ListClientDirs->count() - 1);
    } else if (select) {
        ListClientDirs->setCurrentItem(present.front());
    }
}

std::vector<std::string> TfrmDirChoose::Folders() const {
    std::vector<std::string> folders;
    for (int i = 0; i < ListClientDirs->count(); ++i)
        folders.push_back(ListClientDirs->item(i)->text().toStdString());
    return folders;
}

std::string TfrmDirChoose::Selected() const {
    QListWidgetItem* item = ListClientDirs->currentItem();
    return item == nullptr ? std::string() : item->text().toStdString();
}

void TfrmDirChoose::SetButtonsEnabled(bool enabled) {
    BtnChoose->setEnabled(enabled);
    BtnOK->setEnabled(enabled);
    BtnCancel->setEnabled(enabled);
}

void TfrmDirChoose::BtnSearchClick(const std::vector<std::string>& drives) {
    if (FInSearch) {
        // This only sets the flag; the running search notices it in its next folder callback or
        // between drives.
        FSearchBreak = true;
        BtnSearch->setText(kSearchCaption);
        return;
    }
    FInSearch = true;
    LabSearch->setText("正在搜索中...");
    // The buttons are disabled because processEvents would otherwise let browsing, OK or Cancel
    // run in the middle of the search.
    SetButtonsEnabled(false);
    FSearchBreak = false;
    BtnSearch->setText("停止搜索");
    LabCaption->setText("以下是从您系统中查找到的传奇路径：");
    ListClientDirs->clear();
    // The quick candidates fill the cleared list before the slow search starts.
    for (const std::string& folder : FindCandidateFolders(drives)) AddFolder(folder, false);

    TDeepSearch search;
    bool showFolders = true;
    search.onFolder = [&](const std::string& folder) {
        if (showFolders) LabSearch->setText(QString::fromStdString(folder));
        QApplication::processEvents();
        if (FSearchBreak) search.RequestStop();
    };
    search.onFound = [&](const std::string& folder) {
        AddFolder(folder, false);
        QApplication::processEvents();
    };
    // Example with drives {a, b, c}: b and c are searched first with each folder shown, then a is
    // searched without folder progress.
    for (std::size_t i = 1; i < drives.size() && !FSearchBreak; ++i) search.Search(drives[i]);
    showFolders = false;
    if (!drives.empty() && !FSearchBreak) search.Search(drives[0]);

    // Reached after a stop just as after a full search.
    LabSearch->setText("搜索完毕！");
    BtnSearch->setText(kSearchCaption);
    FInSearch = false;
    SetButtonsEnabled(true);
}

void TfrmDirChoose::BtnChooseClick() {
    QString folder = QFileDialog::getExistingDirectory(this, "请选择正确的传奇路径");
    // A cancelled browse returns empty text and adds nothing.
    if (!folder.isEmpty()) AddFolder(WithDelimiter(folder.toStdString()), true);
}

// Closing is refused while a search runs; OK closes only when the choice is accepted.
void TfrmDirChoose::done(int result) {
    // Escape and the window's close button also end in done, so they are refused during a search
    // as well.
    if (FInSearch) return;
    // A folder that apply_ rejects keeps the dialog open.
    if (result == QDialog::Accepted && !apply_(Selected())) return;
    QDialog::done(result);
}

}  // namespace torvane
