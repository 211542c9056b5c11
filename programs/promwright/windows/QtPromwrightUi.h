#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

#include "programs/promwright/app/PromwrightUi.h"
#include "widgets/models/WidgetHost.h"

class Inifile;

namespace promwright {

// The program's seam shown in windows: message boxes with the program's
// caption, the status window, the file choosers and the value popups. A
// call from a generation's worker runs on the GUI thread while the worker
// waits.
class QtPromwrightUi : public PromwrightUi {
public:
    // owner: the object whose thread is the GUI thread (the application).
    explicit QtPromwrightUi(QObject& owner) : m_owner(owner) {}
    void SetParentWindow(QWidget* parent) { m_parent = parent; }
    // Where status lines go (the main window's status window).
    std::function<void(const std::string&)> statusSink;

    void Show(Kind kind, const std::string& text) override;
    int AskYesNo(const std::string& text, bool withCancel) override;
    void SetBusy(bool busy) override;
    std::string ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                           const std::string& filter) override;
    int PopupPick(const std::vector<std::string>& choices, const Groups& groups) override;
    bool EditEncryptionKey(std::string& keyText, bool& hexForm, const std::string& part) override;
    void ShowSplash(bool show) override;
    void SplashMessage(const std::string& text) override;

private:
    QObject& m_owner;
    QPointer<QWidget> m_parent;
    QPointer<QWidget> m_splash;
    int m_busy = 0;
};

// The widgets' settings and boxes over the program's ini file.
class PromwrightWidgetHost : public widgets::WidgetHost {
public:
    PromwrightWidgetHost(Inifile& ini, PromwrightUi& ui) : m_ini(ini), m_ui(ui) {}
    std::string GetProfileString(const std::string& section, const std::string& entry,
                                 const std::string& fallback) override;
    int GetProfileInt(const std::string& section, const std::string& entry, int fallback) override;
    bool WriteProfileString(const std::string& section, const std::string& entry, const std::string& value) override;
    bool WriteProfileInt(const std::string& section, const std::string& entry, int value) override;
    void ShowMessageBox(const std::string& text) override;
    bool AskYesNo(const std::string& question) override;
    void LogMessage(const std::string& text) override;

private:
    Inifile& m_ini;
    PromwrightUi& m_ui;
};

} // namespace promwright
