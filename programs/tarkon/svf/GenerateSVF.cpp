/*
 * Holds the state a build runs on and cleans up after it: the engine's own project, a private
 * temporary folder and the reason for the first failed write. A project enters through SetProject
 * or AdoptProject and lives until DeleteTempFiles or its replacement. Failing writes leave their
 * cause in m_strWriteError, which ReportFailed passes on at the end. TempPath makes the folder on
 * demand, and both DeleteTempFiles and the destructor remove it.
 */
#include "programs/tarkon/svf/GenerateSVF.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SvfSupport.h"

using svfgen::Empty;

CGenerateSVFDlg::CGenerateSVFDlg(tarkon::ShellContext& context) : m_context(context) {}

// Defined here rather than in the header, where the types held by unique_ptr are only declared and
// could not be deleted.
CGenerateSVFDlg::~CGenerateSVFDlg()
{
    RemoveTempFolder();
}

XcfProject* CGenerateSVFDlg::SetProject(XcfProject* project)
{
    if (project == nullptr)
        return nullptr;
    // The copy is finished before the old project is released, so the engine's own project may be
    // passed in.
    return AdoptProject(std::make_unique<XcfProject>(project));
}

XcfProject* CGenerateSVFDlg::AdoptProject(std::unique_ptr<XcfProject> project)
{
    if (project == nullptr)
        return nullptr;
    // Frees the project held until now; pointers to it or its devices end here.
    m_pProject = std::move(project);
    // The project is the engine's own: its data files may stand as found.
    if (!m_strXcfFile.empty())
        tarkon::ResolveChainDataFiles(*m_pProject, m_strXcfFile);
    return m_pProject.get();
}

namespace {

// The name a failed write gives its file: the output's own for the file it
// is built in beside it; any other (a part in a private folder, say) as it
// is, so that the message sends the user to the file system that refused.
std::string ShownName(const std::string& path, const std::string& output)
{
    namespace fs = std::filesystem;
    // The parents are compared as text, without asking the file system. With output "out/a.svf",
    // "out/a.tmp" is shown as "out/a.svf", while "tmp/part.svf" keeps its own name.
    if (output.empty() || fs::path(path).parent_path() != fs::path(output).parent_path())
        return path;
    return output;
}

} // namespace

bool CGenerateSVFDlg::NoteWriteFailure(const char* path)
{
    // Read before anything else, since the string and path work below may change errno.
    const int error = errno;
    const std::string name = ShownName(path ? path : "", m_strOutputName);
    // With errno 0 nothing is kept, which leaves room for a later failure that has a cause.
    if (m_strWriteError.empty() && error != 0)
        m_strWriteError = "cannot write \"" + name + "\": " + std::strerror(error);
    return false;
}

void CGenerateSVFDlg::NoteWriteError(std::string text, const std::string& path)
{
    if (text.empty() || !m_strWriteError.empty())
        return;
    const std::string quoted = "\"" + path + "\"";
    // Searched with its quotes, so that a longer path containing this one does not match. An empty
    // path is left out, as it would match any "" in the text.
    const std::size_t at = path.empty() ? std::string::npos : text.find(quoted);
    if (at != std::string::npos)
        text.replace(at, quoted.size(), "\"" + ShownName(path, m_strOutputName) + "\"");
    m_strWriteError = text;
}

void CGenerateSVFDlg::ReportProcessorFailure(SvpRunner& runner, const std::string& path)
{
    if (const SvpPort* port = runner.GetSvpPort())
        NoteWriteError(port->GetWriteError(), path);
    svfgen::ReportProcessorErrors(m_context, runner.GetErrorHandler());
}

void CGenerateSVFDlg::ReportFailed()
{
    svfgen::ReportBuildFailed(m_context, m_buildKind, m_strWriteError);
}

void CGenerateSVFDlg::ShowResultBox(const char* text)
{
    DisplaySuccessBox(m_context, text);
}

void CGenerateSVFDlg::ShowRefusal(const std::string& text)
{
    // A command-line run shows no box: its console and log take the reason.
    if (m_context.g_bCommandLineMode)
        DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
}

std::string CGenerateSVFDlg::TempPath(const std::string& name)
{
    if (m_strTempDir.empty()) {
        const std::string base = m_context.g_strWorkingDir.empty() ? std::string(".") : m_context.g_strWorkingDir;
        // mkdtemp writes the final name over the six X's, so pattern holds the real folder
        // afterwards.
        std::string pattern = base + "/tarkon-svf-XXXXXX";
        if (::mkdtemp(pattern.data()) == nullptr) {
            // An unwritable working folder: the system's temporary folder.
            const char* tmp = ::getenv("TMPDIR");
            pattern = std::string(Empty(tmp) ? "/tmp" : tmp) + "/tarkon-svf-XXXXXX";
            // With no folder made, the file goes straight into the working folder. m_strTempDir
            // stays empty, so the next call tries again and RemoveTempFolder never deletes the
            // working folder itself.
            if (::mkdtemp(pattern.data()) == nullptr)
                return base + "/" + name;
        }
        m_strTempDir = pattern;
        m_tempDirOnStop = platform::RemovedOnStop(m_strTempDir);
        m_tempDirScratch = std::make_unique<platform::ScratchFolder>(m_strTempDir);
    }
    return m_strTempDir + "/" + name;
}

void CGenerateSVFDlg::RemoveTempFolder()
{
    // Also reached a second time, from the destructor after DeleteTempFiles.
    if (m_strTempDir.empty())
        return;
    std::error_code ec;
    m_tempDirScratch.reset();
    // The form with ec reports a file system failure without throwing, which matters on the way
    // out of the destructor.
    std::filesystem::remove_all(m_strTempDir, ec);
    m_tempDirOnStop.Release();
    m_strTempDir.clear();
}

namespace {

void DropCachedFiles(XcfChainDev* device)
{
    if (device == nullptr)
        return;
    // The file goes first, because the device's entry is what names it; the cleared entry then
    // makes a repeated call do nothing.
    if (!Empty(device->GetSVPFile())) {
        svfgen::RemoveFile(device->GetSVPFile());
        device->SetSVPFile("");
    }
    if (!Empty(device->GetTurboSVPFile())) {
        svfgen::RemoveFile(device->GetTurboSVPFile());
        device->SetTurboSVPFile("");
    }
}

} // namespace

void CGenerateSVFDlg::DeleteTempFiles()
{
    // Has to run before m_pProject is reset, as the file names are stored in its devices.
    if (m_pProject) {
        for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
            XcfChain* chain = m_pProject->GetChain(c);
            for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
                XcfChainDev* device = chain->GetDevice(d);
                DropCachedFiles(device);
                // The loader's device hangs below the programmer and is not reached by the walk
                // over the chain.
                if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr)
                    DropCachedFiles(device->GetFPGALoader()->GetCPLDDeviceInfo());
            }
        }
    }
    // The output options keep their values, but m_strXcfFile must be set again before the next
    // project for its data files to be resolved.
    m_strSvfFile.clear();
    m_strOutputName.clear();
    m_strDataFile.clear();
    m_strXcfFile.clear();
    m_nDeviceNumber = 0;
    m_pProject.reset();
    m_pSvpReader.reset();
    m_pSvpData.reset();
    m_pTurboProject.reset();
    m_pIscChain.reset();
    m_hIscContext = 0;
    RemoveTempFolder();
    fnDisableNTDriver();
}

