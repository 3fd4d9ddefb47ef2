// launcher-driver: plays a player's part at the launcher's windows from outside, as another
// Windows program: it finds the windows by their titles, clicks the skin's controls where the
// skin places them and types into the window that has the focus. It knows nothing of the
// launcher's insides; what the steps achieve is checked elsewhere (files, simulators).
//
//   launcher-driver [--patience SECONDS] SKIN_FOLDER STEP...
//
// Steps, done in order (a window is a visible top-level window whose title is TITLE or starts
// with TITLE and " - "):
//   main=TITLE      wait for the launcher's main window: the window of that title whose size is
//                   the skin's window size, or minimised; later steps act on it
//   dialog=TITLE    wait for another window of the launcher with that title; it becomes the
//                   window keys and text go to
//   other           wait for any other window of the launcher (a message box); likewise
//   click=CONTROL   a left click at the middle of the skin's control of that name in the main
//                   window (the main window gets the keys again)
//   type=TEXT       the text, one character message each
//   key=NAME        tab, space, return, escape, home, down or up, pressed and released
//   restore         the main window shown again from the taskbar
//   close-others    closes the launcher's other windows until none is left
//   ended=NAME      wait until no process of that program file name is left
//   kill=NAME       ends every process of that program file name (cleaning up after a failure)
// Waits give up after the patience (default 60 s). Exit status 0 when every step was done,
// 1 when one could not be (it says which), 2 for a wrong command line.
#include <windows.h>
// After windows.h:
#include <shellapi.h>
#include <tlhelp32.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "launcher/ui/skin/SkinDescription.h"

namespace {

using Clock = std::chrono::steady_clock;

std::string Utf8(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string bytes(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), bytes.data(), size,
                        nullptr, nullptr);
    return bytes;
}

struct StepFailed : std::runtime_error {
    using std::runtime_error::runtime_error;
};

struct Rectangle {
    int left = 0, top = 0, width = 0, height = 0;
};

// The skin's window size and control places, from its description.
class SkinLayout {
public:
    explicit SkinLayout(const std::wstring& folder) {
        std::ifstream in(std::filesystem::path(folder) / torvane::kSkinDescriptionName,
                         std::ios::binary);
        if (!in) throw std::invalid_argument("no skin.ini in " + Utf8(folder));
        const std::string text{std::istreambuf_iterator<char>(in),
                               std::istreambuf_iterator<char>()};
        const torvane::TSkinDescription skin = torvane::ParseSkinDescription(text);
        form_ = Place(skin.form);
        for (const auto& control : skin.controls) controls_[control.name] = Place(control);
    }
    const Rectangle& Form() const { return form_; }
    const Rectangle& Control(const std::string& name) const {
        const auto found = controls_.find(name);
        if (found == controls_.end()) throw StepFailed("the skin has no control " + name);
        return found->second;
    }

private:
    static Rectangle Place(const torvane::TSkinEntry& entry) {
        return {entry.Integer("Left").value_or(0), entry.Integer("Top").value_or(0),
                entry.Integer("Width").value_or(0), entry.Integer("Height").value_or(0)};
    }
    Rectangle form_;
    std::map<std::string, Rectangle> controls_;
};

std::wstring TitleOf(HWND window) {
    wchar_t title[512] = {};
    GetWindowTextW(window, title, static_cast<int>(std::size(title)));
    return title;
}

bool TitleMatches(HWND window, const std::wstring& title) {
    const std::wstring shown = TitleOf(window);
    return shown == title || shown.rfind(title + L" - ", 0) == 0;
}

BOOL CALLBACK AddVisible(HWND window, LPARAM list) {
    if (IsWindowVisible(window)) reinterpret_cast<std::vector<HWND>*>(list)->push_back(window);
    return TRUE;
}

