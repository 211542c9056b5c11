// The cable dialogs, the board diagnostics, the serial-mode project setting,
// the scan linker, the BSDL generator and the I/O vector editor for the
// screens program, over the simulated board's database and SB-24's BSDL file.
#include <QTabWidget>
#include <QTimer>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>

#include "cable/RecordingCableHost.h"
#include "cable/windows/CableSetupDialog.h"
#include "cable/windows/SerialPortsDialog.h"
#include "cable/windows/SignalTestDialog.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/dialogs/diagnostics/windows/BoardDiagnosticsDialog.h"
#include "programs/tarkon/dialogs/diagnostics/windows/ScanLinkerDialog.h"
#include "programs/tarkon/dialogs/deviceinfo/windows/SerialModeDialog.h"
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"
#include "programs/tarkon/generators/windows/IoVectorDialogs.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace {

using SaveScreen = std::function<bool(const QString&, QWidget&)>;

// The source tree's root, fixed at build time, so the sample files are found whatever folder the
// program is started from.
const std::string kSource = TARKON_SOURCE_DIR;

// Loads the simulated board's device database. A failure at any step gives an empty list instead
// of a null pointer, so the callers need no check.
std::unique_ptr<DeviceList> SimDatabase()
{
    XdfCodec codec;
    const std::string path = kSource + "/data/DataBase/Tarkon_Sim.xdf";
    int rc = codec.InitXDFFile(path.c_str(), (kSource + "/data").c_str(), "READ");
    // A negative code means failure. Read runs only on a file that opened, while CloseFile runs
    // either way.
    if (rc >= 0)
        rc = codec.Read();
    codec.CloseFile();
    // The result is made while the codec is still alive, since the list it starts from is obtained
    // from the codec, a local object.
    return rc >= 0 && codec.GetDeviceList() ? std::make_unique<DeviceList>(codec.GetDeviceList())
                                            : std::make_unique<DeviceList>();
}

void CableScreens(const SaveScreen& save)
{
    // Fixed settings and port names stand in for the machine's own, so the pictures do not change
    // with the hardware attached. The host is declared first because the dialogs below refer to
    // it.
    cablelink::RecordingCableHost host;
    host.settings = {{"Cable", "BRENVOK"}, {"Port", "0x0378"}, {"TRST Connected", "TRUE"}, {"Active State", "LOW"}};
    host.serialPorts = {"COM1", "COM2"};
    {
        CCableSetupDlg dialog(host);
        dialog.Start();
        save(QStringLiteral("TarkonCableSetup"), dialog);
    }
    {
        CCableDetectedListDlg dialog;
        dialog.SetCableList({{"USB", "EzUSB-0", "USB port 1-2"},
                             {"USB2", "FTUSB-0", "FT2232H Location 0101 Serial board0"},
                             {"BRENVOK", "0x0378", ""}});
        // exec() blocks until the dialog closes, so the picture is taken from inside its event
        // loop: the zero timer fires once the loop runs, saves the screen and then rejects.
        // Without the reject, exec() would never return.
        QTimer::singleShot(0, &dialog, [&] {
            save(QStringLiteral("TarkonCableDetectedList"), dialog);
            dialog.reject();
        });
        dialog.exec();
    }
    {
        CCableSignalTestDlg dialog(host, "USB", true, true, true);
        // The clicks go to the model, not to the widgets, so ShowCells has to follow before the
        // picture is saved.
        dialog.Model().CellClicked(0, 3);
        dialog.Model().CellClicked(3, 0);
        dialog.Model().CellClicked(1, 6);
        dialog.ShowCells();
        save(QStringLiteral("TarkonCableSignalTests"), dialog);
    }
    {
        CSerialPortsDlg dialog(host);
        save(QStringLiteral("TarkonSerialPorts"), dialog);
    }
}

