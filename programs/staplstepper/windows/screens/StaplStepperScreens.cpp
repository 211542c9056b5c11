// Shows StaplStepper's windows with fixture data and saves each as
// <folder>/StaplStepper<window><suffix>.png. Run under a display (xvfb-run
// -a in the tests); QT_SCALE_FACTOR=2 gives the @2x pictures, exactly
// twice the @1x ones.
#include <QApplication>
#include <QDir>
#include <QGridLayout>
#include <QImageReader>
#include <QLabel>
#include <QLineEdit>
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
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/AboutDialog.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/ManualTapDialog.h"
#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DescView.h"
#include "widgets/ScreenShots.h"
#include "widgets/StatusControls.h"
#include "widgets/TextDialogs.h"
#include "widgets/models/RecordingHost.h"

namespace {

struct QuietUi : staplstepper::StartupUi {
    void InfoBox(const std::string&) override {}
    void MessageBox(const std::string&) override {}
    bool AskLogFileOptions(stepper::StepperContext&, std::string&) override { return false; }
};

const char* const kSample = "' A small program to show the editor\n"
                            "ACTION PROGRAM \"Program the device\" = DO_ERASE, DO_PROGRAM;\n"
                            "PROCEDURE DO_ERASE;\n"
                            "    IRSCAN 8, $0F; 'load the erase instruction\n"
                            "    WAIT 1000 CYCLES, 20 USEC;\n"
                            "    DRSCAN 32 TDI (0);\n"
                            "ENDPROC;\n"
                            "PROCEDURE DO_PROGRAM;\n"
                            "    BOOLEAN DATA[32] = $A5A5FFFF;\n"
                            "    PRINT \"Programming\";\n"
                            "    DRSCAN 32, DATA[31..0];\n"
                            "ENDPROC;\n"
                            "CRC 1234;\n";

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: staplstepper_screens <folder> <suffix>\n");
        return 2;
    }
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "staplstepper_screens: no display to show windows on (run it under xvfb-run -a)\n");
        return 1;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    if (!QDir().mkpath(folder))
        return 1;
    widgets::ScreenShots screens(folder, QString::fromLocal8Bit(argv[2]), QStringLiteral("StaplStepper"),
                                 "staplstepper_screens");
    bkit::PrivateTempDir dir("staplscreens");
    staplstepper::StartPlaces places;
    places.exePath = dir.Path() + "/bin/staplstepper";
    places.profilePath = dir.Path() + "/StaplStepper.ini";
    places.stateDir = dir.Path() + "/state";
    std::filesystem::create_directories(dir.Path() + "/bin");
    staplstepper::StaplStepperContext context(places);
    QuietUi ui;
    staplstepper::PrepareStart(context, ui, staplstepper::CommandLine{});
    stepper::StartLog(context, ui);
    widgets::RecordingHost host;
    host.answer = false;

    const std::string sample = dir.Path() + "/board.stp";
    FILE* f = std::fopen(sample.c_str(), "wb");
    if (f) {
        std::fputs(kSample, f);
        std::fclose(f);
    }
    {
        staplstepper::CMainFrame frame(context, host);
        frame.resize(900, 640);
        frame.show();
        staplstepper::CChildFrame* child = frame.OpenDocument(sample);
        if (child) {
            child->showMaximized();
            widgets::CTextBuffer& buffer = child->Document().Buffer();
            buffer.SetLineMark(4, widgets::kBreakpointMark, true, false);
            buffer.SetLineMark(9, 0x2, true, true);
            child->GetEditView()->Editor().PlaceCursor(widgets::TextPos{4, 5});
            child->GetEditView()->Editor().SetSelection(widgets::TextPos{4, 5}, widgets::TextPos{10, 5});
            child->GetStatusPane()->m_editStatus->setPlainText(
                QStringLiteral("CRC matched: CRC value = 1234\nNOTE \"DEVICE\" = \"SF256\""));
            frame.UpdateCommands();
        }
        screens.Save(QStringLiteral("MainFrame"), frame);
        if (child) {
            auto* view = child->GetEditView();
            widgets::CFindTextDlg find(*view);
            find.m_text = "DRSCAN";
            find.Load();
            screens.Save(QStringLiteral("Find"), find);
            widgets::CReplaceTextDlg replace(*view);
            replace.m_text = "DRSCAN";
            replace.m_replacement = "IRSCAN";
            replace.m_scope = 0;
            replace.Load();
            screens.Save(QStringLiteral("Replace"), replace);
            widgets::CGoToLineDlg go(*view);
            screens.Save(QStringLiteral("GoTo"), go);
        }
    }
    staplstepper::CConvertSVFtoSTAPLDlg convert(host, context.ProgramDirectory);
    convert.findChild<QLineEdit*>(QStringLiteral("source"))->setText(QStringLiteral("/home/user/boards/Board.svf"));
    convert.findChild<QLineEdit*>(QStringLiteral("output"))->setText(QStringLiteral("/home/user/boards/Board.stp"));
    screens.Save(QStringLiteral("ConvertSvf"), convert);
    stepper::CLogFileOptionsDlg options(context.settings, host, context.LogFileName);
    screens.Save(QStringLiteral("LogFileOptions"), options);
    staplstepper::CAboutDlg about;
    screens.Save(QStringLiteral("About"), about);

    // The debugger's windows, without a cable.
    stepper::CStepperOptionsDlg staplOptions(host, stepper::StaplOptionsKind(), QStringLiteral("STAPL Options"),
                                             QStringLiteral("STAPL &Vendor:"));
    screens.Save(QStringLiteral("StaplOptions"), staplOptions);
    staplstepper::ManualTapSetup tapSetup;
    tapSetup.host = &host;
    staplstepper::CManualTAPDlg manual(tapSetup);
    manual.Open("IRSCAN 8, $16;", "SIR 8 TDI(16);\r\n", stapl::TapState::RunTestIdle, true);
    manual.Diagram()->MoveTo(stapl::TapState::ShiftIR);
    screens.Save(QStringLiteral("ManualTap"), manual);
    stepper::CSrlFunctionsDlg::Setup srlSetup;
    srlSetup.host = &host;
    stepper::CSrlFunctionsDlg srl(stapl::TapState::ShiftIR, srlSetup);
    srl.SetPresetLine("SIR 8 TDI (16) TDO (1D) MASK (FF);");
    screens.Save(QStringLiteral("SrlFunctions"), srl);
    stepper::CRunTestIdleDlg idle(host, nullptr, false);
    idle.SetPresetLine("RUNTEST IDLE 3 TCK 1.00E-03 SEC;");
    screens.Save(QStringLiteral("RunTestIdle"), idle);
    staplstepper::COutputInfoDlg output;
    output.SetModeless(false);
    output.ShowState(stapl::TapState::PauseDR, true);
    output.SetPulses(20);
    output.SetCompare(12, 1, 0);
    output.AddOrUpdateWatch("I", "5");
    screens.Save(QStringLiteral("OutputInformation"), output);
    output.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
    screens.Save(QStringLiteral("OutputInformationAdvanced"), output);

    // The painted controls the debugger's windows are made of.
    QWidget controls;
    auto* grid = new QGridLayout(&controls);
    auto* state = new widgets::CColorButton(QStringLiteral("Run-Test/Idle"), Qt::white, QColor(0, 128, 0));
    auto* shift = new widgets::CColorButton(QStringLiteral("Shift-DR"), Qt::black, QColor(255, 224, 96));
    auto* off = new widgets::CColorButton(QStringLiteral("Pause-IR"));
    off->setEnabled(false);
    grid->addWidget(state, 0, 0);
    grid->addWidget(shift, 0, 1);
    grid->addWidget(off, 0, 2);
    auto* count = new widgets::CDigitDisplay;
    count->SetDigits(4);
    count->SetValue(42);
    auto* negative = new widgets::CDigitDisplay;
    negative->SetDigits(3);
    negative->SetValue(-7);
    auto* zeros = new widgets::CDigitDisplay;
    zeros->SetDigits(4);
    zeros->SetLeadingZeros(true);
    zeros->SetValue(7);
    grid->addWidget(count, 1, 0);
    grid->addWidget(negative, 1, 1);
    grid->addWidget(zeros, 1, 2);
    auto* status = new widgets::CDescView;
    status->m_editStatus->setPlainText(QStringLiteral("Exit code = 0 ... Process Done. No Error."));
    status->setMinimumHeight(80);
    grid->addWidget(status, 2, 0, 1, 3);
    screens.Save(QStringLiteral("Controls"), controls);
    // The cable setup in the steppers' form, and the list of several finds.
    {
        cablelink::RecordingCableHost cableHost;
        cableHost.settings = {{"Cable", "SIM"},
                              {"Port", "0x0378"},
                              {"KeyPort", "TRUE"},
                              {"TRST Connected", "TRUE"},
                              {"Active State", "HIGH"}};
        CCableSetupDlg setup(cableHost, cablelink::StepperCableVariant());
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
