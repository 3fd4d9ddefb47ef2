// Public. What the skin controls know of the application controller. Main thread only.
#pragma once

#include <string>

namespace torvane {

// The operations the skin's buttons call on the controller.
class IuApplication {
public:
    virtual ~IuApplication() = default;
    virtual void StartGame() = 0;
    virtual void CloseLauncher() = 0;
    virtual void ShowRegister() = 0;
    virtual void ShowChangePassword() = 0;
    virtual void ShowGetBackPassword() = 0;
    virtual void OpenURL(const std::string& url) = 0;
    virtual void ShowSettings() = 0;
};

// The controller the skin's buttons reach; none until the controller registers itself.
IuApplication* Application();
void SetApplication(IuApplication* application);

enum TuURLKind { ukCustom, ukHomePage, ukPayPage, ukContactPage };

// Colour of a status message: lime, red, yellow.
enum TMessageType { mtNormal, mtError, mtWaringin };

}  // namespace torvane
