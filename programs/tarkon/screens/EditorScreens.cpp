// The register, feature row, EBR, TAG memory and status editors for the
// screens program, over the simulated board's device database and the
// editor tests' fixtures.
#include <QComboBox>
#include <QDir>
#include <QPushButton>
#include <QTemporaryDir>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/dialogs/registers/EbrImage.h"
#include "programs/tarkon/dialogs/registers/windows/EbrEditorDialog.h"
#include "programs/tarkon/dialogs/registers/windows/FeatureRowDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/RegisterDialogs.h"
#include "programs/tarkon/dialogs/registers/windows/TagMemoryDialog.h"
#include "programs/tarkon/screens/ScreensShell.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "widgets/QtText.h"

namespace {

// Being a std::string, this lets Copy join on a plain character pointer with +.
const std::string kFixtures = TARKON_SOURCE_DIR "/programs/tarkon/dialogs/tests/data";

// Returns an empty list, not null, when the database cannot be opened or read, so the editors
// always have a list to look in. The list is built anew from the codec's, because the codec ends
// with this function.
std::unique_ptr<DeviceList> SimDatabase()
{
    XdfCodec codec;
    int rc = codec.InitXDFFile(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Sim.xdf", TARKON_SOURCE_DIR "/data", "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList())
                                            : std::make_unique<DeviceList>();
}

// A copy of a fixture in the scratch folder: the editors may write.
std::string Copy(const QTemporaryDir& dir, const char* name)
{
    const std::string to = widgets::PathFromQt(dir.filePath(QString::fromLatin1(name)));
    std::error_code ec;
    // The error code keeps a failed copy from throwing, and the path is returned all the same,
    // with no new file behind it. Overwriting matters because j2sim.jed is copied twice: the TAG
    // memory editor starts from the fixture's content, not from what the feature row editor may
    // have left.
    std::filesystem::copy_file(kFixtures + "/" + name, to, std::filesystem::copy_options::overwrite_existing, ec);
    return to;
}

} // namespace

