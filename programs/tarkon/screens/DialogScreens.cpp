// The device selection, database, custom device, key file and option
// dialogs for the screens program, over the dialog tests' fixture database.
#include <QPushButton>
#include <QTemporaryDir>
#include <QTreeWidget>
#include <QWidget>

#include <fstream>
#include <functional>
#include <memory>

#include "chain/XcfDevOption.h"
#include "chain/XcfFPGADevice.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "devicedb/XdfCodec.h"
#include "chain/IscActionList.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DatabaseDeviceDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/DeviceEditorDialogs.h"
#include "programs/tarkon/dialogs/tests/RefusingRequests.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/DeviceInfoDialog.h"
#include "programs/tarkon/dialogs/flash/windows/FlashSetupDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/FpgaLoaderDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/OptionDialogs.h"
#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "widgets/DialogParts.h"
#include "widgets/QtText.h"

namespace {

// TARKON_SOURCE_DIR must expand to a string literal, because the compiler joins it to the text
// beside it. The path is therefore fixed at build time, and the source tree has to be in the same
// place when the program runs.
const char* const kData = TARKON_SOURCE_DIR "/programs/tarkon/dialogs/tests/data";

// The codec is local, so the result is a new list built from the codec's own. A failed read gives
// an empty list, never null. FpgaLoaderScreens relies on that when it merges a second database
// into the result without checking it.
std::unique_ptr<DeviceList> Fixture(const char* name = "SelectDevices.xdf")
{
    XdfCodec codec;
    const std::string path = std::string(kData) + "/" + name;
    // A negative rc means failure. Read runs only after a successful InitXDFFile and then replaces
    // rc, so the one test at the end covers both steps.
    int rc = codec.InitXDFFile(path.c_str(), TARKON_SOURCE_DIR "/data", "READ");
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    // This must stay in the function that holds the codec: the file is already closed, but the
    // list still comes from the codec object, which goes when the function returns.
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList())
                                            : std::make_unique<DeviceList>();
}

// One custom device of each kind, as the database dialog lists them.
std::unique_ptr<DeviceList> CustomDevices()
{
    // The pointers below only serve to fill in the records, from list to family to device to
    // package. The caller receives the list alone and reaches the rest through it.
    auto list = std::make_unique<DeviceList>();
    list->SetVersion("18.0.2");
    FamilyList* fam = list->NewFamily();
    fam->SetName("Custom");
    DeviceInfo* dev = fam->NewDevice();
    dev->SetName("sim_cpld32");
    dev->SetCodeName("sim_cpld32");
    dev->SetComm("JTAG");
    dev->SetjtagDeviceID(0x056781DB);
    // The mask clears the top four bits, where a JTAG ID code holds its version. Under it
    // 0x156781DB and 0x056781DB are the same device. The custom device and IEEE 1532 dialogs
    // further down use the same ID and mask.
    dev->SetDeviceIDMask(0x0FFFFFFF);
    dev->SetIDLength(32);
    dev->SetIRLength(8);
    dev->SetProgramTime(10);
    dev->SetEraseTime(200);
    Package* pkg = dev->GetDevicePackage()->NewPackage();
    pkg->SetType("qfn16");
    pkg->SetPON("SIM CPLD 32 in QFN16");
    return list;
}

