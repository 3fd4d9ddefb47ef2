/*
 * Settles the game folder, using a chooser dialog whose OK button runs the callback built by
 * ApplyWith. FindGameFolder takes the executable's own folder at once when it looks like a game
 * folder. Otherwise it fills the chooser with a suggested folder, the path ReadPublisherPath finds
 * in WinePrefixes(), and the candidate folders found on the search drives. Only the callback
 * writes the outcome into the shared LauncherState. ChangeGameFolder then writes a restart script
 * when the chosen folder holds a copy of the running executable.
 */
#include "launcher/app/GameFolder.h"

#include "launcher/app/ClientApp.h"
#include "launcher/core/LauncherState.h"
#include "launcher/log/Log.h"
#include "launcher/serverlist/HomeSearch.h"
#include "launcher/ui/DirChooseForm.h"
#include "launcher/ui/MessageBoxes.h"
#include "platform/Paths.h"

namespace torvane {
namespace {

constexpr char kNotAGameFolder[] = "选择目录不是有效的传奇根目录";
constexpr char kNotAGameFolderHelp[] =
    "　　选择目录不是有效的传奇根目录，请选择列表中\r\n"
    "的传奇目录或者点击“深度搜索...”或“手工选择”\r\n"
    "进行传奇目录查找";
constexpr char kCannotUseFolder[] = "无法在此目录中创建或写入文件：";
constexpr char kChooseAnother[] = "请选择您有写入权限的目录。";

// The chooser's OK: an empty choice is refused with a warning; otherwise the folder becomes
// the game folder and the launcher is copied into it.
auto ApplyWith(TuClientApp* controller) {
    return [controller](const std::string& selected) {
        TChoiceResult result = ApplyChoice(selected, platform::ExecutablePath());
        // A refusal that carries a problem text is reported as a folder that cannot be written,
        // and the problem is logged; a refusal without one falls through to the next branch.
        if (!result.accepted && !result.problem.empty()) {
            TLogger::AddLog("game folder refused: " + result.problem, llWarning);
            const std::string text = kCannotUseFolder + WithDelimiter(selected);
            if (controller != nullptr) controller->Print(mtError, text);
            QMessageBox::warning(nullptr, "提示",
                                 QString::fromStdString(text + "\r\n" + kChooseAnother));
            return false;
        }
        if (!result.accepted) {
            if (controller != nullptr) controller->Print(mtError, kNotAGameFolder);
            ShowMessageBox(QMessageBox::Warning, "提示", QString::fromUtf8(kNotAGameFolderHelp));
            return false;
        }
        // Only an accepted choice touches the launcher state, and Relocated is only ever set here,
        // never cleared.
        LauncherState().GameDir = result.gameDir;
        if (result.relocated) LauncherState().Relocated = true;
        return true;
    };
}

}  // namespace

bool FindGameFolder(TuClientApp* controller, const std::string& title) {
    std::filesystem::path own = platform::ExecutableDir();
    if (LooksLikeGameFolder(own)) {
        // GameDir keeps a trailing delimiter, which ChangeGameFolder relies on when it appends the
        // executable's file name.
        LauncherState().GameDir = WithDelimiter(own.string());
        return true;
    }
    std::vector<std::string> drives = GetSearchDrives();
    TfrmDirChoose chooser(ApplyWith(controller));
    // The suggested folder is the only one added with the flag set.
    chooser.AddFolder(SuggestFolder(drives, title), true);
    chooser.AddFolder(ReadPublisherPath(WinePrefixes()), false);
    chooser.SetCaption("以下是从您系统中查找到的传奇安装路径：");
    for (const std::string& folder : FindCandidateFolders(drives)) chooser.AddFolder(folder, false);
    // GameDir is not written here but by the chooser's callback.
    return chooser.exec() == QDialog::Accepted;
}

void ChangeGameFolder(TuClientApp* controller) {
    TfrmDirChoose chooser(ApplyWith(controller));
    chooser.AddFolder(LauncherState().GameDir, false);
    chooser.SetCaption("以下是从您当前使用的传奇路径：");
    chooser.exec();
    std::filesystem::path running = platform::ExecutablePath();
    // GameDir ends with a delimiter, so plain concatenation gives the executable's name inside the
    // folder, e.g. "/games/mir/" + "launcher" gives "/games/mir/launcher".
    std::filesystem::path copy = LauncherState().GameDir + running.filename().string();
    // This also runs when the chooser was cancelled; GameDir is then unchanged, and the existence
    // and inequality tests alone decide whether a script is written.
    if (std::filesystem::exists(copy) && running != copy) WriteRestartInFolderScript(running, copy);
}

}  // namespace torvane