// The visible top-level windows, topmost first.
std::vector<HWND> VisibleWindows() {
    std::vector<HWND> windows;
    EnumWindows(AddVisible, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

DWORD ProcessOf(HWND window) {
    DWORD process = 0;
    GetWindowThreadProcessId(window, &process);
    return process;
}

// The size the window has when it is neither minimised nor maximised.
std::pair<int, int> NormalSize(HWND window) {
    WINDOWPLACEMENT placement{};
    placement.length = sizeof placement;
    GetWindowPlacement(window, &placement);
    const RECT& r = placement.rcNormalPosition;
    return {r.right - r.left, r.bottom - r.top};
}

// Process ids of the running programs whose file name is `name` (any letter case).
std::vector<DWORD> ProcessesNamed(const std::wstring& name) {
    std::vector<DWORD> found;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return found;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot, &entry); more;
         more = Process32NextW(snapshot, &entry)) {
        if (lstrcmpiW(entry.szExeFile, name.c_str()) == 0) found.push_back(entry.th32ProcessID);
    }
    CloseHandle(snapshot);
    return found;
}

class Driver {
public:
    Driver(SkinLayout skin, std::chrono::seconds patience)
        : skin_(std::move(skin)), patience_(patience) {}

    void Do(const std::wstring& step) {
        const auto equals = step.find(L'=');
        const std::wstring verb = step.substr(0, equals);
        const std::wstring value = equals == std::wstring::npos ? L"" : step.substr(equals + 1);
        const std::map<std::wstring, std::function<void()>> verbs = {
            {L"main", [&] { FindMain(value); }},
            {L"dialog",
             [&] {
                 Focus(WaitFor("a window " + Utf8(value),
                               [&](HWND w) { return w != main_ && TitleMatches(w, value); }));
             }},
            {L"other",
             [&] { Focus(WaitFor("another window", [&](HWND w) { return w != main_; })); }},
            {L"click", [&] { Click(skin_.Control(Utf8(value))); }},
            {L"type", [&] { Type(value); }},
            {L"key", [&] { Press(value); }},
            {L"restore", [&] { Restore(); }},
            {L"close-others", [&] { CloseOthers(); }},
            {L"ended",
             [&] {
                 WaitUntil("the end of " + Utf8(value),
                           [&] { return ProcessesNamed(value).empty(); });
             }},
            {L"kill", [&] { Kill(value); }},
        };
        const auto action = verbs.find(verb);
        if (action == verbs.end()) throw std::invalid_argument("unknown step " + Utf8(step));
        action->second();
        // Lets the launcher take in one step before the next comes.
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
    }

private:
    void WaitUntil(const std::string& what, const std::function<bool()>& done) {
        for (const auto end = Clock::now() + patience_; !done();) {
            if (Clock::now() > end) throw StepFailed("waited in vain for " + what);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // The first visible window of the launcher (once its main window is known) that `fits`.
    HWND WaitFor(const std::string& what, const std::function<bool(HWND)>& fits) {
        HWND found = nullptr;
        WaitUntil(what, [&] {
            for (HWND window : VisibleWindows()) {
                if ((main_ == nullptr || ProcessOf(window) == ProcessOf(main_)) && fits(window)) {
                    found = window;
                    return true;
                }
            }
            return false;
        });
        return found;
    }

    void FindMain(const std::wstring& title) {
        const std::pair<int, int> size{skin_.Form().width, skin_.Form().height};
        main_ = nullptr;
        try {
            main_ = WaitFor("the main window " + Utf8(title), [&](HWND w) {
                // Minimised (as after a game start) it keeps no size of its own under Wine.
                return TitleMatches(w, title) && (NormalSize(w) == size || IsIconic(w));
            });
        } catch (const StepFailed& failure) {
            std::wstring seen;
            for (HWND window : VisibleWindows()) {
                const auto [width, height] = NormalSize(window);
                seen += L" " + Describe(window) + L" " + std::to_wstring(width) + L"x" +
                        std::to_wstring(height) + (IsIconic(window) ? L" minimised;" : L";");
            }
            throw StepFailed(failure.what() + std::string(" (visible:") + Utf8(seen) + ")");
        }
        Focus(main_);
    }

    void Focus(HWND window) {
        keys_ = window;
        SetForegroundWindow(window);
    }

    void RequireMain() const {
        if (main_ == nullptr) throw std::invalid_argument("a main=TITLE step must come first");
    }

    void Click(const Rectangle& control) {
        RequireMain();
        Focus(main_);
        const LPARAM at =
            MAKELPARAM(control.left + control.width / 2, control.top + control.height / 2);
        PostMessageW(main_, WM_MOUSEMOVE, 0, at);
        PostMessageW(main_, WM_LBUTTONDOWN, MK_LBUTTON, at);
        PostMessageW(main_, WM_LBUTTONUP, 0, at);
    }

    void Type(const std::wstring& text) {
        RequireMain();
        for (wchar_t c : text) PostMessageW(keys_, WM_CHAR, c, 1);
    }

    void Press(const std::wstring& name) {
        RequireMain();
        static const std::map<std::wstring, WPARAM> kKeys = {
            {L"tab", VK_TAB},       {L"space", VK_SPACE}, {L"return", VK_RETURN},
            {L"escape", VK_ESCAPE}, {L"home", VK_HOME},   {L"down", VK_DOWN},
            {L"up", VK_UP}};
        const auto key = kKeys.find(name);
        if (key == kKeys.end()) throw std::invalid_argument("unknown key " + Utf8(name));
        const LPARAM scan = static_cast<LPARAM>(MapVirtualKeyW(key->second, MAPVK_VK_TO_VSC)) << 16;
        PostMessageW(keys_, WM_KEYDOWN, key->second, scan | 1);
        PostMessageW(keys_, WM_KEYUP, key->second, scan | 1 | (1u << 30) | (1u << 31));
    }

    void Restore() {
        RequireMain();
        ShowWindow(main_, SW_RESTORE);
        Focus(main_);
    }

    void CloseOthers() {
        RequireMain();
        std::wstring last;
        try {
            WaitUntil("the other windows to close", [&] {
                const std::vector<HWND> others = OtherWindows();
                if (others.empty()) return true;
                // A window that a modal one blocks ignores the request until that one has
                // closed, whichever lies on top: each round asks every window.
                last = Describe(others.front());
                for (HWND window : others) PostMessageW(window, WM_CLOSE, 0, 0);
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                return false;
            });
        } catch (const StepFailed& failure) {
            throw StepFailed(failure.what() + std::string(" (still open: ") + Utf8(last) + ")");
        }
        Focus(main_);
    }

    // The launcher's visible windows other than the main one, topmost first.
    std::vector<HWND> OtherWindows() const {
        std::vector<HWND> others;
        for (HWND window : VisibleWindows())
            if (window != main_ && ProcessOf(window) == ProcessOf(main_)) others.push_back(window);
        return others;
    }

    static std::wstring Describe(HWND window) {
        wchar_t name[256] = {};
        GetClassNameW(window, name, static_cast<int>(std::size(name)));
        return L"\"" + TitleOf(window) + L"\" of class " + name;
    }

    static void Kill(const std::wstring& name) {
        for (DWORD id : ProcessesNamed(name)) {
            if (HANDLE process = OpenProcess(PROCESS_TERMINATE | SYNCHRONIZE, FALSE, id)) {
                TerminateProcess(process, 1);
                WaitForSingleObject(process, 10000);
                CloseHandle(process);
            }
        }
    }

    SkinLayout skin_;
    std::chrono::seconds patience_;
    HWND main_ = nullptr;
    HWND keys_ = nullptr;
};

int Run(std::vector<std::wstring> words) {
    std::chrono::seconds patience(60);
    if (words.size() >= 2 && words[0] == L"--patience") {
        patience = std::chrono::seconds(std::stoi(words[1]));
        words.erase(words.begin(), words.begin() + 2);
    }
    if (words.size() < 2) throw std::invalid_argument("a skin folder and steps are needed");
    Driver driver(SkinLayout(words[0]), patience);
    for (std::size_t i = 1; i < words.size(); ++i) {
        std::printf("launcher-driver: %s\n", Utf8(words[i]).c_str());
        std::fflush(stdout);
        try {
            driver.Do(words[i]);
        } catch (const StepFailed& failure) {
            std::printf("launcher-driver: step %s failed: %s\n", Utf8(words[i]).c_str(),
                        failure.what());
            return 1;
        }
    }
    return 0;
}

}  // namespace

int main() {
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::wstring> words(arguments + 1, arguments + count);
    LocalFree(arguments);
    try {
        return Run(std::move(words));
    } catch (const std::exception& error) {
        std::fprintf(stderr,
                     "launcher-driver: %s\nusage: launcher-driver [--patience SECONDS] "
                     "SKIN_FOLDER STEP...\n",
                     error.what());
        return 2;
    }
}