void DiagnosticsScreens(const SaveScreen& save, tarkon::ShellContext& context)
{
    // Two projects are built side by side, the chain as configured and the chain as found on the
    // board, with the same three positions, so that the dialog has differences to show.
    auto config = std::make_unique<XcfProject>();
    config->GetOptions()->AddPin("QOREN", LOW);
    config->GetOptions()->AddPin("TRST", HIGH);
    auto board = std::make_unique<XcfProject>();
    const char* configured[] = {"sb24", "sb16", "sf256"};
    for (int i = 0; i < 3; ++i) {
        // The first pass finds no chain and creates one; later passes add their device to that
        // same chain 0.
        XcfChainDev* c = (config->GetChainCount() ? config->GetChain(0) : config->NewChain())->NewDevice();
        config->GetChain(0)->SetComm("JTAG");
        c->SetName(configured[i]);
        // Positions start at one, while the loop counts from zero.
        c->SetPos(static_cast<uint16_t>(i + 1));
        XcfChainDev* b = (board->GetChainCount() ? board->GetChain(0) : board->NewChain())->NewDevice();
        board->GetChain(0)->SetComm("JTAG");
        b->SetName(i == 0 ? configured[i] : "????");
        b->SetDeviceID(i == 0 ? 0x1A5C0EFB : 0xFFFFFFFF);
        b->SetPos(static_cast<uint16_t>(i + 1));
        // The second device alone gets these two pins, so its row differs from the third, which is
        // otherwise just as unknown.
        if (i == 1) {
            b->AddPin("TDI", static_cast<eSignal>(9));
            b->AddPin("TMS", static_cast<eSignal>(9));
        }
        b->AddPin("QOREN", LOW);
        b->AddPin("TRST", HIGH);
    }
    // Both projects are moved into the dialog, so config and board are null afterwards and must
    // not be used again.
    CBoardDiagnosticsDlg dialog(context, std::move(config), std::move(board));
    save(QStringLiteral("TarkonBoardDiagnostics"), dialog);
}

void ProjectScreens(const SaveScreen& save, tarkon::ShellContext& context)
{
    {
        chainview::SerialModeFields fields;
        fields.comment = "Slave SPI board";
        fields.tckDelay = 2;
        fields.access = "Slave SPI";
        CSerialModeDlg dialog(fields);
        save(QStringLiteral("TarkonSerialModeSetting"), dialog);
    }
    {
        // Made with new and deleted by hand, so the picture has to be saved before the delete.
        auto* dialog = new CScanLinkerConfigDlg(context, 16, false);
        dialog->SetModeless(false);
        // The indices count from zero, so the second and the tenth entries are ticked.
        dialog->Model().ticked[1] = dialog->Model().ticked[9] = true;
        save(QStringLiteral("TarkonScanLinker"), *dialog);
        delete dialog;
    }
}

void GeneratorScreens(const SaveScreen& save, tarkon::ShellContext& context)
{
    const std::string data = kSource + "/programs/tarkon/generators/bsdl/tests/data";
    {
        CBSDLGeneratorDlg dialog(context);
        dialog.Start();
        dialog.Model().BrowsedDataFile(data + "/design.jed");
        dialog.Model().BrowsedBsdlFile(kSource + "/examples/sb24.bsm");
        dialog.Model().outputEdit = "/tmp/sb24_design.bsm";
        // Start runs a second time because the files and the output name were put into the model
        // after the first call.
        dialog.Start();
        save(QStringLiteral("TarkonBsdlGenerator"), dialog);
    }
    {
        CIOVectorEditorDlg dialog(context);
        dialog.Model().m_strBsdlFile = data + "/sb24_design.bsm";
        dialog.Model().m_nPreloadMode = 2;
        // The grid is filled in only after Start succeeds on the BSDL file. If it fails, this
        // screen is left out and the others are still made.
        if (dialog.Start()) {
            dialog.Model().Grid().SetCellState(6, 0, widgets::PinGridModel::kHigh);
            dialog.Model().Grid().SetCellState(7, 0, widgets::PinGridModel::kOne);
            save(QStringLiteral("TarkonIOVectorEditor"), dialog);
        }
    }
    {
        CResizablePropertySheet sheet(context, "Boundary Scan Register");
        for (const char* title : {"Device1: sb24", "Device2: sb24"}) {
            auto* page = new CBSDLPage(context, title, &sheet);
            page->Model().m_strBsdlFile = kSource + "/examples/sb24.bsm";
            page->Model().m_nPreloadMode = 3;
            // The bit length and the size of the preload vector have to agree; both are 24. The
            // loop then sets bits 0, 3, 6 and so on up to 21, eight in all.
            page->Model().m_nBitLength = 24;
            page->Model().m_aPreloadBits = std::vector<unsigned char>(24, 0);
            for (int i = 0; i < 24; i += 3)
                page->Model().m_aPreloadBits[static_cast<std::size_t>(i)] = 1;
            sheet.AddPage(page);
        }
        save(QStringLiteral("TarkonBoundaryScanRegister"), sheet);
    }
}

} // namespace

// The context is completed before the screens that take it; the cable screens come first and need
// only their own host. The recording interface is a local object that the context merely points
// to, so the context must not be kept beyond this call.
void CableWindowScreens(const SaveScreen& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = kSource + "/data";
    context.g_pDeviceList = SimDatabase();
    CableScreens(save);
    DiagnosticsScreens(save, context);
    ProjectScreens(save, context);
    GeneratorScreens(save, context);
}
