/*
 * Holds the form state of the SVF generation dialog and turns it into one output file. Edits,
 * radios and browse results update the members. Loading a source chain replaces the project and
 * then re-derives which radios and boxes are usable. OnOK copies the boxes into the engine's
 * flags, rebuilds the IEEE 1532 chain and validates the input. CheckOutput then vets the
 * destination before Build runs the single, turbo or sequential builder. m_bChainMode and m_nRadio
 * are shared by nearly all of this: the first chooses between the XCF file and the data file as
 * source, the second also separates turbo from sequential.
 */
#include "programs/tarkon/svf/GenerateSvfModel.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/DataFilePaths.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    // The sizes are equal here, so one index serves both strings. The cast to unsigned char is
    // needed because tolower is undefined for negative values other than EOF, which a plain char
    // above 127 can give.
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

bool IsIscDevice(const XcfChainDev* device)
{
    return Equal(device->GetName(), "JTAG-ISC") || IsBypassDevice(device, 1);
}

// The chain device at a 1-based position; a flash programmer is found at
// its loader device's position.
XcfChainDev* DeviceAt(XcfChain* chain, int position)
{
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        if (device == nullptr)
            continue;
        int pos = device->GetPos();
        // Both links are tested before use; a programmer without a loader, or whose loader has no
        // device info, is matched by its own position instead. The first match in list order wins.
        if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
            device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
            pos = device->GetFPGALoader()->GetCPLDDeviceInfo()->GetPos();
        if (pos == position)
            return device;
    }
    return nullptr;
}

// The operations a single-device SVF file cannot carry.
bool Refused(const char* op)
{
    // Checksum calculation is refused except in its flash form, which the last term lets through.
    return IsCalculateDataCRCInst(op) || IsReadInst(op) || IsScanInst(op) || Equal(op, "Process SVF") ||
           Equal(op, "FLASH Recovery") || (IsCalculateChecksumInst(op) && !IsFlashCalculateChecksumInst(op));
}

// An operation that matches none of these makes OnOK insist on a data file that exists, so a new
// operation without file input has to be added here.
bool NeedsNoDataFile(const char* op)
{
    return IsEraseOnlyInst(op) || IsRefreshInst(op) || IsVerifyIDInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
           IsBypassInst(op) || IsReadandSaveInst(op) || IsMDRInst(op);
}

} // namespace

CGenerateSVFModel::CGenerateSVFModel(tarkon::ShellContext& context) : CGenerateSVFDlg(context) {}

CGenerateSVFModel::~CGenerateSVFModel() = default;

const std::vector<std::string>& CGenerateSVFModel::MaxDataSizes()
{
    // Each entry starts with its number because OnOK reads the size from the leading digits. The
    // first entry is also the default that OnInitDialog selects.
    static const std::vector<std::string> sizes = {"8 KBits",  "16 KBits",  "32 KBits",
                                                   "64 KBits", "128 KBits", "256 KBits"};
    return sizes;
}

bool CGenerateSVFModel::OnInitDialog()
{
    m_strMaxDataSizeText = MaxDataSizes().front();
    m_boxSetMaxDataSize = false;
    m_bDebugEnabled = false;
    m_nRadio = kTurboChain;
    // This must run before the load: it sets chain mode, so the later name suggestion works from
    // the XCF file. The load may still move the radio to sequential when the project's program
    // mode is not TURBO.
    OnTurboChain();
    if (m_strXcfFile.empty())
        return true;
    if (!LoadSourceFile(m_strXcfFile, false, true))
        return false;
    SuggestSvfFileName();
    return true;
}

void CGenerateSVFModel::OnSequentialChain()
{
    m_nRadio = kSequentialChain;
    m_bChainMode = 1;
    m_bXcfEnabled = true;
    m_bDeviceEnabled = m_bDataFileEnabled = m_bDataBrowseEnabled = false;
    SuggestSvfFileName();
}

