#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "chain/XcfChainDev.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/ConverterRunner.h"
#include "rules/FamilyRules.h"

using engine::Text;

namespace {

constexpr int kBitstreamEbrFamily = 3; // of IsDirectSPIDevice
constexpr std::size_t kWordsPerLine = 16;

bool IsExecutable(const std::string& path)
{
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & S_IXUSR) != 0;
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

} // namespace

// What an EBR read took from the device: a bitstream family's as a listing
// in the data file editor, any other family's in the EBR editor.
void ChainEngine::ReadEbr(engine::OperationStep& step)
{
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const bool bitstream = IsDirectSPIDevice(step.record->GetFamily()) == kBitstreamEbrFamily;
    const std::string output = engine::TempPath(m_context.g_strWorkingDir, bitstream ? "tmp_rbk.bit" : "tmp_rbk.jed");
    step.stepResult =
        m_view.SaveReadData(readBack.c_str(), output, step.record, step.jtagChain, step.device->GetPackage());
    engine::RemoveFile(readBack);
    if (step.stepResult < 0) {
        engine::RemoveFile(output);
        FailStep(step, "\r\n\tRead EBR: Operation Failed.\r\n");
        return;
    }
    if (InWindowMode())
        m_context.ui->StopWaitWindow();
    if (bitstream) {
        // The device is done whatever the listing gives.
        BuildEBRFile(step.record, output);
        Mark(StatusRow(step.chainIndex, step.deviceIndex), "DONE", chainview::kImageDone);
    } else if (InWindowMode()) {
        StepDialogs().ShowEbr({Text(step.device->GetName()), output, true});
    } else {
        LogEbrBlocks(step, output);
    }
    engine::RemoveFile(output);
}

// The command line shows no editor: each block's words go into the log.
void ChainEngine::LogEbrBlocks(engine::OperationStep& step, const std::string& jedec)
{
    DeviceInfo* record = step.record;
    const int blocks = static_cast<int>(record->GetlistControlEBR().size());
    if (ISCReadEBRInfo(jedec.c_str(), record, m_context.g_strStartDir.c_str(), m_context.g_strWorkingDir.c_str(),
                       m_context.g_strDatabaseDir.c_str(), blocks, m_context.g_strLogFileName.c_str()) < 0)
        return;
    std::string text;
    for (const CControlEBRList& block : record->GetlistControlEBR()) {
        text += "\r\n\t" + block.GetName() + ":";
        const std::vector<CControlEBRBit>& words = block.GetBitList();
        for (std::size_t i = 0; i < words.size(); ++i) {
            char hex[4];
            std::snprintf(hex, sizeof hex, "%.2X", static_cast<unsigned>(words[i].GetValue()) & 0xFFu);
            text += (i % kWordsPerLine == 0 ? "\r\n\t\t" : " ") + std::string(hex);
        }
        text += "\r\n";
    }
    WriteLogMessage(m_context, text);
}

int ChainEngine::BuildEBRFile(DeviceInfo* device, const std::string& bitstream)
{
    const std::string listing = engine::TempPath(m_context.g_strWorkingDir, "ebr_rbk.ebr");
    const std::string editor = m_context.g_strStartDir + "/qoreditor";
    // The command line starts no editor.
    if (!m_context.g_bCommandLineMode && !IsExecutable(editor)) {
        DisplayMessage(m_context, "\r\nError loading \r\n" + editor + ".");
        DisplayMessage(m_context, "Built EBR File is unsuccessful.\r\n");
        return engine::kFailed;
    }
    const std::string pattern = device != nullptr ? Text(device->GetEBRFile()) : "";
    if (pattern.empty()) {
        DisplayMessage(m_context, "\r\n\tFailed to read initialize EBR pattern.\r\n");
        return engine::kFailed;
    }
    CFileFinder finder;
    finder.ClearFolders();
    finder.ClearFiles();
    finder.Recursive() = true;
    if (!finder.SetFolder(m_context.g_strDatabaseDir) || !finder.FindFiles(pattern, true)) {
        DisplayMessage(m_context, "\r\n\tFailed to read initialize EBR pattern.\r\n");
        return engine::kFailed;
    }
    // Subfolders are searched first: a match in the database folder itself wins.
    const std::string patternPath = finder.GetFiles().empty() ? "" : finder.GetFiles().back().name;
    const int listed = fnEBRFileDisplay(bitstream.c_str(), device, listing.c_str(), m_context.g_strStartDir.c_str(),
                                        patternPath.c_str());
    if (listed != 0) {
        engine::RemoveFile(listing);
        return listed;
    }
    if (m_context.g_bCommandLineMode) {
        WriteLogMessage(m_context, "\r\n" + ReadText(listing));
        engine::RemoveFile(listing);
        return 0;
    }
    const rules::ProcessResult run = rules::RunProcess(editor, {listing}, m_context.g_strStartDir);
    engine::RemoveFile(listing);
    if (!run.started) {
        DisplayMessage(m_context, "\r\nError loading \r\n" + editor + ".");
        DisplayMessage(m_context, "Built EBR File is unsuccessful.\r\n");
        return engine::kFailed;
    }
    return 1;
}
