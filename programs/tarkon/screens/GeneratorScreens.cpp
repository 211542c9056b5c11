// The generator and file-tool windows for the screens program: those a
// user opens from the Tools menu or the chain window without a project of
// their own, over an empty database.
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QWidget>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "chain/XcfChain.h"
#include "chain/XcfCodec.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/filetools/windows/FileToolDialogs.h"
#include "programs/tarkon/generators/windows/AteDialogs.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"
#include "programs/tarkon/generators/windows/StaplDialogs.h"
#include "programs/tarkon/generators/windows/TkeDialogs.h"
#include "programs/tarkon/screens/ScreensShell.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/windows/GenerateSvfDialog.h"

void GeneratorWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = std::make_unique<DeviceList>();
    const auto show = [&](const char* name, QWidget& w) { save(QString::fromLatin1(name), w); };
    {
        dialogwindows::CISCDeviceInfoDlg dialog(context);
        show("TarkonIscConverter", dialog);
    }
    {
        dialogwindows::CJedecCompareDlg dialog(context);
        show("TarkonJedecCompare", dialog);
    }
    {
        dialogwindows::CDataFrameEditorDlg dialog(context);
        show("TarkonDataFrameEditor", dialog);
    }
    {
        dialogwindows::CSecurityFieldsDlg dialog(context);
        show("TarkonSecurityFields", dialog);
    }
    {
        dialogwindows::CUESEditorDlg dialog(context);
        show("TarkonUesEditor", dialog);
    }
    {
        generatorwindows::CStaplRunnerDlg dialog(context);
        show("TarkonStaplProcessor", dialog);
    }
    {
        generatorwindows::CEmbeddedProcessorDlg dialog(context, nullptr, nullptr, nullptr, 1);
        show("TarkonTkeProcessor", dialog);
    }
    {
        generatorwindows::CConvertTKEToHexDlg dialog(context, nullptr, nullptr);
        show("TarkonTkeToHex", dialog);
    }
    {
        generatorwindows::CConvertCompositeDlg dialog(context);
        show("TarkonCompositeToJedec", dialog);
    }
    {
        generatorwindows::CATEAdvancedOptionsDlg dialog(context);
        show("TarkonAteAdvanced", dialog);
    }
    {
        generatorwindows::CATESimulationDlg dialog(context);
        show("TarkonAteSimulation", dialog);
    }
    {
        generatorwindows::CGenerateTKEPropSheet sheet(context, "Generate TKE File", TARKON_SOURCE_DIR "/examples/chain.xcf");
        show("TarkonGenerateTke", sheet);
        // Each other page as its tab brings it up.
        QTabWidget* tabs = sheet.Tabs();
        for (int i = 1; i < tabs->count(); ++i) {
            tabs->setCurrentIndex(i);
            QString tab = tabs->tabText(i);
            tab.remove(QLatin1Char('&')).remove(QLatin1Char(' '));
            save(QStringLiteral("TarkonGenerateTke-") + tab, sheet);
        }
    }
}

namespace {

// A chain of one part of the embedded database, reached by its slave-SPI
// or I2C port, with the embedded tests' JEDEC file.
std::unique_ptr<XcfProject> PortProject(const char* name, const char* family, const char* pon, const char* access)
{
    auto project = std::make_unique<XcfProject>();
    XcfChain* chain = project->NewChain();
    chain->SetComm("JTAG");
    XcfChainDev* d = chain->NewDevice();
    d->SetPos(1);
    d->SetName(name);
    d->SetFamily(family);
    d->SetVendor("Tarkon");
    d->SetPackage("SIM8");
    d->SetPON(pon);
    // The family's operations are named by the port they go through.
    d->SetOperation(std::string(access) == "I2C Interface Programming" ? "I2C Erase,Program,Verify"
                                                                        : "Slave SPI Erase,Program,Verify");
    d->SetFile(TARKON_SOURCE_DIR "/programs/tarkon/generators/embedded/tests/data/flash256.jed");
    d->GetDeviceOption()->SetAccessMode(access);
    return project;
}

} // namespace