// "Device Information" narrow and wide, its data files folded and open,
// "Advanced Device Information", "JTAG-ISC Device Information" and
// "Project Settings" compact and full.
void DeviceInfoScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    // The context holds a bare pointer, so the recorder has to outlive every dialog that reaches
    // it through the context. Each dialog sits in an inner block and is gone before the recorder
    // is.
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = Fixture("DeviceInfo.xdf");
    dialogstest::RefusingRequests requests;
    {
        dialogwindows::CDeviceInfoDlg dialog(context, requests);
        // The model is filled before Initialise, here and in the other blocks that do both. Keep
        // that order when adding a field, or the dialog is set up without it.
        dialog.Model().m_strDeviceName = "fs1";
        dialog.Model().m_strFamily = "FpgaSpi";
        dialog.Model().m_strPackage = "SIM8";
        dialog.Model().m_strDataFile = std::string(kData) + "/sf_64.bit";
        dialog.Initialise();
        save(QStringLiteral("TarkonDeviceInfo"), dialog);
        // Without a panel of this name the step is skipped, and the next picture is still saved,
        // with the data files as they were.
        if (auto* more = dialog.findChild<widgets::CCollapsiblePanel*>(QStringLiteral("additionalFiles")))
            more->Expand();
        save(QStringLiteral("TarkonDeviceInfoDataFiles"), dialog);
        // The same dialog goes on from picture to picture, and nothing here folds the panel again
        // before the wide one. click() runs directly connected slots before it returns, so the
        // change is made by the time save is called.
        dialog.findChild<QPushButton*>(QStringLiteral("expand"))->click();
        save(QStringLiteral("TarkonDeviceInfoWide"), dialog);
    }
    {
        // This dialog takes its fields through the constructor and not through Model(), so they
        // must be complete before it is built.
        dialogs::AdvancedDeviceFields f;
        f.deviceName = "sf1";
        f.operation = "Erase,Program,Verify";
        f.ues = "0000ABCD";
        f.bypassPattern = "11111111";
        dialogwindows::CAdvancedDeviceInfoDlg dialog(context, f);
        dialog.Initialise();
        save(QStringLiteral("TarkonAdvancedDeviceInfo"), dialog);
    }
    {
        chainview::JtagIscFields f;
        f.name = "JTAG-ISC";
        f.bsdlFile = TARKON_SOURCE_DIR "/sim/boards/cpld1532.bsd";
        f.iscDataFile = TARKON_SOURCE_DIR "/sim/boards/cpld1532_program.isc";
        dialogwindows::CJTAGISCDeviceInfoDlg dialog(context, requests, f);
        dialog.Initialise();
        save(QStringLiteral("TarkonJtagIscDeviceInfo"), dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("expand"))->click();
        save(QStringLiteral("TarkonJtagIscDeviceInfoExpanded"), dialog);
    }
    {
        chainview::ProjectSettingsFields f;
        f.programMode = "SEQUENTIAL";
        // The count is given as a plain number. No chain is loaded here, so it need not agree with
        // any device list.
        f.deviceCount = 3;
        f.comment = "Board rev. B";
        f.pins = {{"QOREN", 1}, {"TRST", 8}};
        dialogwindows::CProjectSettingsDlg dialog(context, f);
        dialog.Initialise();
        save(QStringLiteral("TarkonProjectSettings"), dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
        save(QStringLiteral("TarkonProjectSettingsAdvanced"), dialog);
    }
}

// The flash set-up dialogs' file and device choices, answered with Cancel.
struct CancelledFlashRequests : dialogs::FlashSettingsRequests {
    // Answers at once with an empty optional, so no second window opens and waits for input while
    // the pictures are taken.
    std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList&, const dialogs::FlashPick&) override
    {
        return std::nullopt;
    }
};

// "SPI Flash Device Setup" for one image and for two, "SPI Serial Flash
// Device", over the flash tests' devices, and the flash's address choice.
void FlashSetupScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = Fixture("FlashDevices.xdf");
    CancelledFlashRequests requests;
    // One set of fields serves all three set-up dialogs in turn, so a change made in one block
    // carries into those after it.
    dialogs::FlashSetupFields f;
    f.family = "TestFpga";
    f.deviceName = "fpga2m";
    f.flashName = "f32";
    f.reinitialize = true;
    f.flashOperation = "SPI Flash Erase,Program,Verify";
    {
        dialogwindows::CRovik2FlashDeviceInfoDlg dialog(context, requests, dialogs::SingleImageFlashRules());
        dialog.Model().Fill(f);
        dialog.Initialise();
        save(QStringLiteral("TarkonSpiFlashSetup"), dialog);
    }
    {
        dialogwindows::CRovik2DualFlashDeviceInfoDlg dialog(context, requests);
        dialog.Model().Fill(f);
        dialog.Initialise();
        save(QStringLiteral("TarkonDualSpiFlashSetup"), dialog);
    }
    {
        dialogwindows::CSimpleFPGALoader_Flash dialog(context, requests);
        // Set only now, so the two dialogs above are filled without a package. Moving this line up
        // would change their pictures too.
        f.flashPackage = "SO8";
        dialog.Model().Fill(f);
        dialog.Initialise();
        save(QStringLiteral("TarkonSpiSerialFlashDevice"), dialog);
    }
    {
        // The last string repeats the second of the four entries exactly. The entries are 0x10000
        // apart, which is 64 KiB.
        CSelectAddressDlg dialog(context, {{"0x000000", "0x010000", "0x020000", "0x030000"}, "0x010000"});
        save(QStringLiteral("TarkonSelectingAddress"), dialog);
    }
}

