// Shows Promwright's windows with fixture data and saves each as
// <folder>/Promwright<window><suffix>.png. Run under a display (xvfb-run
// -a in the tests); QT_SCALE_FACTOR=2 gives the @2x pictures, exactly
// twice the @1x ones.
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "base/PrivateTempDir.h"
#include "bitstream/XFPNames.h"
#include "bitstream/XFPObjectFactory.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Startup.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/windows/AboutDialog.h"
#include "programs/promwright/windows/CrcCalculatorDialog.h"
#include "programs/promwright/windows/DeviceListDialog.h"
#include "programs/promwright/windows/EncryptionKeyDialog.h"
#include "programs/promwright/windows/FileSettingsDialog.h"
#include "programs/promwright/windows/FindDialog.h"
#include "programs/promwright/windows/PromwrightFrame.h"
#include "programs/promwright/windows/QtPromwrightUi.h"
#include "programs/promwright/windows/SplashScreen.h"
#include "widgets/FilePasswordDialog.h"
#include "widgets/ScreenShots.h"

namespace {

// A configuration bitstream of the device from a fixed pattern of fuses.
bool WriteBitstream(PromwrightMainWindow& core, const char* codeName, const std::string& path)
{
    // An unknown code name gives no device, and the caller gets false with no file written.
    DeviceInfo* device = core.GetDeviceList().GetDeviceWithCodeName(codeName);
    if (!device)
        return false;
    SvpData data;
    // Adds a named field of rows whose bytes depend only on seed, row and byte index, so every run
    // gives the same bitstream. Seed 1, row 2, byte 3 gives 37 + 22 + 15 = 74; larger sums wrap at
    // 256. The seed sets where a field's pattern begins, and seed 0 starts its first row with 0,
    // 5, 10, 15.
    const auto field = [&data](const char* name, int width, int rows, unsigned seed) {
        SVFDataField* f = data.AddDataField();
        f->SetFieldName(name);
        for (int r = 0; r < rows; ++r) {
            std::vector<unsigned char> row(static_cast<size_t>((width + 7) / 8));
            for (size_t i = 0; i < row.size(); ++i)
                row[i] = static_cast<unsigned char>(seed * 37u + static_cast<unsigned>(r) * 11u + i * 5u);
            // Widths that are not whole bytes have their spare bits in row[0], and these must be
            // zero. A width of 12 takes 2 bytes, and the mask 0x0F keeps the low 4 bits of the
            // first.
            if (width % 8 != 0)
                row[0] = static_cast<unsigned char>(row[0] & ((1u << (width % 8)) - 1));
            xfp::WriteRow(*f->AddRow(width), row);
        }
    };
    // The fuse array takes its shape from the device: the data length is the width of a row, the
    // address length the number of rows.
    field("FuseArray_TDI", static_cast<int>(device->GetDataLength()), static_cast<int>(device->GetAddressLength()), 1);
    field("Control_Register_0_TDI", 32, 1, 0);
    field("Control_Register_0_TDO", 32, 1, 0);
    // With seed 2 the single row is 74, 79, 84, 89, or 4A4F5459 in hexadecimal.
    field("Usercode_TDI", 32, 1, 2);
    data.SetFilename("design.div");
    const std::string log = path + ".log";
    // The generator reports success as 0, turned into true here. Its log is put beside the output.
    return XFPObjectFactory::GenerateBitstreamFile(*device, data, log.c_str(), "Bitstream Binary", path.c_str(), "1.0",
                                                   "Program", false, eCompressLeave, eSecureLeave, eIgnoreIDLeave,
                                                   nullptr, nullptr)
           == 0;
}

// The program's dialogs with a file chooser that answers at once when the
// screens name the file (the toolkit's chooser fills in its folder late).
class ScreensUi : public promwright::QtPromwrightUi {
public:
    using QtPromwrightUi::QtPromwrightUi;
    // While empty, ChooseFile opens the real dialog; any other value is returned as the choice
    // without a window.
    std::string chosenFile;
    std::string ChooseFile(Chooser kind, const std::string& caption, const std::string& start,
                           const std::string& filter) override
    {
        return chosenFile.empty() ? QtPromwrightUi::ChooseFile(kind, caption, start, filter) : chosenFile;
    }
};

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means that the display, the folder or a later step failed.
    if (argc < 3) {
        std::fprintf(stderr, "usage: promwright_screens <folder> <suffix>\n");
        return 2;
    }
    // Looked up before QApplication is built, because Qt ends the process itself when it cannot
    // reach a display. QT_QPA_PLATFORM is accepted as well, since it can name a platform that
    // needs no display server.
    if (!std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) {
        std::fprintf(stderr, "promwright_screens: no display to show windows on (run it under xvfb-run -a)\n");
        return 1;
    }
    QApplication app(argc, argv);
    const QString folder = QString::fromLocal8Bit(argv[1]);
    // mkpath also succeeds when the folder is already there.
    if (!QDir().mkpath(folder))
        return 1;
    widgets::ScreenShots screens(folder, QString::fromLocal8Bit(argv[2]), QStringLiteral("Promwright"),
                                 "promwright_screens");
    // The input copy, the generated files, the ini file and the log all go in here, so the user's
    // own settings neither change the pictures nor are changed by them.
    bkit::PrivateTempDir dir("promwrightscreens");
    const std::string jed = dir.Path() + "/u3.jed";
    std::filesystem::copy_file(TARKON_SOURCE_DIR "/examples/u3.jed", jed);
    const promwright::StartupPaths paths{promwright::ProgramDirectory(), dir.Path() + "/promwright.ini",
                                         dir.Path() + "/promwright.log"};
    ScreensUi ui(app);
    // The callback stands where the program proper runs its event loop. No loop runs here except
    // inside modal dialogs, so each window is set up, saved and left in turn, and an early return
    // of 1 gives up the remaining pictures.
    const int rc = promwright::PromwrightMain({"promwright"}, ui, paths, [&](PromwrightMainWindow& core) {
        promwright::PromwrightWidgetHost host(core.GetIniFile(), ui);
        promwright::CPromwrightFrame frame(core, ui, host);
        // A fixed size, so that the picture does not depend on the screen.
        frame.resize(960, 640);
        screens.Save(QStringLiteral("MainWindow"), frame);
        frame.OnSelectFileType(3); // Serial Vector Format
        // The steps build on each other: the file type is set, the input opened and the output
        // added before Refresh, and only then is the document viewed.
        CTextDoc* doc = core.GetGenerator()->OpenInputFile(jed.c_str());
        core.GetGenerator()->AddFile((dir.Path() + "/u3.svf").c_str());
        frame.Refresh();
        frame.ViewDocument(doc);
        screens.Save(QStringLiteral("SvfDocument"), frame);
        // A bitstream: its model in the window, its frames under its entry.
        const std::string bit = dir.Path() + "/design.bit";
        // The file must exist before it is opened below. A failure ends the run here instead of
        // leaving a picture out unnoticed.
        if (!WriteBitstream(core, "PR1-S1", bit)) {
            std::fprintf(stderr, "promwright_screens: no bitstream written\n");
            return 1;
        }
        frame.OnSelectFileType(1);
        if (CTextDoc* bitDoc = core.GetGenerator()->OpenInputFile(bit.c_str())) {
            frame.Refresh();
            frame.ViewDocument(bitDoc);
            screens.Save(QStringLiteral("BitstreamDocument"), frame);
        } else {
            std::fprintf(stderr, "promwright_screens: %s does not open\n", bit.c_str());
            return 1;
        }
        promwright::CEncryptionKeyDlg key(core, true, &frame);
        // Sample text of 32 hexadecimal digits, 16 bytes, in keeping with the true passed above
        // for the hexadecimal form. Both fields start out equal, and OK is pressed further down on
        // this same dialog.
        key.Model().editText = "00112233445566778899AABBCCDDEEFF";
        key.Model().keyText = key.Model().editText;
        key.Prepare();
        screens.Save(QStringLiteral("EncryptionKeySetup"), key);
        {
            // OK with a new key asks for a key file and then its password,
            // which is saved and refused; the box after it is answered by
            // its default button.
            bool asked = false;
            // Ticks of the 20 ms timer spent on dialogs the handler does not know; past 250, about
            // 5 seconds, they are refused. The count is never reset, so all such dialogs share the
            // one allowance.
            int ticks = 0;
            QTimer answer;
            answer.setInterval(20);
            QObject::connect(&answer, &QTimer::timeout, [&] {
                QWidget* modal = QApplication::activeModalWidget();
                // The key dialog itself must not be answered, only what opens on top of it.
                if (!modal || modal == &key)
                    return;
                if (auto* password = qobject_cast<widgets::CFilePasswordDlg*>(modal)) {
                    // The timer rests while the picture is taken and the dialog refused, so that
                    // events handled meanwhile cannot start this handler a second time. Only the
                    // first password dialog is saved; later ones are just refused.
                    answer.stop();
                    if (!asked)
                        screens.Save(QStringLiteral("FilePassword"), *password);
                    asked = true;
                    password->reject();
                    answer.start();
                } else if (auto* box = qobject_cast<QMessageBox*>(modal); box && !box->buttons().isEmpty()) {
                    (box->defaultButton() ? box->defaultButton() : box->buttons().front())->click();
                } else if (auto* dialog = qobject_cast<QDialog*>(modal); dialog && ++ticks > 250) {
                    // Anything else is refused after five seconds: the
                    // screens never wait on a dialog nobody answers.
                    dialog->reject();
                }
            });
            // Makes the key dialog's request for a file return this path at once. Cleared again
            // after the click, so later requests would open the real chooser.
            ui.chosenFile = dir.Path() + "/design.bek";
            answer.start();
            // click() returns only when the dialogs it opens have closed. The timer therefore has
            // to be running already: it fires inside their own event loops and is the one thing
            // here that answers them.
            if (auto* ok = key.findChild<QPushButton*>(QStringLiteral("ok")))
                ok->click();
            answer.stop();
            ui.chosenFile.clear();
            // Without this check a password dialog that never opened would only show as a missing
            // picture.
            if (!asked) {
                std::fprintf(stderr, "promwright_screens: OK in the key dialog asked for no password\n");
                return 1;
            }
        }
        promwright::CCRCCalculatorDlg crc(&frame);
        screens.Save(QStringLiteral("CrcCalculator"), crc);
        promwright::CFileSettingsDlg settings(core, &frame);
        settings.Prepare();
        screens.Save(QStringLiteral("FileSettings"), settings);
        promwright::CAboutDlg about(core, &frame);
        about.Prepare();
        screens.Save(QStringLiteral("About"), about);
        promwright::CDeviceListDlg devices(core.GetDeviceList());
        devices.Fill();
        // The first entry is opened so that the picture shows its children too; an empty list is
        // saved as it is.
        if (QTreeWidget* tree = devices.Tree(); tree->topLevelItemCount() > 0)
            tree->topLevelItem(0)->setExpanded(true);
        screens.Save(QStringLiteral("DeviceList"), devices);
        promwright::CFindDlg find(&frame);
        if (auto* text = find.findChild<QComboBox*>(QStringLiteral("cmb_findText")))
            text->setEditText(QStringLiteral("QF256"));
        screens.Save(QStringLiteral("FindText"), find);
        // The question Remove File asks, saved while it waits for its answer.
        QTimer::singleShot(0, &frame, [&] {
            // Several rounds of events let the box finish its layout and painting before it is
            // saved.
            for (int i = 0; i < 5; ++i)
                QApplication::processEvents();
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                screens.Save(QStringLiteral("Question"), *box);
                // Ends the box's event loop, so AskYesNo returns, with 0 because there is no
                // Cancel.
                box->reject();
            }
        });
        // Blocks until the box is closed, which is why the handler above is queued first: it runs
        // inside the box's own event loop. The answer is not used, and no file is removed.
        ui.AskYesNo("Remove file /home/user/design/u3.svf?", false);
        promwright::CSplashScreen splash;
        // Only the text of the path is shown; nothing here opens the file.
        splash.ShowMessage((promwright::ProgramDirectory() + "/DataBase/Tarkon_Fpga.xdf").c_str());
        screens.Save(QStringLiteral("SplashScreen"), splash);
        return 0;
    });
    // When the sequence itself succeeds, the exit code is what the screenshot helper reports as
    // failures, so a picture that could not be saved still counts.
    return rc == 0 ? screens.Failures() : 1;
}
