// The Generate STAPL File dialog's handlers without the window: loading the
// source chain file, the device fields, and Generate with its checks.

#include <filesystem>
#include <memory>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/OperationRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// The position a device is chosen by: a flash programmer's is its loader
// device's.
int PositionOf(XcfChainDev* device)
{
    // A flash programmer entry takes its loader device's position. When the loader or its device
    // info is null, the test stops early and the entry's own position is used instead.
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
        device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
        return device->GetFPGALoader()->GetCPLDDeviceInfo()->GetPos();
    return device->GetPos();
}

// What a file of one device with its chosen operation cannot carry.
bool RefusedForDevice(const char* op)
{
    // OnGenerate asks this for kModeDevice alone; a full file for one device is not tested against
    // its chosen operation.
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadandSaveInst(op) || Equal(op, "Process SVF") ||
           Equal(op, "FLASH Recovery") || IsMDRInst(op) != 0;
}

bool NeedsNoDataFile(const char* op)
{
    // These operations let a kModeDevice build go ahead with an empty data file field.
    return IsEraseOnlyInst(op) || IsRefreshInst(op) || IsVerifyIDInst(op) || IsProgramDONEInst(op) ||
           IsEraseDONEInst(op) || IsBypassInst(op);
}

} // namespace

bool CGenerateSTAPLDlg::LoadSource(const std::string& path, bool browse)
{
    // A refused file returns before any member is touched, so the project loaded earlier stays in
    // use.
    std::unique_ptr<XcfProject> read = svfgen::ReadSourceChain(m_context, path);
    if (!read)
        return false;
    // This has to come before SetProject, while m_pProject still refers to the project being
    // replaced.
    svfgen::DropCachedFiles(m_pProject.get());
    m_strXcfFile = path;
    // The local pointer still owns what was read and destroys it on return, so the steps below
    // work through m_pProject.
    SetProject(read.get());
    svfgen::WarnMixedChain(m_context, *m_pProject, browse);
    SelectChainMode();
    // SelectChainMode has just set m_nBuildMode from the project, and exactly one chain radio is
    // enabled from it: a turbo project gives turbo true and sequential false, any other the
    // reverse.
    m_bTurboEnabled = m_nBuildMode == kModeTurbo;
    m_bSequentialEnabled = !m_bTurboEnabled;
    m_bDeviceEnabled = false;
    m_strDeviceCount.clear();
    m_strDeviceName.clear();
    m_strDeviceOperation.clear();
    return true;
}

bool CGenerateSTAPLDlg::OnInitDialog()
{
    m_bRunEnabled = false;
    m_bDebugShown = false;
    // No source name counts as success; the dialog simply opens without a project.
    return m_strXcfFile.empty() || LoadSource(m_strXcfFile, false);
}

void CGenerateSTAPLDlg::OnSourceFileChanged(const std::string& text)
{
    const std::string path = svfgen::Trim(text);
    // Text of nothing but blanks arrives here empty too, and unloads the project along with the
    // fields filled from it.
    if (path.empty()) {
        m_pProject.reset();
        m_strOutputName.clear();
        m_strDataFile.clear();
        m_strDeviceCount.clear();
        m_strDeviceName.clear();
        m_strXcfFile.clear();
        m_strDeviceOperation.clear();
        m_nDeviceNumber = 0;
        m_bRunEnabled = false;
        m_bDebugShown = false;
        return;
    }
    m_strXcfFile = path;
    // Every edit stores the path, but loading waits for the extension: "top.xc" is only
    // remembered, "top.xcf" is read.
    if (svfgen::HasExtension(path, ".xcf"))
        LoadSource(path, false);
}

void CGenerateSTAPLDlg::OnSourceFileChosen(const std::string& path)
{
    m_strXcfFile = path;
    LoadSource(path, true);
}

void CGenerateSTAPLDlg::OnSingleDevice()
{
    // The box is cleared together with the flag because OnGenerate sets m_bSkipVerify from the box
    // again; clearing the flag alone would not last.
    m_boxes.skipVerify = false;
    m_boxes.skipVerifyEnabled = false;
    m_bSkipVerify = 0;
    m_nBuildMode = kModeFullDevice;
    m_bDeviceEnabled = true;
    UpdateOutputFileName();
    if (!m_pProject)
        return;
    // Proposes a first device's data file; with several usable chains the last one wins. The call
    // after the loop replaces it when a device sits at position 1.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV") || chain->GetDeviceCount() == 0)
            continue;
        if (!svfgen::Empty(chain->GetDevice(0)->GetFile()))
            m_strDataFile = chain->GetDevice(0)->GetFile();
    }
    OnDeviceNumberChanged(1);
}

