#pragma once

// What both steppers' screens programs start from and end with: the
// folder and suffix from the command line, a display to show windows on,
// the pictures' saver, a private folder holding the program's places and
// its sample file; at the end the cable setup in the steppers' form and the
// list of several finds.

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "base/PrivateTempDir.h"
#include "cable/RecordingCableHost.h"
#include "cable/windows/CableSetupDialog.h"
#include "stepper/StepperStart.h"
#include "widgets/ScreenShots.h"
#include "widgets/models/RecordingHost.h"

namespace stepper {

// A start-up that asks and shows nothing.
struct QuietStartupUi : StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(StepperContext&, std::string&) override { return false; }
};

class StepperScreens {
public:
    // `program` names the pictures ("SvfStepper"), `exe` the program's
    // file ("svfstepper") and its screens program ("svfstepper_screens"),
    // `privateFolder` the private folder's name ("svfscreens"), `icon` the
    // program's icon, which its windows take as the program itself gives it.
    StepperScreens(int& argc, char** argv, const char* program, const char* exe, const char* privateFolder,
                   QIcon (*icon)())
        : m_program(program), m_exe(exe), m_dir(privateFolder)
    {
        const std::string self = m_exe + "_screens";
        if (argc < 3) {
            std::fprintf(stderr, "usage: %s <folder> <suffix>\n", self.c_str());
            m_refused = 2;
            return;
        }
        if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
            std::fprintf(stderr, "%s: no display to show windows on (run it under xvfb-run -a)\n", self.c_str());
            m_refused = 1;
            return;
        }
        m_host.answer = false;
        m_app.emplace(argc, argv);
        QApplication::setWindowIcon(icon());
        const QString folder = QString::fromLocal8Bit(argv[1]);
        if (!QDir().mkpath(folder)) {
            m_refused = 1;
            return;
        }
        m_screens.emplace(folder, QString::fromLocal8Bit(argv[2]), QString::fromUtf8(program), self);
    }

    // The program's start-up on its context, asking and showing nothing.
    template <class Context, class CommandLine>
    void Start(Context& context, bool (*prepare)(Context&, StartupUi&, const CommandLine&))
    {
        prepare(context, m_ui, CommandLine{});
        StartLog(context, m_ui);
    }
    // The windows' host: every question answered No.
    widgets::RecordingHost& Host() { return m_host; }

    // Zero when the pictures can be taken; else the code to end with.
    int Refused() const { return m_refused; }
    widgets::ScreenShots& Screens() { return *m_screens; }
    // 0 when every picture was written.
    int Result() const { return m_screens->Failures() == 0 ? 0 : 1; }

    // The program beneath bin/ of the private folder, its profile and state
    // beside it.
    StartPlaces Places() const
    {
        StartPlaces places;
        places.exePath = m_dir.Path() + "/bin/" + m_exe;
        places.profilePath = m_dir.Path() + "/" + m_program + ".ini";
        places.stateDir = m_dir.Path() + "/state";
        std::filesystem::create_directories(m_dir.Path() + "/bin");
        return places;
    }

    // The sample written into the private folder; its path.
    std::string WriteSample(const std::string& name, const char* text) const
    {
        const std::string path = m_dir.Path() + "/" + name;
        if (FILE* f = std::fopen(path.c_str(), "wb")) {
            std::fputs(text, f);
            std::fclose(f);
        }
        return path;
    }

    // The cable setup in the steppers' form (`extra` adds the program's own
    // boxes) and the list of several finds.
    void SaveCableScreens(const std::function<void(CCableSetupDlg& setup)>& extra = {})
    {
        cablelink::RecordingCableHost cableHost;
        cableHost.settings = {{"Cable", "SIM"},
                              {"Port", "0x0378"},
                              {"KeyPort", "TRUE"},
                              {"TRST Connected", "TRUE"},
                              {"Active State", "HIGH"}};
        CCableSetupDlg setup(cableHost, cablelink::StepperCableVariant());
        if (extra)
            extra(setup);
        setup.Start();
        m_screens->Save(QStringLiteral("CableSetup"), setup);
        CCableDetectedListDlg list;
        list.SetCableList({{"USB2", "FTUSB-0", "FT2232H Location 0101 Serial board0"},
                           {"USB2", "FTUSB-1", "FT2232H Location 0102 Serial board1"},
                           {"BRENVOK", "0x0378", ""}});
        QTimer::singleShot(0, &list, [&] {
            m_screens->Save(QStringLiteral("CableDetectedList"), list);
            list.reject();
        });
        list.exec();
    }

private:
    std::string m_program, m_exe;
    bkit::PrivateTempDir m_dir;
    int m_refused = 0;
    QuietStartupUi m_ui;
    widgets::RecordingHost m_host;
    std::optional<QApplication> m_app;
    std::optional<widgets::ScreenShots> m_screens;
};

} // namespace stepper
