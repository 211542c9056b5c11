// The generator and file-tool windows for the screens program: those a
// user opens from the Tools menu or the chain window without a project of
// their own, over an empty database.
#include <QWidget>

#include <functional>
#include <memory>

#include "devicedb/DeviceList.h"
#include "programs/tarkon/dialogs/windows/FileToolDialogs.h"
#include "programs/tarkon/generators/windows/AteDialogs.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"
#include "programs/tarkon/generators/windows/StaplDialogs.h"
#include "programs/tarkon/generators/windows/TkeDialogs.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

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
    }
}