// Entry point for the editors, which needs a QApplication to exist already. All the blocks share
// one context and one scratch folder, so files copied by one block are still there for the next,
// while each dialog lives only in its own block. The result of save is ignored, and a failed
// picture does not stop the rest.
void EditorWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    // Serves both as the working folder and as the place for the copied fixtures. It is removed
    // with its contents on return, after the last dialog has closed.
    QTemporaryDir scratch;
    context.g_strWorkingDir = widgets::PathFromQt(scratch.path());
    context.g_pDeviceList = SimDatabase();
    using namespace dialogwindows;
    {
        CControlRegister0Dlg dialog(context);
        // The next block repeats the name and value and changes only the mode, so the two pictures
        // differ by what the mode does.
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "SF-256";
        dialog.Model().m_strValue = "20C00114";
        dialog.Initialise();
        save(QStringLiteral("TarkonControlRegister0"), dialog);
    }
    // As the engine shows a register read from a device: only Close.
    {
        CControlRegister0Dlg dialog(context);
        dialog.Model().m_nMode = 1;
        dialog.Model().m_strDeviceName = "SF-256";
        dialog.Model().m_strValue = "20C00114";
        dialog.Initialise();
        save(QStringLiteral("TarkonControlRegister0View"), dialog);
    }
    {
        CControlRegister1Dlg dialog(context);
        dialog.Model().m_strDataFile = Copy(scratch, "sf256.isc");
        dialog.Initialise();
        // No value is set in the model here: it comes from the data file. The path therefore goes
        // in before Initialise, and the read button is pressed after it.
        screens::Press(dialog, "read");
        save(QStringLiteral("TarkonControlRegister1"), dialog);
    }
    {
        CISCConfigRegisterDlg dialog(context);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "sf256";
        dialog.Model().m_strValue = "0x08";
        dialog.Initialise();
        save(QStringLiteral("TarkonConfigRegister"), dialog);
    }
    {
        CMfgRegisterEditDlg dialog(context);
        // Neither this block nor the next gives a register value, only the mode and the device, so
        // both show what the dialog starts with.
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "sf256";
        dialog.Initialise();
        save(QStringLiteral("TarkonMfgRegisterEdit"), dialog);
    }
    {
        CMfgRegisterEditDlg dialog(context);
        dialog.Model().m_nMode = 1;
        dialog.Model().m_strDeviceName = "sf256";
        dialog.Initialise();
        save(QStringLiteral("TarkonMfgRegisterEditView"), dialog);
    }
    {
        // The value goes in through the constructor and no context is passed, so there is no model
        // to fill and no Initialise to call.
        CStatusRegisterDlg dialog("0x80A5000F", 0);
        save(QStringLiteral("TarkonStatusRegister"), dialog);
    }
    {
        CDeviceStatusDlg dialog(context, "sf256", "10110000");
        dialog.Initialise();
        save(QStringLiteral("TarkonDeviceStatus"), dialog);
    }
    {
        CMESFusesDlg dialog("0x00A5C3E1F0123456");
        save(QStringLiteral("TarkonMESFuses"), dialog);
    }
    {
        CFeatureRowDlg dialog(context);
        const std::string jed = Copy(scratch, "j2sim.jed");
        // Takes the place of the file chooser and gives the same path whatever it is asked. It
        // must be set before browse is pressed, and it holds its own copy of the path.
        dialog.choose = [jed](const std::string&, const std::string&, bool) { return jed; };
        dialog.Initialise();
        // The order counts: browse fetches the path through the callback above, and read then has
        // a file to work on. The model is not given a file in any other way here.
        screens::Press(dialog, "browse");
        screens::Press(dialog, "read");
        save(QStringLiteral("TarkonFeatureRow"), dialog);
    }
    {
        // As a run shows the row it read from the device.
        CFeatureRowDlg dialog(context);
        // No file and no button this time: the row goes straight into the model.
        dialog.Model().m_nMode = 1;
        dialog.Model().m_strDeviceName = "j2sim";
        dialog.Model().m_strFeatureRow = "00000000000000000000";
        dialog.Initialise();
        save(QStringLiteral("TarkonFeatureRowView"), dialog);
    }
    {
        CFeatureBitsDlg dialog(context);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "j2sim";
        dialog.Model().m_strFeatureBits = "006C";
        dialog.Initialise();
        save(QStringLiteral("TarkonFeatureBits"), dialog);
    }
    {
        CMfgRegisterDlg dialog(context);
        dialog.Model().m_nMode = 2;
        dialog.Model().m_strDeviceName = "j2sim";
        // 32 hex digits after the prefix, so 128 bits. The view below uses the same value in mode
        // 1.
        dialog.Model().m_strRegister = "0x0123456789ABCDEF0123456789ABCD5A";
        dialog.Initialise();
        save(QStringLiteral("TarkonMfgRegister"), dialog);
    }
    {
        CMfgRegisterDlg dialog(context);
        dialog.Model().m_nMode = 1;
        dialog.Model().m_strDeviceName = "j2sim";
        dialog.Model().m_strRegister = "0x0123456789ABCDEF0123456789ABCD5A";
        dialog.Initialise();
        save(QStringLiteral("TarkonMfgRegisterView"), dialog);
    }
    {
        CEBREditorDlg dialog(context);
        dialog.Initialise();
        save(QStringLiteral("TarkonEbrEditorEmpty"), dialog);
    }
    {
        CEBREditorDlg dialog(context);
        dialog.Model().m_strDataFile = Copy(scratch, "se1k.jed");
        dialog.Initialise();
        // Index 3 is the fourth block. The choice is made after Initialise, once the dialog has
        // been set up with the file, and is skipped if there is no box of that name.
        if (auto* blocks = dialog.findChild<QComboBox*>(QStringLiteral("ebrName")))
            blocks->setCurrentIndex(3);
        save(QStringLiteral("TarkonEbrEditor"), dialog);
    }
    {
        CTagMemoryDlg dialog(context);
        dialog.Model().m_strDeviceName = "J2-SIM";
        dialog.Model().m_strDataFile = Copy(scratch, "j2sim.jed");
        dialog.Initialise();
        save(QStringLiteral("TarkonTagMemory"), dialog);
    }
}