void CGenerateSVFModel::OnTurboChain()
{
    // The turbo form enables the same controls as the sequential one, so that handler is reused.
    // It sets the radio to sequential, which is why the radio is set again afterwards.
    OnSequentialChain();
    m_nRadio = kTurboChain;
}

void CGenerateSVFModel::OnSingleDevice()
{
    m_nRadio = kSingleDevice;
    m_bChainMode = 0;
    m_bXcfEnabled = false;
    m_bDeviceEnabled = m_bDataFileEnabled = m_bDataBrowseEnabled = true;
    // This uses the data file already in the form. If a one-device chain is found below,
    // OnUpdateDeviceNumber suggests the name again from that device's file.
    SuggestSvfFileName();
    if (!m_pProject)
        return;
    bool single = false;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        // A device is preselected only where there is no choice to make: a chain of exactly one
        // device whose comm is not "ZEV". With two or more devices the user has to enter the
        // number.
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV") || chain->GetDeviceCount() != 1)
            continue;
        ShowDevice(chain->GetDevice(0));
        single = true;
    }
    if (single)
        OnUpdateDeviceNumber(1);
}

// Shows the data file the device's record names, from its ISC field or its ordinary one. An ISC
// device locks the edit and Browse; for other devices they open only in single-device mode, so
// m_nRadio must be set before this is called.
void CGenerateSVFModel::ShowDevice(XcfChainDev* device)
{
    if (device == nullptr)
        return;
    if (IsIscDevice(device)) {
        m_bDataFileEnabled = m_bDataBrowseEnabled = false;
        m_strDataFile = Str(device->GetISCDataFile());
    } else {
        m_bDataFileEnabled = m_bDataBrowseEnabled = m_nRadio == kSingleDevice;
        m_strDataFile = Str(device->GetFile());
    }
}

void CGenerateSVFModel::SuggestSvfFileName()
{
    // With no source name for the current mode the output name stays as it was. In chain mode, a
    // source "a.xcf" proposes "a.svf".
    if (m_bChainMode) {
        if (!m_strXcfFile.empty())
            m_strSvfFile = svfgen::ReplaceExtension(m_strXcfFile, ".svf", {".xcf"});
    } else if (!m_strDataFile.empty()) {
        m_strSvfFile = svfgen::ReplaceExtension(m_strDataFile, ".svf", {".isc", ".bit", ".rbt", ".msk", ".jed"});
    }
}

void CGenerateSVFModel::OnUpdateSvfFile(const std::string& text) { m_strSvfFile = text; }

void CGenerateSVFModel::OnUpdateDataFile(const std::string& text) { m_strDataFile = text; }

void CGenerateSVFModel::OnUpdateDeviceNumber(int number)
{
    m_nDeviceNumber = number;
    if (!m_pProject)
        return;
    // Zero or less means no device is chosen. This branch returns without touching the chains,
    // which also ends the nested call made below for a number past the chain's end.
    if (number <= 0) {
        m_strDataFile.clear();
        m_strDeviceName.clear();
        SuggestSvfFileName();
        return;
    }
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        m_strDeviceCount = std::to_string(chain->GetDeviceCount());
        // With three devices in the chain, 4 is refused here and m_nDeviceNumber ends as 0, which
        // OnOK then rejects in single-device mode.
        if (number > chain->GetDeviceCount()) {
            DisplayMessageBox(m_context, "Invalid device index.\n");
            // The number edit now shows 0, which empties the device's
            // fields as a typed 0 does.
            OnUpdateDeviceNumber(0);
            return;
        }
        if (XcfChainDev* device = DeviceAt(chain, number)) {
            m_strDeviceName = Str(device->GetName());
            m_strDeviceOperation = Str(device->GetOperation());
            ShowDevice(device);
        }
    }
    SuggestSvfFileName();
}

void CGenerateSVFModel::OnUpdateXcfFile(const std::string& text)
{
    m_strXcfFile = svfgen::Trim(text);
    if (m_strXcfFile.empty())
        return;
    // The handler runs on every change of the text, so a load is tried only once the name ends in
    // .xcf. The output name is suggested whether or not that load succeeds.
    if (svfgen::HasExtension(m_strXcfFile, ".xcf"))
        LoadSourceFile(m_strXcfFile, false, true);
    SuggestSvfFileName();
}