// The FPGA loader's sheet on each of its pages, over the program's flash
// database.
void FpgaLoaderScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = Fixture("FlashDevices.xdf");
    XdfCodec codec;
    // The conditions run from left to right and stop at the first failure, in which case the
    // fixture's devices are used alone. CloseFile follows either way.
    if (codec.InitXDFFile(TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Flash.xdf", TARKON_SOURCE_DIR "/data", "READ") >= 0 &&
        codec.Read() >= 0 && codec.GetDeviceList())
        context.g_pDeviceList->AddNewDeviceList(codec.GetDeviceList());
    codec.CloseFile();
    // The sheet needs this interface, which also asks for a device, so CancelledFlashRequests
    // cannot stand in for it. Every answer is again a cancel.
    struct Requests : dialogs::FpgaLoaderRequests {
        std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override { return std::nullopt; }
        std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList&, const dialogs::FlashPick&) override
        {
            return std::nullopt;
        }
        std::optional<dialogs::DevicePick> SelectDevice(const DeviceList&, const dialogs::DevicePick&) override
        {
            return std::nullopt;
        }
    } requests;
    // The record is a small tree: the device holds a loader, and the loader holds the CPLD, the
    // FPGA and the flash. It is filled in completely before the sheet is built over it, and it is
    // declared first so that it outlives the sheet.
    XcfChainDev device;
    device.SetName("FPGA Loader");
    XcfFPGALoader* loader = device.NewFPGALoader();
    XcfChainDev* cpld = loader->NewCPLDDevice();
    cpld->SetName("sl10");
    cpld->SetFamily("SimLoader");
    cpld->SetOperation("Bypass");
    loader->NewFPGADevice()->SetFile(TARKON_SOURCE_DIR "/examples/flash.mcs");
    XcfFlashDevice* flash = loader->NewFLASHDevice();
    flash->SetName("simspi8");
    flash->SetFamilyName("SimSPI Flash");
    flash->SetDeviceSize(8);
    flash->SetPackage("SO8");
    flash->SetPON("SIMSPI8-SO8");
    flash->SetVendor("Tarkon");
    flash->SetOperation("Erase,Program,Verify");
    // This is where the last 64 KiB block below 1 MiB starts, not its last byte: 0x0F0000 +
    // 0x10000 = 0x100000.
    flash->SetEndAddress(0x0F0000);
    flash->SetNumberFlash(1);
    dialogwindows::CFpgaLoaderSheet sheet(context, requests, device);
    // The position in this list is the page number: i = 3 activates page 3 and saves it as
    // TarkonFpgaLoaderFlash. A new or moved page needs its name in the matching place, and the
    // loop's bound of 5 has to follow the length.
    const char* const names[] = {"TarkonFpgaLoader", "TarkonFpgaLoaderCpld", "TarkonFpgaLoaderConfigData",
                                 "TarkonFpgaLoaderFlash", "TarkonFpgaLoaderHardware"};
    for (int i = 0; i < 5; ++i) {
        sheet.SetActivePage(i);
        save(QString::fromLatin1(names[i]), sheet);
    }
    // The hardware page of a CPLD loader: one SPI flash on a parallel cable,
    // two on a USB cable, and a parallel flash whose write-enable line is
    // wired.
    struct Wiring {
        const char* name;
        const char* cable;
        const char* flashFamily;
        int flashes;
    };
    // Each row becomes one picture. The cable goes into the profile, while the family and the
    // count go into the page's state.
    const Wiring wirings[] = {
        {"TarkonFpgaLoaderHardwareSpi", "PELMOR", "SimSPI Flash", 1},
        {"TarkonFpgaLoaderHardwareTwoSpi", "USB", "SimSPI Flash", 2},
        {"TarkonFpgaLoaderHardwareParallel", "USB", "AMD Parallel Flash", 1},
    };
    // WriteSetting below writes to the profile, so the path is moved to a temporary folder first
    // and the user's own settings stay as they are. The folder is deleted when the function
    // returns, so it must not be put in a narrower block than the pages that use it.
    QTemporaryDir settings;
    context.profilePath = widgets::FromQt(settings.filePath(QStringLiteral("Tarkon.ini")));
    for (const Wiring& w : wirings) {
        // The cable is not part of the state handed to the page, so it has to be in the profile
        // before the page is built. Each pass overwrites the same key, and no row sees the cable
        // of the one before.
        tarkon::WriteSetting(context, "Port and Cable Setting", "Cable", w.cable);
        // State and records are new for each row and declared ahead of the page, which is
        // destroyed before them.
        dialogs::FpgaLoaderState state;
        state.cpldFamily = "Halvek CPLD";
        state.flashFamily = w.flashFamily;
        state.flashDeviceCount = w.flashes;
        dialogs::FpgaLoaderRecords records;
        records.weConnect = true;
        dialogwindows::CFPGALoader_Hardware page(context, state, records);
        page.resize(520, 400);
        // The page stands alone here with no sheet around it, so its size and its activation,
        // which a sheet would see to, are done by hand.
        page.OnSetActive();
        save(QString::fromLatin1(w.name), page);
    }
    dialogwindows::CFPGAConfigFileDlg entry(context, requests);
    // This dialog keeps the file name itself and has no separate model in use here, but the name
    // still goes in before Initialise.
    entry.m_strBitstreamFile = TARKON_SOURCE_DIR "/examples/flash.mcs";
    entry.Initialise();
    save(QStringLiteral("TarkonFpgaConfigFileSetup"), entry);
}

} // namespace

