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

#include "cable/windows/CableSetupDialog.h"
#include "programs/svfstepper/shell/SvfStepperDoc.h"
#include "programs/svfstepper/shell/SvfStepperStart.h"
#include "programs/svfstepper/windows/AboutDialog.h"
#include "programs/svfstepper/windows/ChildFrame.h"
#include "programs/svfstepper/windows/MainFrame.h"
#include "programs/svfstepper/windows/SvfOptionsDialog.h"
#include "programs/svfstepper/windows/SvfOutputDialog.h"
#include "programs/svfstepper/windows/SvfPictures.h"
#include "programs/svfstepper/windows/SvfStepperView.h"
#include "programs/svfstepper/windows/TkeHexEditorDialog.h"
#include "stepper/windows/ManualTapDialog.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DescView.h"
#include "stepper/windows/screens/StepperScreens.h"
#include "widgets/ScreenShots.h"
#include "widgets/TextDialogs.h"
#include "widgets/models/RecordingHost.h"

namespace {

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

// Builds one window after another and saves each while it is in the wanted state. The context has
// to be prepared by run.Start before the first window is made from it, and the recording host
// takes the place of real message boxes throughout.
int main(int argc, char** argv)
{
    stepper::StepperScreens run(argc, argv, "SvfStepper", "svfstepper", "svfscreens", &svfstepper::ProgramIcon);
    // A nonzero value stops the program before any window is made and is also its exit code.
    if (run.Refused())
        return run.Refused();
    widgets::ScreenShots& screens = run.Screens();
    svfstepper::SvfStepperContext context(run.Places());
    run.Start(context, &svfstepper::PrepareStart);
    widgets::RecordingHost& host = run.Host();

    const std::string sample = run.WriteSample("chain.svf", kSample);
    {
        // The block ends the main frame's life before the dialogs are shown.
        svfstepper::CMainFrame frame(context, host);
        frame.resize(900, 640);
        frame.show();
        svfstepper::CChildFrame* child = frame.OpenDocument(sample);
        // Without a document the MainFrame picture is still saved, but the SplitPanes one is left
        // out.
        if (child) {
            child->showMaximized();
            widgets::CTextBuffer& buffer = child->Document().Buffer();
            buffer.SetLineMark(6, widgets::kBreakpointMark, true, false);
            child->GetEditView()->Editor().SelectChars(widgets::TextPos{0, 9}, 4);
            child->GetStatusPane()->m_editStatus->setPlainText(QStringLiteral("Breakpoint detected.\n"));
            // The marks and the selection were made directly on the buffer and the editor, so the
            // commands are brought up to date before the picture is taken.
            frame.UpdateCommands();
        }
        screens.Save(QStringLiteral("MainFrame"), frame);
        if (child) {
            child->Split(2, 2);
            // Two rows by two columns give four panes, so index 3 is the last of them.
            child->Panes()[3]->Editor().PlaceCursor(widgets::TextPos{0, 12});
            child->Panes()[3]->Editor().ScrollToLine(widgets::TextPos{0, 12});
            frame.UpdateCommands();
            screens.Save(QStringLiteral("SplitPanes"), frame);
        }
    }
    svfstepper::CSvfOutputDlg output;
    output.SetModeless(false);
    // Three states in a row give the picture moves to show; Pause-DR comes last and is the one
    // that stays marked.
    output.ShowState(svfplayer::kIdle);
    output.ShowState(svfplayer::kDrShift);
    output.ShowState(svfplayer::kDrPause);
    output.ShowValue(svfplayer::Shown::Tms, 1);
    output.ShowValue(svfplayer::Shown::RunTest, 100);
    output.ShowValue(svfplayer::Shown::BitNumber, 96);
    output.ShowValue(svfplayer::Shown::Expected, 1);
    output.ShowValue(svfplayer::Shown::Actual, 1);
    screens.Save(QStringLiteral("Output"), output);
    // The window is saved as it opens first, then once more after this click has unfolded it.
    if (auto* advanced = output.findChild<QPushButton*>(QStringLiteral("advanced")))
        advanced->click();
    screens.Save(QStringLiteral("OutputAdvanced"), output);
    svfstepper::CAboutDlg about;
    screens.Save(QStringLiteral("About"), about);
    svfstepper::CSvfOptionsDlg svfOptions(host);
    svfOptions.SetModeless(false);
    screens.Save(QStringLiteral("SvfOptions"), svfOptions);
    // The string is built from a plain literal and so ends at the first zero byte; the bytes
    // behind the text must stay nonzero to reach the file.
    const std::string tke = run.WriteSample("board.tke", "TKE 1.0 board image\r\n\x01\x02\x7f\xfe");
    svfstepper::CTkeHexEditorDlg tkeEditor(host);
    tkeEditor.SetModeless(false);
    tkeEditor.Load(tke);
    screens.Save(QStringLiteral("TkeHexEditor"), tkeEditor);

    // The Manual TAP Operations window of a Mini Step and its tools, without a cable.
    const std::string sdr = "SDR 96 TDI (FFFFFFFFFFFFFFFFFFFFFFFF)\r\n  TDO (1A5C0EFB2B6D1EFB3C7E2EFB);";
    stepper::ManualTapSetup tapSetup;
    tapSetup.host = &host;
    // The same first id as kFirstStateId in the Output window, so both number their state controls
    // alike.
    tapSetup.firstId = 203;
    tapSetup.numberedLog = true;
    stepper::CManualTAPDlg manual(tapSetup);
    manual.Open(sdr, sdr, stepper::TapState::RunTestIdle, true);
    // The window is opened in Run-Test/Idle and then moved, so the diagram shows Shift-DR with the
    // SDR statement.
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
    // Written before the second shift dialog is built; the first was made and saved without this
    // entry.
    host.profile["TAP SRL Setting/Display Options"] = "BINARY";
    {
        stepper::CSrlFunctionsDlg srl(stepper::TapState::ShiftIR, srlSetup);
        srl.SetPresetLine("SIR 22 TDI (010101) TDO (010101) MASK (030303);");
        screens.Save(QStringLiteral("SrlFunctionsBinary"), srl);
    }
    stepper::CRunTestIdleDlg idle(host, nullptr, false);
    idle.SetPresetLine("RUNTEST IDLE 100 TCK 1.00E-003 SEC;");
    screens.Save(QStringLiteral("RunTestIdle"), idle);
    // The shared cable setup knows nothing of the slave SPI box, so it is added here, with a
    // handler that does nothing because the picture needs the box alone.
    run.SaveCableScreens([](CCableSetupDlg& setup) {
        setup.AddOption(QStringLiteral("Using &Slave SPI Interface Connection"), "slaveSpi", [](bool) {});
    });
    return run.Result();
}