bool CGenerateSVFModel::LoadSourceFile(const std::string& path, bool browse, bool radioStep)
{
    // The new chain is read before anything is changed, so a refused file leaves the current
    // project, path and radios as they were.
    std::unique_ptr<XcfProject> read = svfgen::ReadSourceChain(m_context, path);
    if (!read)
        return false;
    // This has to come before SetProject, while m_pProject still refers to the project being
    // replaced.
    svfgen::DropCachedFiles(m_pProject.get());
    m_strXcfFile = path;
    // The local pointer keeps ownership of what it read and destroys it on return, so the code
    // below works through m_pProject.
    SetProject(read.get());
    // The Rev C and Rev D boxes follow the project loaded: a device whose
    // operation needs an encrypted file of its family clears them.
    m_bRevBoxesEnabled = true;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            if (IsDunorFamily(device->GetFamily()) && IsOperationNeedEncryptFile(device->GetOperation()))
                m_bRevBoxesEnabled = false;
        }
    }
    // The boxes and the engine's flags are cleared together, since a box left set would be copied
    // back into its flag by OnOK.
    if (!m_bRevBoxesEnabled) {
        m_boxRevD = m_boxRevCRuntest = false;
        m_bRevD = m_bRevCRuntest = 0;
    }
    svfgen::WarnMixedChain(m_context, *m_pProject, browse);
    if (radioStep) {
        // Only the radio matching the project's program mode stays enabled, and the selection
        // follows it unless single device is selected, which a load leaves alone.
        const bool turbo = Equal(m_pProject->GetOptions()->GetProgramMode(), "TURBO");
        m_bTurboEnabled = turbo;
        m_bSequentialEnabled = !turbo;
        if (m_nRadio != kSingleDevice)
            m_nRadio = turbo ? kTurboChain : kSequentialChain;
    }
    return true;
}

CGenerateSVFModel::BrowseRequest CGenerateSVFModel::DataFileBrowse(int number)
{
    m_nDeviceNumber = number;
    std::string family;
    // The project test sits in the loop condition, so without a project the family stays empty and
    // the JED filter below is returned. If several chains have a device at this position, the last
    // one decides.
    for (int c = 0; m_pProject && c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        if (XcfChainDev* device = DeviceAt(chain, number))
            family = Str(device->GetFamily());
    }
    const char* extensions =
        m_context.g_pDeviceList && !family.empty() ? m_context.g_pDeviceList->GetExtensionwfamilyName(family.c_str())
                                                   : nullptr;
    if (extensions == nullptr || *extensions == '\0')
        return {"JED (*.jed)|*.jed||", "JED", "Open  JED  File"};
    const std::string e = extensions;
    // If the database gives "*.bit", the filter becomes "Data File (*.bit)|*.bit||".
    return {"Data File (" + e + ")|" + e + "||", "Data File", "Open Data File"};
}

void CGenerateSVFModel::OnDataFileChosen(const std::string& path)
{
    m_strDataFile = path;
    SuggestSvfFileName();
}

void CGenerateSVFModel::OnXcfFileChosen(const std::string& path)
{
    m_strXcfFile = path;
    // LoadSourceFile does not suggest a name itself, so it is done here and holds even when the
    // load is refused.
    SuggestSvfFileName();
    LoadSourceFile(path, true, true);
}

void CGenerateSVFModel::OnSvfFileChosen(const std::string& path) { m_strSvfFile = path; }

void CGenerateSVFModel::OnRevD()
{
    m_boxRevD = !m_boxRevD;
    m_bRevD = m_boxRevD ? 1 : 0;
}

