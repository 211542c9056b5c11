// Shows Kestrad's windows with fixture data and saves each as
// <folder>/Kestrad<window><suffix>.png: the main window after a Download of
// the example on the simulated unit, the HP characterization test, About,
// Repetitive Download, the SPI flash set-up of the simulated flash, the
// control register editors, the custom device and device database dialogs,
// the key dialogs, the additional setup pane, the file tools, File Locations
// and the board diagnosis.
// Run under a display (xvfb-run in the tests); QT_SCALE_FACTOR=2 gives the
// @2x pictures.
#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <utility>

#include "base/PrivateTempDir.h"
#include "cable/CableLink.h"
#include "cable/Engine.h"
#include "programs/kestrad/dialogs/KestradCustomDevice.h"
#include "programs/kestrad/dialogs/KestradDatabaseDevices.h"
#include "programs/kestrad/engine/CDeviceSetupPanel.h"
#include "programs/kestrad/windows/CKestradWnd.h"
#include "programs/kestrad/windows/HpTestDialog.h"
#include "programs/kestrad/windows/KestradMainFrame.h"
#include "programs/kestrad/windows/KestradProjectSettingsDialog.h"
#include "programs/kestrad/windows/KestradDatabaseDialogs.h"
#include "programs/kestrad/windows/KestradRegisterDialogs.h"
#include "programs/kestrad/app/KestradCommands.h"
#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/kestrad/windows/screens/KestradScreens.h"
#include "programs/tarkon/chainview/windows/DeviceEditorWindows.h"
#include "programs/tarkon/chainview/windows/RepetitionDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/cablescan/PortCableSettings.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DatabaseLoading.h"
#include "sim/SimBoard.h"
#include "sim/SimSession.h"
#include "widgets/tests/ScreenPictures.h"

