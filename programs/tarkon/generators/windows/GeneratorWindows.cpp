/*
 * Connects the generator dialogs to the rest of the shell. One route is an implementation of the
 * chain view's GeneratorDialogs interface, whose methods each build a dialog on the stack and run
 * it until it closes. The other is a set of handlers for the shell's openers, which serve three
 * command ids and pass the rest to the handlers installed before. Both hold the shell context by
 * reference, so the context must outlive them.
 */
#include "programs/tarkon/generators/windows/GeneratorWindows.h"

#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"

#include <QPointer>

#include "chain/XcfProject.h"
#include "programs/tarkon/generators/windows/AteDialogs.h"
#include "programs/tarkon/generators/windows/BsdlGeneratorDialog.h"
#include "programs/tarkon/generators/windows/EmbeddedDialogs.h"
#include "programs/tarkon/generators/windows/StaplDialogs.h"
#include "programs/tarkon/generators/windows/TkeDialogs.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/support/CommandTable.h"
#include "programs/tarkon/shell/windows/SupportDialog.h"
#include "programs/tarkon/svf/windows/GenerateSvfDialog.h"

namespace generatorwindows {

namespace {

// Since exec returns only after the dialog has closed, the projects, records and strings passed in
// need to live no longer than the call.
class WindowGeneratorDialogs : public chainview::GeneratorDialogs {
public:
    WindowGeneratorDialogs(tarkon::ShellContext& context, QWidget* parent) : m_context(context), m_parent(parent) {}

    void GenerateSvfDialog(const XcfProject* project, const std::string& xcfFile) override
    {
        svfwindows::CGenerateSVFDlg dialog(m_context, m_parent);
        dialog.SetProject(project, xcfFile);
        dialog.exec();
    }
    void GenerateSspiDialog(const XcfProject* project, const std::string& xcfFile) override
    {
        CRERIVorozaviDlg dialog(m_context, m_parent);
        // SetProject has to come before exec, because exec initialises the core and the form from
        // what has been set by then.
        dialog.SetProject(project, xcfFile);
        dialog.exec();
    }
    void GenerateI2cDialog(const XcfProject* project, const std::string& xcfFile) override
    {
        CI2CEmbeddedDlg dialog(m_context, m_parent);
        dialog.SetProject(project, xcfFile);
        dialog.exec();
    }
    void GenerateAteDialog(const XcfProject* project, const std::string& xcfFile) override
    {
        CGenerateATEDlg dialog(m_context, m_parent);
        dialog.SetProject(project, xcfFile);
        dialog.exec();
    }
    void GenerateTkeSheet(const std::string& caption, const std::string& xcfFile) override
    {
        CGenerateTKEPropSheet sheet(m_context, caption, xcfFile, m_parent);
        sheet.exec();
    }
    void GenerateCpuDialog(const DeviceInfo& record, const std::string& dataFile, const std::string& maskFile,
                           const std::string& operation) override
    {
        // The record is the database's, borrowed for the dialog's run.
        CGenerateCPUEmbeddedDlg dialog(m_context, const_cast<DeviceInfo*>(&record), dataFile, maskFile, operation,
                                       m_parent);
        dialog.exec();
    }
    void TkeProcessorDialog(const std::string& formatVersion, const std::string& algorithmFile,
                            const std::string& dataFile, int fileCount) override
    {
        // Empty strings become null, so the dialog can tell a value that was not given from a
        // preset one. The parameter must stay a reference: a copy would be gone on return and the
        // pointer with it, whereas this one points into the caller's string, which lasts through
        // exec.
        const auto preset = [](const std::string& s) { return s.empty() ? nullptr : s.c_str(); };
        CEmbeddedProcessorDlg dialog(m_context, preset(formatVersion), preset(algorithmFile), preset(dataFile),
                                     fileCount, m_parent);
        dialog.exec();
    }
    void OnlineAssistanceDialog(const std::string& xcfFile) override
    {
        tarkon::COnLineAssistanceDlg dialog(m_context, xcfFile, m_parent);
        dialog.exec();
    }

private:
    tarkon::ShellContext& m_context;
    // The pointer turns null by itself if the parent window is destroyed first; a dialog opened
    // after that simply has no parent instead of a dangling one.
    QPointer<QWidget> m_parent;
};

} // namespace

// The caller owns the result.
std::unique_ptr<chainview::GeneratorDialogs> MakeWindowGeneratorDialogs(tarkon::ShellContext& context,
                                                                        QWidget* parent)
{
    return std::make_unique<WindowGeneratorDialogs>(context, parent);
}

// A one-shot version for the STAPL dialog, which the GeneratorDialogs implementation above does
// not cover; the order is the same, project first and then exec.
void RunGenerateStaplDialog(tarkon::ShellContext& context, QWidget* parent, const XcfProject* project,
                            const std::string& chainFile)
{
    CGenerateSTAPLDlg dialog(context, parent);
    dialog.SetProject(project, chainFile);
    dialog.exec();
}

// Each call wraps the handlers already in openers, so handlers added earlier keep working for
// their own ids. An id claimed by both goes to the one added last.
void AddShellDialogOpeners(tarkon::ShellDialogOpeners& openers, tarkon::ShellContext& context)
{
    namespace cmd = tarkon::cmd;
    // This list decides both what is served and what is opened, so the two cannot disagree. An id
    // added here also needs its own branch in open.
    const auto mine = [](std::uint32_t id) {
        return id == cmd::kStaplProcessor || id == cmd::kTkeProcessor || id == cmd::kCompositeToJedec;
    };
    // The capture copies the old handler before the assignment replaces it; referring to
    // openers.serves inside would make the lambda call itself. An empty old handler counts as not
    // serving.
    openers.serves = [mine, others = openers.serves](std::uint32_t id) { return mine(id) || (others && others(id)); };
    openers.open = [&context, mine, others = openers.open](QWidget* parent, std::uint32_t id) {
        // Foreign ids go to the earlier handler, or are ignored if there is none.
        if (!mine(id)) {
            if (others)
                others(parent, id);
            return;
        }
        if (id == cmd::kStaplProcessor) {
            CStaplRunnerDlg dialog(context, parent);
            dialog.exec();
        } else if (id == cmd::kTkeProcessor) {
            // Opened from the shell there is nothing to preset, so version and both files are null
            // and the file count is 1.
            CEmbeddedProcessorDlg dialog(context, nullptr, nullptr, nullptr, 1, parent);
            dialog.exec();
        } else {
            // The only id left is kCompositeToJedec; any further id accepted by mine would land
            // here as well.
            CConvertCompositeDlg dialog(context, parent);
            dialog.exec();
        }
    };
    // This opener is replaced outright, with no fallback to an earlier one.
    openers.bsdlGenerator = [&context](QWidget* parent) { RunBsdlGenerator(context, parent); };
    // Only the TKE processor has a rule of its own here. The other ids, including the two others
    // served above, are left to the earlier handler, and without one the answer is false.
    openers.allows = [&context, others = openers.allows](std::uint32_t id) {
        if (id == cmd::kTkeProcessor)
            return chainview::TkeProcessorCableRule(context);
        return others && others(id);
    };
}

} // namespace generatorwindows