void CGenerateSVFModel::OnRevCRuntest()
{
    m_boxRevCRuntest = !m_boxRevCRuntest;
    m_bRevCRuntest = m_boxRevCRuntest ? 1 : 0;
    // Write Reset follows this box both on and off, overriding an earlier choice. It can still be
    // changed on its own afterwards through OnWriteReset.
    m_boxWriteReset = m_boxRevCRuntest;
    m_bWriteReset = m_bRevCRuntest;
}

void CGenerateSVFModel::OnSkipVerify()
{
    m_boxSkipVerify = !m_boxSkipVerify;
    m_bSkipVerify = m_boxSkipVerify ? 1 : 0;
}

void CGenerateSVFModel::OnWriteReset()
{
    m_boxWriteReset = !m_boxWriteReset;
    m_bWriteReset = m_boxWriteReset ? 1 : 0;
}

void CGenerateSVFModel::OnNoComments()
{
    m_boxNoComments = !m_boxNoComments;
    // The box is worded negatively and the flag positively, so the value is inverted here and
    // again in OnOK.
    m_bWriteComments = m_boxNoComments ? 0 : 1;
}

void CGenerateSVFModel::OnSetMaxDataSize()
{
    m_boxSetMaxDataSize = !m_boxSetMaxDataSize;
    m_bSetMaxDataSize = m_boxSetMaxDataSize ? 1 : 0;
}

namespace {

// The refusal of a file the build cannot write, and the system's reason.
std::string CannotWriteText(const platform::AtomicFile& out)
{
    std::string text = "Cannot Open the SVF file to write.\r\nPlease select a different directory.\r\n";
    if (!out.GetError().empty())
        text += out.GetError() + "\r\n";
    return text;
}

} // namespace

// Refuses an output that is one of the files the build reads, asks before
// an existing output is replaced and proves the place writable, without
// touching the file: 0 to go on.
int CGenerateSVFModel::CheckOutput(const std::string& path, const char* emptyText)
{
    if (path.empty()) {
        DisplayMessageBox(m_context, emptyText);
        return kRefused;
    }
    std::vector<std::string> more;
    // The data file counts as an input only in single-device mode; in chain mode the edit may
    // still hold a name that the user is not building from.
    if (!m_bChainMode)
        more.push_back(svfgen::Trim(m_strDataFile));
    if (svfgen::RefuseOutputs(m_context, {path}, tarkon::GenerationInputs(m_strXcfFile, m_pProject.get(), more)))
        return kRefused;
    std::error_code ec;
    // The error_code overload does not throw. A path that cannot be examined counts as not
    // existing, skips the question and goes on to the write test below.
    if (std::filesystem::exists(path, ec) &&
        !DisplayYesNoBox(m_context, "SVF File already exist!\nOverwrite Existing file?"))
        return kRefused;
    platform::AtomicFile probe;
    if (!probe.OpenForPath(path)) {
        DisplayMessageBox(m_context, CannotWriteText(probe));
        return kCannotOpen;
    }
    return 0;
}

// The builder of the form into a file beside the output, which replaces
// the output only when the build succeeded; the builder's closing box
// shows once the file is in place.
int CGenerateSVFModel::Build(const std::string& path)
{
    platform::AtomicFile out;
    if (!out.OpenForPath(path)) {
        DisplayMessageBox(m_context, CannotWriteText(out));
        return kCannotOpen;
    }
    // The builders write to the staging path, so the final name is kept here for the duration of
    // the build. It is cleared before any return below so that it does not carry over into a later
    // one.
    m_strOutputName = path;
    m_strWriteError.clear();
    // The closing line and box show once the file is in place.
    tarkon::HeldSuccess held(m_context);
    const char* stage = out.GetPath().c_str();
    int rc = 0;
    if (!m_bChainMode) {
        rc = BuildSingleSVF(stage, m_nDeviceNumber, 1);
    } else if (m_nRadio == kTurboChain) {
        if (m_pProject) {
            // The project's deglitch option is copied into the engine for turbo builds only, and
            // must be set before the builder starts.
            m_bDeGlitch = m_pProject->GetOptions()->GetDeGlitch() ? 1 : 0;
            rc = BuildTurboChainSVF(stage, 1);
        }
    } else {
        rc = BuildSequentialChainSVF(stage, 1);
    }
    m_strOutputName.clear();
    // Returning before Commit leaves an existing output as it was, and the held success message is
    // not released.
    if (rc < 0)
        return rc;
    if (!out.Commit()) {
        DisplayMessageBox(m_context, CannotWriteText(out));
        return kCannotOpen;
    }
    // Released only after Commit, so success is not announced for a file that could not be put in
    // place.
    held.Release();
    if (StepperPresent())
        m_bDebugEnabled = true;
    return rc;
}