void CGenerateSTAPLDlg::OnDeviceNumberChanged(int number)
{
    // Run and Debug belong to the last file built, so choosing another device withdraws both until
    // the next successful Generate.
    m_bRunEnabled = false;
    m_bDebugShown = false;
    m_nDeviceNumber = number;
    if (m_pProject) {
        m_strOutputName.clear();
        if (number > 0) {
            for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
                XcfChain* chain = m_pProject->GetChain(c);
                if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
                    continue;
                m_strDeviceCount = std::to_string(chain->GetDeviceCount());
                // A number past the end falls back to 1 before the search below. With 3 devices,
                // entering 5 shows the message and then fills the fields from position 1 in the
                // same pass.
                if (m_nDeviceNumber > chain->GetDeviceCount()) {
                    DisplayMessageBox(m_context, "Invalid device index.\n");
                    m_nDeviceNumber = 1;
                }
                for (int d = 0; d < chain->GetDeviceCount(); ++d) {
                    XcfChainDev* device = chain->GetDevice(d);
                    // The match is on chain position, not on the loop index, so a flash programmer
                    // is found under its loader's number.
                    if (device == nullptr || PositionOf(device) != m_nDeviceNumber)
                        continue;
                    m_strDeviceName = Str(device->GetName());
                    m_strDeviceOperation = Str(device->GetOperation());
                    m_strDataFile = Str(device->GetFile());
                }
            }
        } else {
            m_strDataFile.clear();
            m_strDeviceName.clear();
        }
    }
    UpdateOutputFileName();
}

int CGenerateSTAPLDlg::BuildInto(const std::string& path)
{
    // The refusal, and the system's reason.
    const auto cannotWrite = [this](const platform::AtomicFile& out) {
        // Shared by the open and the commit failure; it returns kStaplFailed so that callers can
        // pass the result straight on.
        std::string text = "Cannot Open the STAPL file to write.\r\nPlease select a different file.\r\n";
        if (!out.GetError().empty())
            text += out.GetError() + "\r\n";
        DisplayMessageBox(m_context, text);
        return kStaplFailed;
    };
    platform::AtomicFile out;
    if (!out.OpenForPath(path))
        return cannotWrite(out);
    // The headers and the CRC name the output, not the file it is built in.
    m_strOutputName = path;
    // The closing line and box show once the file is in place.
    tarkon::HeldSuccess held(m_context);
    // The builders write to this staging path; the real output is not replaced until Commit.
    const char* stage = out.GetPath().c_str();
    int rc = 0;
    switch (m_nBuildMode) {
    case kModeSequential: rc = BuildSequentialChainSTAPL(stage, 1); break;
    case kModeTurbo: rc = BuildTurboChainSTAPL(stage, 1); break;
    // Both device modes end here. The device number counts from 1 and the builder's index from 0,
    // so device 3 is passed as 2.
    default: rc = BuildSingleSTAPL(stage, m_nDeviceNumber - 1, 1); break;
    }
    // Only negative results are failures. Leaving here skips both Commit and Release, so no
    // success message appears.
    if (rc < 0)
        return rc;
    // Commit comes before Release, so success is not announced for a file that could not be put in
    // place.
    if (!out.Commit())
        return cannotWrite(out);
    held.Release();
    return rc;
}

int CGenerateSTAPLDlg::OnGenerate()
{
    m_bSkipVerify = m_boxes.skipVerify ? 1 : 0;
    if (m_strXcfFile.empty()) {
        DisplayMessageBox(m_context, "Please Enter a XCF file.\r\n");
        return kStaplFailed;
    }
    if (m_nBuildMode == kModeDevice || m_nBuildMode == kModeFullDevice) {
        const char* op = m_strDeviceOperation.c_str();
        const char* refusal = nullptr;
        const std::string data = svfgen::Trim(m_strDataFile);
        // The first refusal that applies is the only one shown. An erase-only operation passes
        // without data in kModeDevice, while kModeFullDevice demands an existing data file
        // whatever the operation.
        if (m_nDeviceNumber == 0)
            refusal = "Please Enter the correct chain index.\r\n";
        else if (m_nBuildMode == kModeDevice && RefusedForDevice(op))
            refusal = "Operation is not supported.\r\n";
        else if (m_nBuildMode == kModeFullDevice || !NeedsNoDataFile(op)) {
            if (data.empty())
                refusal = "Please Enter a Data filename.\r\n";
            else if (!svfgen::FileExists(data))
                refusal = "Data File does not exist.\r\n";
        }
        if (refusal != nullptr) {
            DisplayMessageBox(m_context, refusal);
            return kStaplFailed;
        }
    }
    const std::string output = svfgen::Trim(m_strOutputName);
    if (output.empty()) {
        DisplayMessageBox(m_context, "Please Enter the output STAPL filename.\r\n");
        return kStaplFailed;
    }
    std::vector<std::string> more;
    // The data file field is added to the inputs checked against the output, so its current text
    // counts as well as what the project names.
    if (m_nBuildMode == kModeDevice || m_nBuildMode == kModeFullDevice)
        more.push_back(svfgen::Trim(m_strDataFile));
    if (svfgen::RefuseOutputs(m_context, {output},
                              tarkon::GenerationInputs(m_strXcfFile, m_pProject.get(), more)))
        return kStaplFailed;
    // With the error code, exists does not throw; a path that cannot be examined counts as absent,
    // and the question is skipped.
    std::error_code ec;
    if (std::filesystem::exists(output, ec) &&
        !DisplayYesNoBox(m_context, "STAPL File already exist!\nOverwrite Existing file?"))
        return kStaplFailed;
    const int rc = BuildInto(output);
    m_strOutputName = output;
    if (rc < 0)
        return rc;
    // Reached only after a successful build. Run also needs the player in the start directory,
    // whereas Debug is shown regardless.
    m_bRunEnabled = svfgen::FileExists(m_context.g_strStartDir + "/qorSTAPL");
    m_bDebugShown = true;
    return rc;
}
