// Shows Tarkon_Fleet's windows with fixture data and saves each as
// <folder>/TarkonFleet<window><suffix>.png. Run under a display (xvfb-run
// in the tests); QT_SCALE_FACTOR=2 gives the @2x pictures.
#include <QApplication>
#include <QTimer>

#include <string>

#include "base/PrivateTempDir.h"
#include "platform/system/Clock.h"
#include "programs/fleet/BoardSetupForm.h"
#include "programs/fleet/ChildLauncher.h"
#include "programs/fleet/FleetCables.h"
#include "programs/fleet/FleetOutput.h"
#include "programs/fleet/FleetSettings.h"
#include "programs/fleet/FleetView.h"
#include "programs/fleet/windows/AboutFleetDialog.h"
#include "programs/fleet/windows/BoardSetupDialog.h"
#include "programs/fleet/windows/FileOptionsDialog.h"
#include "programs/fleet/windows/FleetMainFrame.h"
#include "programs/fleet/windows/FleetPictures.h"
#include "programs/fleet/windows/FleetWidgetHost.h"
#include "programs/fleet/windows/FleetViewForm.h"
#include "programs/fleet/windows/QtFleetUi.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "widgets/models/RecordingHost.h"
#include "widgets/tests/ScreenPictures.h"

namespace {

// Two FTDI cables and an EZ-USB one, none of them opened for real.
class ShownCables final : public fleet::FleetCables {
public:
    void Search() override {}
    // The same fixed list at each call, so the pictures do not depend on what is plugged in.
    std::vector<fleet::UsbCableEntry> List() override
    {
        return {{"EzUSB-0", "bus 1 port 1"}, {"FTUSB-0", "bus 2 port 1"}, {"FTUSB-1", "bus 2 port 2"}};
    }
    // Reports 0 without touching a cable, and UsbOpen stays false.
    int Open(const std::string&, const std::string&, const std::string&, const std::string&) override { return 0; }
    void ReleaseLock() override {}
    std::string OpenCause() override { return {}; }
    bool UsbOpen() override { return false; }
    void CloseUsb() override {}
    void SetMaxLockWait(unsigned int) override {}
};

// Lets a FleetView be built without a program to run: each start is refused with 0 and a reason,
// and Wait gives back a default status.
class NoChildren final : public fleet::ChildLauncher {
public:
    int Start(const std::string&, const std::vector<std::string>&, const std::string&, std::string& error) override
    {
        error = "not in the screens";
        return 0;
    }
    fleet::ChildStatus Wait(int, std::chrono::milliseconds) override { return {}; }
};

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // As the program does before any window: each of them shows its picture.
    QApplication::setWindowIcon(fleet::FleetIcon());
    // Tested after QApplication is made, because Qt takes its own options, such as -platform, out
    // of argc and argv.
    if (argc < 3) {
        std::fprintf(stderr, "usage: fleet_screens <folder> <@1x|@2x>\n");
        return 2;
    }
    widgets::test::ScreenPictures s(QStringLiteral("fleet_screens"), QString::fromLocal8Bit(argv[1]),
                                    QString::fromLocal8Bit(argv[2]), QStringLiteral("TarkonFleet"));
    bkit::PrivateTempDir folder("fleet_screens");
    // The settings live in an ini file in the private folder, so the user's own are neither shown
    // nor changed.
    fleet::FleetSettings settings(folder.Path() + "/tarkon_fleet.ini");
    settings.programDir = folder.Path();
    fleet::QtFleetUi ui;
    fleet::FleetOutput output(ui);
    ShownCables cables;
    NoChildren children;
    fleet::FleetView view(ui, output, children, cables, platform::GetClock(), {folder.Path(), ""});

    {
        // A job of six boards after a parallel run: board 5 failed.
        fleet::CMainFrame frame({settings, output, cables, ui, view});
        // Ports count from 0 and boards from 1: board 1 gets FTUSB-0 and board 6 gets FTUSB-5.
        for (int k = 1; k <= 6; ++k) {
            view.ToggleBoard(k);
            view.ApplyBoardSetup(k, {"/jobs/line/board.xcf", "", "Fixture " + std::to_string(k), "USB2",
                                     "FTUSB-" + std::to_string(k - 1), ""});
        }
        view.ClickModeButton();
        ui.ShowComment("Night shift, lot 7");
        ui.ShowLotNumber("L-2027-07");
        // These calls come from the GUI thread, where QtFleetUi runs them at once, so the form is
        // up to date when it is saved. Board 5 shows 11 passes and 1 failure, the others 12 and 0;
        // each adds up to the process counter of 12.
        for (int k = 1; k <= 6; ++k) {
            ui.ShowBoard(k, k == 5 ? fleet::BoardState::Fail : fleet::BoardState::Pass);
            ui.ShowCounters(k, k == 5 ? 11 : 12, k == 5 ? 1 : 0);
        }
        ui.ShowProcessCounter(12);
        ui.AppendStatus("Processing number 1 of 1 times\r\n\r\nProcessing Board1: \r\n\r\n\tProcess Successfull.\r\n"
                        "\tElapsed time:(00:21)\r\n\tReturn Code = 0\r\n\r\nProcessing Board5: \r\n\r\n"
                        "\tProcess Unsuccessfull.\r\n\tElapsed time:(00:24)\r\n\r\n\tError Code = -11 "
                        "(Verification Failed.)\r\n");
        ui.SetTitle("/jobs/line/station.job*");
        // Sized after the form is filled, so the hint is taken from what it now shows.
        frame.resize(frame.sizeHint());
        s.Save(QStringLiteral("MainFrame"), frame);
    }
    {
        fleet::BoardSetupForm form(cables, "/jobs/line/Tarkon_Fleet.log", folder.Path());
        // The fields are filled before the dialog is made over the form.
        form.fields = {"/jobs/line/board.xcf", "", "Left fixture", "USB2", "FTUSB-1", "bus 2 port 2"};
        // A recording host stands in for the widgets' host, so this dialog does not use the
        // settings above.
        widgets::RecordingHost host;
        fleet::CBoardSetupDlg dialog(form, host);
        s.Save(QStringLiteral("BoardSetup"), dialog);
    }
    {
        // The three cables of ShownCables, each with its type in front: the EzUSB one is USB, the
        // FTUSB ones are USB2.
        fleet::CCableDetectedListDlg dialog({{"USB", "EzUSB-0", "bus 1 port 1"},
                                             {"USB2", "FTUSB-0", "bus 2 port 1"},
                                             {"USB2", "FTUSB-1", "bus 2 port 2"}});
        s.Save(QStringLiteral("CableDetectedList"), dialog);
    }
    {
        chainview::RepetitionFields fields;
        fields.repeatCount = 10;
        fields.stopOnErrorCount = 2;
        fields.maxProcessCounter = 500;
        chainwindows::CRepetitiveDownloadDlg dialog(fields);
        s.Save(QStringLiteral("RepetitiveDownload"), dialog);
    }
    {
        // This dialog gets the program's own host, over the private ini file.
        fleet::FleetWidgetHost host(settings, output);
        fleet::CFileOptionsDlg dialog(settings, host, "/jobs/line/Tarkon_Fleet.log");
        s.Save(QStringLiteral("FileOptions"), dialog);
    }
    {
        fleet::CAboutDlg dialog;
        s.Save(QStringLiteral("About"), dialog);
    }
    // The picture saver's result becomes the exit code.
    return s.Result();
}