// The chain's file generators over the example chain and the program's
// database: Generate SVF, STAPL and ATE compact and with their options,
// the slave-SPI and I2C embedded pairs and the CPU embedded bitstream.
void GeneratorChainScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    screens::ProgramShell shell("tarkon_generator_screens");
    tarkon::ShellContext& context = shell.context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    const std::string chainFile = shell.Copy(TARKON_SOURCE_DIR "/examples/chain.xcf");
    shell.Copy(TARKON_SOURCE_DIR "/examples/u3.jed");
    const std::unique_ptr<XcfProject> chain = shell.Load() ? svfgen::ReadSourceChain(context, chainFile) : nullptr;
    if (!chain)
        return;
    // Each dialog as it opens, then with the half its toggle opens.
    const auto both = [&](const char* name, QWidget& dialog, const char* toggle = "advanced",
                          const char* suffix = "Advanced") {
        save(QString::fromLatin1(name), dialog);
        screens::Press(dialog, toggle);
        save(QString::fromLatin1(name) + QString::fromLatin1(suffix), dialog);
    };
    {
        svfwindows::CGenerateSVFDlg dialog(context);
        dialog.SetProject(chain.get(), chainFile);
        dialog.Initialise();
        both("TarkonGenerateSvf", dialog);
        // The chain's two other forms, as their buttons choose them.
        for (const char* form : {"sequentialChain", "turboChain"}) {
            auto* choice = dialog.findChild<QRadioButton*>(QString::fromLatin1(form));
            if (!choice || !choice->isEnabled())
                continue;
            choice->click();
            save(QStringLiteral("TarkonGenerateSvf-") + QString::fromLatin1(form), dialog);
        }
    }
    // A turbo-mode chain opens on the turbo form, the only chain form it
    // allows.
    {
        const std::string turboFile = shell.folder + "/turbo.xcf";
        // A copy of its own: the other generators take the chain as it is.
        const std::unique_ptr<XcfProject> copy = svfgen::ReadSourceChain(context, chainFile);
        XcfCodec codec;
        bool written = copy && codec.InitXCFFile(turboFile.c_str(), TARKON_SOURCE_DIR "/data", "WRITE") >= 0;
        if (written) {
            copy->GetOptions()->SetProgramMode("TURBO");
            codec.SetXCF(copy.get());
            written = codec.Write() >= 0;
        }
        const std::unique_ptr<XcfProject> turbo = written ? svfgen::ReadSourceChain(context, turboFile) : nullptr;
        if (turbo) {
            svfwindows::CGenerateSVFDlg dialog(context);
            dialog.SetProject(turbo.get(), turboFile);
            dialog.Initialise();
            save(QStringLiteral("TarkonGenerateSvf-turboChain"), dialog);
        }
    }
    {
        generatorwindows::CGenerateSTAPLDlg dialog(context);
        dialog.SetProject(chain.get(), chainFile);
        dialog.Initialise();
        both("TarkonGenerateStapl", dialog);
    }
    {
        generatorwindows::CGenerateATEDlg dialog(context);
        dialog.SetProject(chain.get(), chainFile);
        dialog.Initialise();
        both("TarkonGenerateAte", dialog, "options", "Options");
    }
    const std::string board = shell.folder + "/board.xcf";
    {
        generatorwindows::CRERIVorozaviDlg dialog(context);
        const auto project = PortProject("ss256", "EmbSimSspi", "SS256-SIM8", "Slave SPI Interface Programming");
        dialog.SetProject(project.get(), board);
        dialog.Initialise();
        save(QStringLiteral("TarkonSspiEmbedded"), dialog);
    }
    {
        generatorwindows::CI2CEmbeddedDlg dialog(context);
        const auto project = PortProject("si256", "EmbSimI2c", "SI256-SIM8", "I2C Interface Programming");
        dialog.SetProject(project.get(), board);
        dialog.Initialise();
        save(QStringLiteral("TarkonI2cEmbedded"), dialog);
    }
    if (DeviceInfo* record = context.g_pDeviceList->GetDeviceWithCodeName("tkcrv8")) {
        generatorwindows::CGenerateCPUEmbeddedDlg dialog(
            context, record, TARKON_SOURCE_DIR "/programs/tarkon/generators/embedded/tests/data/tkcrv8.isc", "",
            "Erase,Program,Verify");
        both("TarkonCpuEmbedded", dialog);
    }
}