int CGenerateSVFModel::OnOK()
{
    // The window writes the box members directly, so the engine's flags are taken afresh from them
    // instead of relying on the click handlers having run.
    m_bRevCRuntest = m_boxRevCRuntest ? 1 : 0;
    m_bSkipVerify = m_boxSkipVerify ? 1 : 0;
    m_bWriteReset = m_boxWriteReset ? 1 : 0;
    m_bRevD = m_boxRevD ? 1 : 0;
    m_bWriteComments = m_boxNoComments ? 0 : 1;
    if (m_boxSetMaxDataSize) {
        bool listed = false;
        for (const std::string& size : MaxDataSizes())
            listed = listed || SameNoCase(size, m_strMaxDataSizeText);
        if (!listed) {
            DisplayMessageBox(m_context, "Max Memory size is not valid.\r\n");
            return kRefused;
        }
        // atoi stops at the space, so "128 KBits" gives 128 and a limit of 128000; the factor is
        // 1000, not 1024. The list check above ensures the text starts with a number.
        m_nMaxDataSize = std::atoi(m_strMaxDataSizeText.c_str()) * 1000;
        m_bSetMaxDataSize = 1;
    } else {
        m_bSetMaxDataSize = 0;
    }
    // Rebuilt on every Generate, because the model must match the project as it stands now. It
    // comes before both the chain and the single-device path.
    BuildIscChain();
    const std::string svf = svfgen::Trim(m_strSvfFile);
    if (m_bChainMode) {
        if (m_strXcfFile.empty()) {
            DisplayMessageBox(m_context, "Please Enter a XCF file.\r\n");
            return kRefused;
        }
        if (const int rc = CheckOutput(svf, "Please Enter the SVF filename.\r\n"); rc < 0)
            return rc;
        return Build(svf);
    }
    const char* op = m_strDeviceOperation.c_str();
    if (m_nDeviceNumber == 0) {
        DisplayMessageBox(m_context, "Please Enter the correct chain index.\r\n");
        return kRefused;
    }
    // The operation is judged before the files, so an unsupported one is reported even when the
    // data file is missing too.
    if (Refused(op)) {
        DisplayMessageBox(m_context, "Operation is not supported.\r\n");
        return kRefused;
    }
    if (!NeedsNoDataFile(op)) {
        const std::string data = svfgen::Trim(m_strDataFile);
        if (data.empty()) {
            DisplayMessageBox(m_context, "Please Enter a JEDEC filename.\r\n");
            return kRefused;
        }
        if (!svfgen::FileExists(data)) {
            DisplayMessageBox(m_context, "JEDEC File does not exist.\r\n");
            return kRefused;
        }
    }
    // Comes last so that the overwrite question is asked only when the device, operation and data
    // file have passed.
    if (const int rc = CheckOutput(svf, "Please Enter the SVF filename!\r\n"); rc < 0)
        return rc;
    return Build(svf);
}

bool CGenerateSVFModel::StepperPresent() const { return svfgen::FileExists(m_context.g_strStartDir + "/svfstepper"); }

int CGenerateSVFModel::OnDebug()
{
    const std::string file = svfgen::Trim(m_strSvfFile);
    // A name without the .svf extension is not handed to the stepper; it is started with an empty
    // name instead.
    return svfgen::StartStepper(m_context, "svfstepper", svfgen::HasExtension(file, ".svf") ? file : std::string());
}

void CGenerateSVFModel::OnClose() { DeleteTempFiles(); }