// Sets up copies of the program's data and a simulated unit, then saves the pictures block by
// block. The exit code is 2 if arguments are missing, 1 if the device database or the board does
// not load, and otherwise what the picture saver reports.
int main(int argc, char** argv)
{
    // Made before the arguments are counted, because QApplication takes Qt's own options out of
    // argv and lowers argc to match.
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: kestrad_screens <folder> <@1x|@2x>\n");
        return 2;
    }
    widgets::test::ScreenPictures s(QStringLiteral("kestrad_screens"), QString::fromLocal8Bit(argv[1]),
                                    QString::fromLocal8Bit(argv[2]), QStringLiteral("Kestrad"));
    namespace fs = std::filesystem;
    // The data, the project, the settings and the runtime directory all go below this folder, so
    // the run works on copies and not on the source tree.
    bkit::PrivateTempDir folder("kestrad_screens");
    const std::string source = TARKON_SOURCE_DIR;
    for (const char* f :
         {"QorXDF.dtd", "QorXCF.dtd", "SVF_Plus.dtd", "DIV_Avid_Iviz.dtd", "ErrorList.txt", "PackagePinMap.dat"})
        fs::copy_file(source + "/data/" + f, folder.Path() + "/" + f);
    fs::copy(source + "/data/DataBase", folder.Path() + "/DataBase", fs::copy_options::recursive);
    fs::create_directories(folder.Path() + "/project");
    for (const char* f : {"kestrad.xcf", "u3.jed"})
        fs::copy_file(source + "/examples/" + f, folder.Path() + "/project/" + f);
    // The runtime directory is replaced for this process, even if one is set already, and before
    // the context and the engine are made.
    const std::string run = folder.Path() + "/run";
    fs::create_directories(run);
    ::setenv("XDG_RUNTIME_DIR", run.c_str(), 1);

    tarkon::ShellContext context;
    context.consoleIn = -1;
    // Settings come from files in the folder, so the user's own neither alter the pictures nor get
    // altered by the run.
    context.profilePath = folder.Path() + "/Kestrad.ini";
    context.registryPath = folder.Path() + "/Registry.ini";
    context.g_strStartDir = folder.Path();
    context.g_strWorkingDir = folder.Path();
    context.g_strDatabaseDir = folder.Path() + "/DataBase";
    // The database has to be there first: the frames and dialogs below look up devices by name in
    // it.
    if (tarkon::LoadStartupDeviceDatabase(context) < 0) {
        std::fprintf(stderr, "kestrad_screens: the device database did not load\n");
        return 1;
    }
    cablelink::ScopedEngine engine;
    std::string error;
    std::shared_ptr<sim::SimBoard> board = sim::SimBoard::Load(source + "/sim/boards/kestrad.json", error);
    if (!board) {
        std::fprintf(stderr, "kestrad_screens: %s\n", error.c_str());
        return 1;
    }
    // The simulated board and the cable setting that selects it are in place before the first
    // frame is made, so that its Download runs on the simulated unit.
    sim::SetCurrentBoard(board);
    dialogs::WritePortCableSetting(context, dialogs::kKeyCable, "SIM");
    {
        kestrad::CMainFrame frame(context);
        frame.show();
        frame.OpenDocumentFile(folder.Path() + "/project/kestrad.xcf");
        frame.OnCommand(kestrad::kcmd::kDownload);
        // The download runs on a worker, so without this wait the picture could show it half done.
        frame.WaitForRun();
        // The width stays and the height follows what the container asks for: a hint of 600 gives
        // 680.
        frame.resize(frame.width(), frame.Container().sizeHint().height() + 80);
        s.Save(QStringLiteral("MainFrame"), frame);
        {
            // The dialog works on the frame's device setup panel and is the frame's child, so it
            // sits in an inner block and is gone before the frame.
            kestrad::CHPCharacterizationDlg dialog(context, &frame.GetDeviceSetupPanel(), &frame);
            s.Save(QStringLiteral("HPCharacterization"), dialog);
        }
        {
            // The About box lives only while the command runs.
            QTimer::singleShot(0, &frame, [&] {
                // This runs inside the box's own event loop, after the command below has opened
                // it. done() ends that loop; without it the program would stay in the box.
                if (auto* box = frame.findChild<QMessageBox*>(QStringLiteral("aboutBox"))) {
                    s.Save(QStringLiteral("About"), *box);
                    box->done(QMessageBox::Ok);
                }
            });
            // Returns only when the box is closed, so the timer above has to be set before this
            // call.
            frame.OnCommand(kestrad::kcmd::kAbout);
        }
        // Clears the modified mark, so that no change counts as unsaved when the frame goes.
        frame.GetDeviceSetupPanel().SetModified(false);
    }
    {
        // The controls a device adds, each seen whole: the IEEE 1532 action
        // list, a Dunor device's access modes, a flash programmer's list and
        // the SVF layout's supply buttons and adapter row.
        fs::create_directories(folder.Path() + "/sim/boards");
        // The project folder stands where examples does in the source tree, so ../sim/boards leads
        // to these files from either place.
        for (const char* f : {"cpld1532.bsd", "cpld1532_program.isc"})
            fs::copy_file(source + "/sim/boards/" + f, folder.Path() + "/sim/boards/" + f);
        fs::copy_file(source + "/examples/kestrad1532.xcf", folder.Path() + "/project/kestrad1532.xcf");
        kestrad::CMainFrame frame(context);
        frame.show();
        frame.OpenDocumentFile(folder.Path() + "/project/kestrad1532.xcf");
        // Pending events are worked off before the size hint is read, so that changes to the
        // layout count in it. There are several rounds because handling one event may post others.
        const auto fit = [&] {
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            frame.resize(frame.width(), frame.Container().sizeHint().height() + 80);
        };
        fit();
        s.SaveWhole(QStringLiteral("MainFrameIeee1532"), frame);
        auto* device = frame.findChild<QLineEdit*>(QStringLiteral("deviceName"));
        const std::pair<const char*, QString> layouts[] = {{"dn256", QStringLiteral("MainFrameAccessModes")},
                                                           {"Flash Programmer", QStringLiteral("MainFrameFlashProgrammer")},
                                                           {"JTAG-SVF", QStringLiteral("MainFrameSvf")}};
        // One frame goes through all the names, so each picture shows the window after a change of
        // device and not a newly opened one.
        for (const auto& [name, picture] : layouts) {
            device->setText(QString::fromLatin1(name));
            // setText does not emit editingFinished, so the signal is sent by hand, as if the user
            // had typed the name and left the field.
            emit device->editingFinished();
            fit();
            s.SaveWhole(picture, frame);
        }
        frame.GetDeviceSetupPanel().SetModified(false);
    }
    {
        // A JTAG chain with its QOREN pin wired, the advanced part shown.
        kestrad::ProjectSettings fields;
        fields.comment = "The programmer unit's socket";
        fields.hasQoren = true;
        fields.qorenConnected = true;
        fields.tckDelay = 2;
        fields.device = "sf256";
        fields.family = "SimFuse";
        fields.reinitialize = true;
        // The dialog keeps working on fields by reference, so fields is declared first and has to
        // outlive it.
        kestrad::CProjectSettingsDlg dialog(context, fields);
        dialog.Initialise();
        s.Save(QStringLiteral("ProjectSettings"), dialog);
        // The same dialog is used for the second picture, now with the advanced part that the
        // click unfolds.
        dialog.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
        s.Save(QStringLiteral("ProjectSettingsAdvanced"), dialog);
    }
    {
        chainview::RepetitionFields fields;
        fields.repeatCount = 25;
        fields.stopOnErrorCount = 3;
        // The order is the one QtKestradUi::RepetitiveDownload uses: 500 between downloads, 200
        // after power-on, and the power switched off in between.
        fields.delays = chainview::RepetitionFields::Delays{500, 200, true};
        chainwindows::CRepetitiveDownloadDlg dialog(fields);
        s.Save(QStringLiteral("RepetitiveDownload"), dialog);
    }
    {
        chainwindows::WindowDeviceInfoRequests requests(context, nullptr);
        // These are the rules the running program uses, so the form offers the same operations and
        // checks as it does there.
        dialogwindows::CRovik2FlashDeviceInfoDlg dialog(context, requests, kestrad::QtKestradUi::FlashRules());
        dialog.Model().m_strFlashName = "simspi8";
        dialog.Model().m_strDataFile = folder.Path() + "/project/u3.jed";
        dialog.Initialise();
        s.Save(QStringLiteral("SpiFlashSetup"), dialog);
    }
    {
        kestrad::CControlRegister0Dlg dialog(context);
        // Mode 2 is Program, the mode in which the running program takes the edited value back.
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "SF-256";
        dialog.Model().m_strValue = "80000102";
        dialog.Initialise();
        s.Save(QStringLiteral("ControlRegister0"), dialog);
    }
    {
        kestrad::CControlRegister1Dlg dialog(context);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "SF-256";
        dialog.Model().m_strValue = "0008C312";
        dialog.Initialise();
        s.Save(QStringLiteral("ControlRegister1"), dialog);
    }
    {
        dialogs::CustomDeviceFields fields;
        fields.name = "SIM-CPLD";
        fields.fullName = "SIM-CPLD-44";
        fields.id = "0x056781DB";
        // The mask drops the top four bits, which hold the version in a JTAG ID: 0x156781DB and
        // 0x056781DB both come to 0x056781DB.
        fields.idMask = "0x0FFFFFFF";
        fields.readIdInstruction = "0x06";
        fields.irLength = 8;
        // The pattern has one bit for each bit of the instruction register, eight here, so it has
        // to change along with irLength.
        fields.bypassPattern = "11111111";
        fields.package = "TQ44";
        fields.kestradControl = "10101100";
        fields.operations = {"Bypass"};
        dialogwindows::CCustomDeviceDlg editor(context, fields, nullptr, kestrad::CustomDevice());
        s.Save(QStringLiteral("CustomDevice"), editor);
        // The database dialog over the device added as this run's.
        struct Filled : dialogs::CustomDeviceEditors {
            dialogs::CustomDeviceFields f;
            bool Edit1532Device(dialogs::Ieee1532DeviceFields&) override { return false; }
            bool EditSpiFlashDevice(dialogs::CustomSpiFlashFields&) override { return false; }
            // Copies the prepared fields out and then returns true, as if a user had filled in the
            // editor and pressed OK. The other two editors answer like a cancel.
            bool EditCustomDevice(dialogs::CustomDeviceFields& out) override { return out = f, true; }
        } filled;
        // The fields have to be in place before OnAdd, which gets its device from this object and
        // not from a window.
        filled.f = fields;
        kestrad::DatabaseDeviceModel model(context, filled);
        model.OnInitDialog();
        model.OnAdd();
        // The dialog is not given the model; the added device reaches it through the context that
        // both share.
        dialogwindows::CDatabaseDeviceDlg dialog(context, nullptr, nullptr, kestrad::DatabaseDeviceForm());
        s.Save(QStringLiteral("DatabaseDevice"), dialog);
        // Drops the added device again, so that it does not turn up in the pictures that follow.
        context.g_pCustomDeviceList.reset();
    }
    kestrad::KeyDialogScreens(s, context);
    kestrad::SelectDeviceScreens(s, context);
    kestrad::ToolScreens(s, context);
    {
        // dialogs is a child of owner, yet both are on the stack. Declared second, it is destroyed
        // first and leaves the owner's list of children, so owner does not delete it again.
        QWidget owner;
        kestrad::QtKestradUi dialogs(context, &owner);
        kestrad::AdditionalPaneScreen(s, dialogs);
    }
    // The simulator lets go of the board here; the local pointer keeps the object alive until main
    // returns.
    sim::SetCurrentBoard(nullptr);
    USE_KESTRAD_PROGRAMMER = 0;
    return s.Result();
}