// Entry point for this group. A QApplication must already exist, since widgets are created here.
// The blocks run in order over one shared context, each with a dialog of its own that is gone
// before the next is built. The result of save is not looked at, so a picture that could not be
// saved does not stop the ones after it.
void DialogWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = Fixture();
    {
        dialogwindows::CSelectDeviceDlg dialog(context);
        dialog.Model().m_strDevice = "sl128";
        dialog.Model().m_strPackage = "TQ144";
        dialog.Initialise();
        save(QStringLiteral("TarkonSelectDevice"), dialog);
        // The button is found by its object name, and the result is used directly. The name here
        // has to change together with the one the dialog gives its button.
        dialog.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
        save(QStringLiteral("TarkonSelectDeviceAdvanced"), dialog);
    }
    {
        dialogwindows::CSelectVendorDeviceDlg dialog(context);
        dialog.Model().m_strFamily = "SimSPI Flash";
        dialog.Initialise();
        save(QStringLiteral("TarkonSelectVendorDevice"), dialog);
    }
    {
        dialogwindows::CSelectDeviceCompactDlg dialog(context);
        dialog.Initialise();
        save(QStringLiteral("TarkonSelectDeviceCompact"), dialog);
    }
    {
        // The list belongs to the context and not to this block, so it stays in place for the
        // dialogs that follow. It has to be set before the dialog is built.
        context.g_pCustomDeviceList = CustomDevices();
        dialogwindows::CDatabaseDeviceDlg dialog(context);
        save(QStringLiteral("TarkonDatabaseDevice"), dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
        save(QStringLiteral("TarkonDatabaseDeviceAdvanced"), dialog);
    }
    {
        dialogs::CustomDeviceFields f;
        f.name = "sim_cpld32";
        f.id = "0x056781DB";
        f.idMask = "0x0FFFFFFF";
        f.readIdInstruction = "0x01";
        f.irLength = 8;
        f.package = "qfn16";
        // One digit for each bit of the instruction register: irLength is 8, so there are eight
        // ones. The IEEE 1532 dialog below gets the same pattern as the number 0xFF.
        f.bypassPattern = "11111111";
        // Sizes of their own: the fonts' widths do not double exactly.
        dialogwindows::CCustomDeviceDlg dialog(context, f);
        dialog.resize(480, 400);
        save(QStringLiteral("TarkonCustomDevice"), dialog);
        dialog.findChild<QPushButton*>(QStringLiteral("optional"))->click();
        // The size is set after the click, so the picture is taken at this width whatever the
        // toggle did to the window.
        dialog.resize(820, 400);
        save(QStringLiteral("TarkonCustomDeviceOptional"), dialog);
    }
    {
        dialogs::Ieee1532DeviceFields f;
        f.name = "SIM_CPLD32";
        f.idCode = 0x056781DB;
        f.idMask = 0x0FFFFFFF;
        f.irLength = 8;
        f.idInstruction = 1;
        f.bypassInstruction = 0xFF;
        f.package = "QFN16";
        dialogwindows::C1532DeviceInfoDlg dialog(context, f);
        dialog.resize(600, 300);
        save(QStringLiteral("Tarkon1532DeviceInfo"), dialog);
    }
    {
        dialogs::CustomSpiFlashFields f;
        f.name = "SPI-M25P32";
        f.description = "M25P32-VMF6G";
        f.vendor = "STMicro";
        f.density = 32;
        f.deviceId = "0x15";
        f.package = "8-pin SOIC";
        dialogwindows::CCustomSPIFlashDlg dialog(context, f);
        save(QStringLiteral("TarkonCustomSpiFlash"), dialog);
    }
    {
        dialogwindows::CDeviceSupportListDlg dialog(context);
        if (QTreeWidgetItem* first = dialog.Tree()->topLevelItem(0)) {
            first->setExpanded(true);
            // child(1) is the second entry, so at least two are needed. With an empty tree or a
            // shorter branch the picture is saved with less of it open.
            if (first->childCount() > 1)
                first->child(1)->setExpanded(true);
        }
        save(QStringLiteral("TarkonDeviceSupportList"), dialog);
    }
    {
        CKeyFilePasswordDlg dialog("QUOLDRAXPYN", false);
        save(QStringLiteral("TarkonKeyFilePassword"), dialog);
    }
    {
        // Declared before the dialog, so the folder and its file are still there until the dialog
        // has been destroyed.
        QTemporaryDir folder;
        const std::string prom = widgets::PathFromQt(folder.filePath(QStringLiteral("userflash.mem")));
        // The stream is a temporary that closes at the end of this statement, so both lines, eight
        // bytes each, are in the file before the dialog is given its name.
        std::ofstream(prom) << "00 11 22 33 44 55 66 77\n88 99 AA BB CC DD EE FF\n";
        dialogwindows::CUserFlashDlg dialog(context);
        dialog.Model().m_strPromFile = prom;
        dialog.Model().m_nEndEBR = 3;
        dialog.Initialise();
        save(QStringLiteral("TarkonUserFlash"), dialog);
    }
    {
        // The dialog takes over the option below and leaves this pointer empty, so every setting
        // has to be made before that.
        auto option = std::make_unique<MDROption>();
        option->SetBSDLFile(TARKON_SOURCE_DIR "/examples/kelmix610.bsd");
        option->SetPROGRAMN("PL10B");
        option->SetMDRIOState("Dynamic IO");
        option->SetMDRDelay(2);
        // Created without a parent, so nothing else frees it. Any way out of this block added
        // later has to pass the delete at its end.
        auto* dialog = new dialogwindows::CBitstreamOptionsDlg(context, std::move(option), 610, 208,
                                                               generatorwindows::MakeCustomGpioEditorPage);
        dialog->SetVersionText("Tarkon Version 18.0.2");
        save(QStringLiteral("TarkonKelmixOptions"), *dialog);
        // Picks the second entry under the first heading. The tree reports the new selection
        // before the call returns, so the next picture is taken after the dialog has reacted to
        // it.
        dialog->Tree()->setCurrentItem(dialog->Tree()->topLevelItem(0)->child(1));
        save(QStringLiteral("TarkonKelmixOptionsEditor"), *dialog);
        delete dialog;
    }
    // Each of these three builds its own context, database and recorder, so nothing set above
    // reaches them and their order does not matter.
    DeviceInfoScreens(save);
    FlashSetupScreens(save);
    FpgaLoaderScreens(save);
}
