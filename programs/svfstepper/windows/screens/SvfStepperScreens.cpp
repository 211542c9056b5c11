// Shows SvfStepper's windows with fixture data and saves each as
// <folder>/SvfStepper<window><suffix>.png. Run under a display (xvfb-run
// -a in the tests); QT_SCALE_FACTOR=2 gives the @2x pictures, exactly
// twice the @1x ones.
#include <QApplication>
#include <QDir>
#include <QImageReader>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPushButton>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/PrivateTempDir.h"
#include "cable/RecordingCableHost.h"
#include "cable/windows/CableSetupDialog.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/AboutDialog.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "stepper/windows/ManualTapDialog.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DescView.h"
#include "widgets/ScreenShots.h"
#include "widgets/TextDialogs.h"
#include "widgets/models/RecordingHost.h"

namespace {

struct QuietUi : svfstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
};

const char* const kSample = "! The example chain: the IDs, then U3's erase\r\n"
                            "TRST OFF;\r\n"
                            "ENDIR IDLE;\r\n"
                            "ENDDR IDLE;\r\n"
                            "STATE RESET IDLE;\r\n"
                            "SIR 22 TDI (010101) TDO (010101) MASK (030303);\r\n"
                            "SDR 96 TDI (000000000000000000000000)\r\n"
                            "\tTDO (1A5C0EFB2B6D1EFB3C7E2EFB);\r\n"
                            "// erase\r\n"
                            "SIR 22 TDI (0303C3);\r\n"
                            "RUNTEST 100000 TCK;\r\n"
                            "LOOP 3;\r\n"
                            "SDR 8 TDI (00) TDO (00);\r\n"
                            "ENDLOOP;\r\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: svfstepper_screens <folder> <suffix>\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "svfstepper_screens: no display to show windows on (run it under xvfb-run -a)\n");
        return 1;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    widgets::ScreenShots screens(folder, QString::fromLocal8Bit(argv[2]), QStringLiteral("SvfStepper"),
                                 "svfstepper_screens");
    bkit::PrivateTempDir dir("svfscreens");
    svfstepper::StartPlaces places;
    places.exePath = dir.Path() + "/bin/svfstepper";
    places.profilePath = dir.Path() + "/SvfStepper.ini";
    places.stateDir = dir.Path() + "/state";
    std::filesystem::create_directories(dir.Path() + "/bin");
    svfstepper::SvfStepperContext context(places);
    QuietUi ui;
    svfstepper::PrepareStart(context, ui, svfstepper::CommandLine{});
    stepper::StartLog(context, ui);
    widgets::RecordingHost host;
    host.answer = false;

    const std::string sample = dir.Path() + "/chain.svf";
    FILE* f = std::fopen(sample.c_str(), "wb");
    if (f) {
        std::fputs(kSample, f);
        std::fclose(f);
    }
    {
        svfstepper::CMainFrame frame(context, host);
        frame.resize(900, 640);
        frame.show();
        svfstepper::CChildFrame* child = frame.OpenDocument(sample);
        if (child) {
            child->showMaximized();
            widgets::CTextBuffer& buffer = child->Document().Buffer();
            buffer.SetLineMark(6, widgets::kBreakpointMark, true, false);
            child->GetEditView()->Editor().SelectChars(widgets::TextPos{0, 9}, 4);
            child->GetStatusPane()->m_editStatus->setPlainText(QStringLiteral("Breakpoint detected.\n"));
            frame.UpdateCommands();
        }
        screens.Save(QStringLiteral("MainFrame"), frame);
        if (child) {
            child->Split(2, 2);
            child->Panes()[3]->Editor().PlaceCursor(widgets::TextPos{0, 12});
            child->Panes()[3]->Editor().ScrollToLine(widgets::TextPos{0, 12});
            frame.UpdateCommands();
            screens.Save(QStringLiteral("SplitPanes"), frame);
        }
    }
    svfstepper::CSvfOutputDlg output;
    output.SetModeless(false);
    output.ShowState(svfplayer::kIdle);
    output.ShowState(svfplayer::kDrShift);
    output.ShowState(svfplayer::kDrPause);
    output.ShowValue(svfplayer::Shown::Tms, 1);
    output.ShowValue(svfplayer::Shown::RunTest, 100);
    output.ShowValue(svfplayer::Shown::BitNumber, 96);
    output.ShowValue(svfplayer::Shown::Expected, 1);
    output.ShowValue(svfplayer::Shown::Actual, 1);
    screens.Save(QStringLiteral("Output"), output);
    if (auto* advanced = output.findChild<QPushButton*>(QStringLiteral("advanced")))
        advanced->click();
    screens.Save(QStringLiteral("OutputAdvanced"), output);
    svfstepper::CAboutDlg about;
    screens.Save(QStringLiteral("About"), about);

    // The Manual TAP Operations window of a Mini Step and its tools, without a cable.
    const std::string sdr = "SDR 96 TDI (FFFFFFFFFFFFFFFFFFFFFFFF)\r\n  TDO (1A5C0EFB2B6D1EFB3C7E2EFB);";
    stepper::ManualTapSetup tapSetup;
    tapSetup.host = &host;
    tapSetup.firstId = 203;
    tapSetup.numberedLog = true;
    stepper::CManualTAPDlg manual(tapSetup);
    manual.Open(sdr, sdr, stepper::TapState::RunTestIdle, true);
    manual.Diagram()->MoveTo(stepper::TapState::ShiftDR);
    screens.Save(QStringLiteral("ManualTap"), manual);
    stepper::CSrlFunctionsDlg::Setup srlSetup;
    srlSetup.host = &host;
    srlSetup.numberedLog = true;
    {
        stepper::CSrlFunctionsDlg srl(stepper::TapState::ShiftDR, srlSetup);
        srl.SetPresetLine(sdr);
        screens.Save(QStringLiteral("SrlFunctions"), srl);
    }
    host.profile["TAP SRL Setting/Display Options"] = "BINARY";
    {
        stepper::CSrlFunctionsDlg srl(stepper::TapState::ShiftIR, srlSetup);
        srl.SetPresetLine("SIR 22 TDI (010101) TDO (010101) MASK (030303);");
        screens.Save(QStringLiteral("SrlFunctionsBinary"), srl);
    }
    stepper::CRunTestIdleDlg idle(host, nullptr, false);
    idle.SetPresetLine("RUNTEST IDLE 100 TCK 1.00E-003 SEC;");
    screens.Save(QStringLiteral("RunTestIdle"), idle);
    // The cable setup in the steppers' form, and the list of several finds.
    {
        cablelink::RecordingCableHost cableHost;
        cableHost.settings = {{"Cable", "SIM"},
                              {"Port", "0x0378"},
                              {"KeyPort", "TRUE"},
                              {"TRST Connected", "TRUE"},
                              {"Active State", "HIGH"}};
        CCableSetupDlg setup(cableHost, cablelink::StepperCableVariant());
        setup.AddOption(QStringLiteral("Using &Slave SPI Interface Connection"), "slaveSpi", [](bool) {});
        setup.Start();
        screens.Save(QStringLiteral("CableSetup"), setup);
        CCableDetectedListDlg list;
        list.SetCableList({{"USB2", "FTUSB-0", "FT2232H Location 0101 Serial board0"},
                           {"USB2", "FTUSB-1", "FT2232H Location 0102 Serial board1"},
                           {"BRENVOK", "0x0378", ""}});
        QTimer::singleShot(0, &list, [&] {
            screens.Save(QStringLiteral("CableDetectedList"), list);
            list.reject();
        });
        list.exec();
    }
    return screens.Failures() == 0 ? 0 : 1;
}
