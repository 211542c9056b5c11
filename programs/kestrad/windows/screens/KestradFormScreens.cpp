// Kestrad's key dialogs for the screens program, filled as the device setup
// panel opens them, the additional setup pane of an FPGA, Select Device, the
// file tools, File Locations and the board diagnosis.
#include <QPushButton>
#include <QWidget>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "programs/kestrad/dialogs/KestradFileTools.h"
#include "programs/kestrad/dialogs/KestradSelectDevice.h"

#include "programs/kestrad/windows/KestradForms.h"
#include "programs/kestrad/windows/QtKestradUi.h"
#include "programs/kestrad/windows/screens/KestradScreens.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/dialogs/selectdevice/windows/SelectDeviceDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/windows/FileLocationsDialog.h"
#include "programs/tarkon/shell/windows/TarkonWidgetHost.h"
#include "programs/tarkon/shell/windows/QtKeyDialogs.h"
#include "widgets/tests/ScreenPictures.h"

namespace kestrad {

// Each block makes one dialog, saves its picture and destroys it before the next is made. None is
// run with exec, so the pictures need no one to answer them.
void KeyDialogScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context)
{
    // The running program passes this same look to its key dialogs, so the pictures carry the
    // caption that users see.
    const tarkon::KeyDialogLook& look = QtKestradUi::KeyLook();
    {
        CEraseFeatureRowDlg dialog("BrenvokJuvo2_ENG");
        s.Save(QStringLiteral("EraseFeatureRow"), dialog);
    }
    {
        engine::ProtectKeyPreset preset{"A3D0917BE62C58F1", 1};
        CFlashProtectKeyDlg dialog("dn256", "Security Program Flash Protect Key", preset, nullptr, look);
        // Device name and title repeat those given to the constructor. The flag tells the two
        // kinds of key apart: false here for the protect key, true below for the encryption key.
        dialog.EnableKeyFiles(context, "dn256", false, "Security Program Flash Protect Key");
        s.Save(QStringLiteral("FlashProtectKey"), dialog);
    }
    {
        engine::EncryptionKeyPreset preset;
        preset.key = "7E19C0A4B3F25D68E9A1074BC6D382F5";
        preset.display = 0;
        CEncryptionKeyDlg dialog("dn256", "Security Program Encryption Key", preset, true, nullptr, look);
        dialog.EnableKeyFiles(context, "dn256", true, "Security Program Encryption Key");
        s.Save(QStringLiteral("EncryptionKey"), dialog);
    }
    {
        CKeyFilePasswordDlg dialog("QUOLDRAXPYN", true, nullptr, look);
        s.Save(QStringLiteral("KeyFilePassword"), dialog);
    }
}

void AdditionalPaneScreen(widgets::test::ScreenPictures& s, QtKestradUi& dialogs)
{
    CAdditionalSetupPane pane(&dialogs);
    pane.ShowFileNames("/home/user/designs/kf1k_verify.rbk", "/home/user/designs/kf1k_verify.msk");
    // expandedTo takes the larger of each dimension, so the pane is at least 460 wide and keeps
    // its own height: a hint of 400 by 90 gives 460 by 90.
    pane.resize(pane.sizeHint().expandedTo(QSize(460, 0)));
    s.Save(QStringLiteral("AdditionalSetupOption"), pane);
}

void SelectDeviceScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context)
{
    // The program's database names no adapters: the dialog's own copy gets two.
    DeviceList withAdapters(context.g_pDeviceList.get());
    // If the family, the device or the package is not found, the adapters are left out and the
    // pictures are still taken.
    if (FamilyList* family = withAdapters.GetFamily("BrenvokDunor2"))
        if (DeviceInfo* device = family->GetDeviceWithCodeName("dn256"))
            if (Package* package = device->GetDevicePackage()->GetPackage("SIM8")) {
                package->AddAdapter("Tarkon", "KA-SIM8");
                package->AddAdapter("Sockeye", "SE-8W");
            }
    // The dialog's model is handed the address of withAdapters, so that list has to be declared
    // first in order to outlive the dialog.
    dialogwindows::CSelectDeviceDlg dialog(context, nullptr, SelectDeviceRules());
    dialog.Model().SetDeviceList(&withAdapters);
    dialog.Model().m_strFamily = "BrenvokDunor2";
    dialog.Model().m_strDevice = "dn256";
    dialog.Model().m_strPackage = "SIM8";
    dialog.Initialise();
    s.Save(QStringLiteral("SelectDevice"), dialog);
    // The text has to match the button's object name in the dialog. click() runs the handler
    // before it returns, so the next picture shows its effect.
    dialog.findChild<QPushButton*>(QStringLiteral("advanced"))->click();
    s.Save(QStringLiteral("SelectDeviceAdvanced"), dialog);
}

void ToolScreens(widgets::test::ScreenPictures& s, tarkon::ShellContext& context)
{
    {
        dialogwindows::CJedecCompareDlg dialog(context, nullptr, FileToolTexts());
        s.Save(QStringLiteral("JedecCompare"), dialog);
    }
    {
        dialogwindows::CISCDeviceInfoDlg dialog(context, nullptr, FileToolTexts());
        // Set after construction, this replaces whatever title the constructor gave the window.
        dialog.setWindowTitle(QStringLiteral("ISC Data File Converter"));
        s.Save(QStringLiteral("IscConverter"), dialog);
    }
    {
        // Built with the same arguments and changes of wording as RunFileLocations uses at
        // start-up, so the picture matches that dialog.
        tarkon::TarkonWidgetHost host(context);
        tarkon::CFileLocationsDlg dialog(context, host, {}, nullptr);
        kestrad::UseKestradWords(dialog);
        s.Save(QStringLiteral("FileLocations"), dialog);
    }
    {
        // The socket was set up for SF-256; the unit read an unknown ID.
        auto config = std::make_unique<XcfProject>();
        // On the expected side the pin state belongs to the project's options; on the scanned side
        // below it is added to the device. Both are LOW.
        config->GetOptions()->AddPin("QOREN", LOW);
        XcfChainDev* expected = config->NewChain()->NewDevice();
        config->GetChain(0)->SetComm("JTAG");
        expected->SetName("sf256");
        expected->SetPos(1);
        auto board = std::make_unique<XcfProject>();
        XcfChainDev* found = board->NewChain()->NewDevice();
        board->GetChain(0)->SetComm("JTAG");
        found->SetName("????");
        // The scanned device stands at position 1 like the expected one, so the two are set
        // against each other and differ in name and ID.
        found->SetDeviceID(0xFFFFFFFF);
        found->SetPos(1);
        found->AddPin("QOREN", LOW);
        // Both projects are handed over to the dialog here, so config and board must not be used
        // after this line.
        CBoardDiagnosticsDlg dialog(context, std::move(config), std::move(board), nullptr,
                                    QtKestradUi::DiagnosticsVariant());
        s.Save(QStringLiteral("BoardDiagnostics"), dialog);
    }
}

} // namespace kestrad
