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

#include "cable/windows/CableSetupDialog.h"
#include "programs/staplstepper/shell/StaplStepperDoc.h"
#include "programs/staplstepper/shell/StaplStepperStart.h"
#include "programs/staplstepper/windows/AboutDialog.h"
#include "programs/staplstepper/windows/ChildFrame.h"
#include "programs/staplstepper/windows/ConvertSvfDialog.h"
#include "programs/staplstepper/windows/MainFrame.h"
#include "programs/staplstepper/windows/ManualTapDialog.h"
#include "programs/staplstepper/windows/OutputInfoDialog.h"
#include "programs/staplstepper/windows/StaplPictures.h"
#include "programs/staplstepper/windows/StaplStepperView.h"
#include "stepper/windows/LogFileOptionsDialog.h"
#include "stepper/windows/RunTestIdleDialog.h"
#include "stepper/windows/SrlFunctionsDialog.h"
#include "stepper/windows/StepperOptionsDialog.h"
#include "stepper/windows/TapDiagramView.h"
#include "widgets/DescView.h"
#include "stepper/windows/screens/StepperScreens.h"
#include "widgets/ScreenShots.h"
#include "widgets/StatusControls.h"
#include "widgets/TextDialogs.h"
#include "widgets/models/RecordingHost.h"

namespace {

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

// Builds each window in turn, fills it directly with fixture values and saves it at once; no debug
// run, conversion or cable is started by the code here. Each name given to Save becomes part of a
// file name, so two windows with the same name would write to the same picture.
int main(int argc, char** argv)
{
    stepper::StepperScreens run(argc, argv, "StaplStepper", "staplstepper", "staplscreens", &staplstepper::ProgramIcon);
    // A nonzero value is both the sign to stop and the exit code, and it is returned before the
    // context or a window exists.
    if (run.Refused())
        return run.Refused();
    widgets::ScreenShots& screens = run.Screens();
    staplstepper::StaplStepperContext context(run.Places());
    run.Start(context, &staplstepper::PrepareStart);
    widgets::RecordingHost& host = run.Host();

    const std::string sample = run.WriteSample("board.stp", kSample);
    {
        // Lives in its own block, so the frame and its documents are destroyed before the later
        // dialogs are made, while the context and host they refer to still exist.
        staplstepper::CMainFrame frame(context, host);
        frame.resize(900, 640);
        frame.show();
        staplstepper::CChildFrame* child = frame.OpenDocument(sample);
        // If the sample does not open, the main frame is still pictured, but without marks and
        // status text, and Find, Replace and Go To are skipped.
        if (child) {
            child->showMaximized();
            widgets::CTextBuffer& buffer = child->Document().Buffer();
            buffer.SetLineMark(4, widgets::kBreakpointMark, true, false);
            buffer.SetLineMark(9, 0x2, true, true);
            child->GetEditView()->Editor().PlaceCursor(widgets::TextPos{4, 5});
            child->GetEditView()->Editor().SetSelection(widgets::TextPos{4, 5}, widgets::TextPos{10, 5});
            // Written straight into the pane, as no run has checked the sample's CRC statement.
            child->GetStatusPane()->m_editStatus->setPlainText(
                QStringLiteral("CRC matched: CRC value = 1234\nNOTE \"DEVICE\" = \"SF256\""));
            frame.UpdateCommands();
        }
        screens.Save(QStringLiteral("MainFrame"), frame);
        if (child) {
            auto* view = child->GetEditView();
            // These dialogs are children of the view but live on the stack. They are destroyed at
            // the end of this block, before the frame, so the view never tries to delete them
            // itself.
            widgets::CFindTextDlg find(*view, view);
            find.m_text = "DRSCAN";
            // Called after the fields are set, so that the dialog shows them.
            find.Load();
            screens.Save(QStringLiteral("Find"), find);
            widgets::CReplaceTextDlg replace(*view, view);
            replace.m_text = "DRSCAN";
            replace.m_replacement = "IRSCAN";
            replace.m_scope = 0;
            replace.Load();
            screens.Save(QStringLiteral("Replace"), replace);
            widgets::CGoToLineDlg go(*view, view);
            screens.Save(QStringLiteral("GoTo"), go);
        }
    }
    staplstepper::CConvertSVFtoSTAPLDlg convert(host, context.ProgramDirectory);
    // The paths are only text for the picture. The fields are found by object name, and findChild
    // gives null for an unknown one, so a renamed field must be renamed here too.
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
    // The same scan in both notations: 8 bits of hexadecimal 16, as a STAPL statement and as an
    // SVF command.
    manual.Open("IRSCAN 8, $16;", "SIR 8 TDI(16);\r\n", stapl::TapState::RunTestIdle, true);
    // Moves the diagram on from Run-Test/Idle, to the state in which an instruction scan shifts
    // its bits.
    manual.Diagram()->MoveTo(stapl::TapState::ShiftIR);
    screens.Save(QStringLiteral("ManualTap"), manual);
    stepper::CSrlFunctionsDlg::Setup srlSetup;
    srlSetup.host = &host;
    stepper::CSrlFunctionsDlg srl(stapl::TapState::ShiftIR, srlSetup);
    // With MASK (FF) all 8 bits of the expected 1D count in the compare.
    srl.SetPresetLine("SIR 8 TDI (16) TDO (1D) MASK (FF);");
    screens.Save(QStringLiteral("SrlFunctions"), srl);
    stepper::CRunTestIdleDlg idle(host, nullptr, false);
    // Asks for 3 clocks and at least 1.00E-03 seconds, that is 1 ms, in the idle state.
    idle.SetPresetLine("RUNTEST IDLE 3 TCK 1.00E-03 SEC;");
    screens.Save(QStringLiteral("RunTestIdle"), idle);
    staplstepper::COutputInfoDlg output;
    output.SetModeless(false);
    output.ShowState(stapl::TapState::PauseDR, true);
    // The counter has eight places with leading zeros, so this shows as 00000020.
    output.SetPulses(20);
    // The two differing values, 1 and 0, picture a failed compare at bit 12.
    output.SetCompare(12, 1, 0);
    output.AddOrUpdateWatch("I", "5");
    screens.Save(QStringLiteral("OutputInformation"), output);
    // The dialog starts folded, with its variables list hidden, so the picture above lacks the
    // watch I = 5. The click unfolds it for the second picture; the button is a toggle, so the
    // order of the two saves matters.
    output.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
    screens.Save(QStringLiteral("OutputInformationAdvanced"), output);

    // The painted controls the debugger's windows are made of.
    QWidget controls;
    // The layout belongs to controls, and addWidget makes each widget a child of it, so everything
    // made with new below is deleted with controls.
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
    // Four places with leading zeros give 0007, beside the plain 42 and the negative value.
    zeros->SetValue(7);
    count->setAccessibleName(QStringLiteral("Count"));
    negative->setAccessibleName(QStringLiteral("Negative"));
    zeros->setAccessibleName(QStringLiteral("Leading zeros"));
    grid->addWidget(count, 1, 0);
    grid->addWidget(negative, 1, 1);
    grid->addWidget(zeros, 1, 2);
    auto* status = new widgets::CDescView;
    status->m_editStatus->setPlainText(QStringLiteral("Exit code = 0 ... Process Done. No Error."));
    status->setMinimumHeight(80);
    // Spans all three columns, below the row of buttons and the row of digits.
    grid->addWidget(status, 2, 0, 1, 3);
    screens.Save(QStringLiteral("Controls"), controls);
    run.SaveCableScreens();
    // Read after the last picture, as its value becomes the exit code of the process.
    return run.Result();
}
