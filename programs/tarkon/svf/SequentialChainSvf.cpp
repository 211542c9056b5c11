#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace {

void ShowAndLog(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessage(context, text);
    DisplayMessageBox(context, text);
}

// 0 when the file's first SIR gives an instruction length; else the
// message and kRefused. The length is read from the file unless known.
int CheckInstructionLength(tarkon::ShellContext& context, const std::string& file,
                           std::optional<int> known = std::nullopt)
{
    const std::string problem = FileIRLengthProblem(file, known ? *known : GetSvfIRLength(file));
    if (problem.empty())
        return 0;
    ShowAndLog(context, problem);
    return CGenerateSVFDlg::kRefused;
}

bool CannotExpress(const std::string& operation)
{
    const char* op = operation.c_str();
    return IsCalculateDataCRCInst(op) || IsReadInst(op) || IsScanInst(op) || operation == "Process SVF" ||
           operation == "FLASH Recovery" || (IsCalculateChecksumInst(op) && !IsFlashCalculateChecksumInst(op));
}

// A device and the one its loader programs through, where it has one.
std::array<XcfChainDev*, 2> DeviceAndLoader(XcfChainDev* device)
{
    std::array<XcfChainDev*, 2> devices{device, nullptr};
    if (device->GetFPGALoader() != nullptr)
        devices[1] = device->GetFPGALoader()->GetCPLDDeviceInfo();
    return devices;
}

// Drops the fuse data read for a device and its loader's device.
void DropFuseData(XcfChainDev* device)
{
    for (XcfChainDev* d : DeviceAndLoader(device)) {
        if (d == nullptr)
            continue;
        d->SetSvpDataStream(nullptr);
        d->SetIniSvpDataStream(nullptr);
    }
}

// Drops the fuse data and the algorithm files of every device of a working
// copy of the project.
void CleanWorkingCopy(XcfProject& copy)
{
    for (int c = 0; c < copy.GetChainCount(); ++c) {
        XcfChain* chain = copy.GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            DropFuseData(chain->GetDevice(d));
            for (XcfChainDev* device : DeviceAndLoader(chain->GetDevice(d))) {
                if (device == nullptr)
                    continue;
                for (const char* file : {device->GetSVPFile(), device->GetTurboSVPFile()}) {
                    if (!Empty(file))
                        svfgen::RemoveFile(file);
                }
                device->SetSVPFile("");
                device->SetTurboSVPFile("");
            }
        }
    }
}

} // namespace

int CGenerateSVFDlg::BuildSequentialChainSVF(const char* path, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    int chains = 0;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        if (m_pProject->GetChain(c) != nullptr && !Equal(m_pProject->GetChain(c)->GetComm(), "ZEV"))
            ++chains;
    }
    if (chains > 1) {
        // Each chain would write the same file again: the file would hold
        // only the last one.
        ShowAndLog(m_context, "\r\nThe project holds several chains; one SVF file can hold only one chain.\r\n");
        ReportFailed();
        return kRefused;
    }
    // Every device's length before any part is built: the framing and the
    // bypass patterns are made from them.
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        const XcfChain* chain = m_pProject->GetChain(c);
        for (int d = 0; chain != nullptr && d < chain->GetDeviceCount(); ++d) {
            const XcfChainDev* device = chain->GetDevice(d);
            int length = device->GetByPass()->GetInstrLen();
            std::string problem = BypassLengthProblem(*device, d + 1);
            // The instruction lengths of these two come from their files.
            if (problem.empty() && !Equal(device->GetName(), "JTAG-SVF") && !Equal(device->GetName(), "JTAG-STAPL"))
                problem = InstructionLengthProblem(*chain, *device, d + 1, length);
            if (!problem.empty()) {
                ShowAndLog(m_context, problem);
                ReportFailed();
                return kRefused;
            }
        }
    }
    int result = 0;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        const XcfProjectOption* options = m_pProject->GetOptions();
        m_bSequentialEnableDisable = options->GetSequentialEnableDisable();
        m_bVerifyUsercode = options->GetVerifyUsercode();
        m_bDeGlitch = options->IsDeGlitch();
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        if (chain->GetDeviceCount() == 1) {
            XcfChainDev* device = chain->GetDevice(0);
            if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr) {
                if (const int checked = CheckLoaderDevice(device); checked < 0)
                    return checked;
                m_strDataFile = Str(device->GetFPGALoader()->GetCPLDDeviceInfo()->GetFile());
                return BuildSingleSVF(path, 1, showResult);
            }
            if (svfgen::IsIscChainDevice(device) && m_pIscChain) {
                if (!Empty(device->GetISCDataFile()))
                    m_strDataFile = device->GetISCDataFile();
            } else {
                m_strDataFile = Str(device->GetFile());
            }
            return BuildSingleSVF(path, 1, showResult);
        }
        result = BuildSequentialChain(path, c, showResult);
        if (result < 0)
            return result;
    }
    return result;
}

int CGenerateSVFDlg::BuildSequentialChain(const char* path, int chainIndex, unsigned char showResult)
{
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    DisplayMessage(m_context, "\r\nBuild Sequential Chain SVF File: Start\r\n");
    // One copy of the chain's bypass patterns serves every device's frame.
    ChainPatternsScope patterns(*this);
    // Only a TKE build and the passes that enable and disable the chain as a
    // whole read the devices' algorithm files again.
    m_composeAlgorithmsOnly = m_nTkeMode == 0 && m_bSequentialEnableDisable != 0;
    const int count = chain->GetDeviceCount();
    std::vector<SequentialSvfEntry> entries(static_cast<std::size_t>(count) + 1);
    m_bFlashProgrammer = 0;
    if (m_nTkeMode != 0 && m_nTkeDevicesWritten == 0) {
        for (int i = 0; i < count; ++i) {
            XcfChainDev* device = chain->GetDevice(i);
            if (!IsFPGADevice(m_context, device->GetFamily()) || IsBypassInst(device->GetOperation()))
                continue;
            if (DeviceInfo* record = svfgen::FindRecord(m_context, device))
                m_nTkeMaxDataLength = std::max(
                    m_nTkeMaxDataLength, static_cast<int>(std::max(record->GetDataLength(), record->GetBSCANLength())));
        }
    }

    // The parts are merged as they are built, into one scratch file: a part
    // needs no file of its own.
    struct Body {
        explicit Body(CGenerateSVFDlg& engine, bool wanted) : engine(engine)
        {
            if (!wanted)
                return;
            path = engine.TempPath("chain-parts.svf");
            engine.m_chainBody = svfgen::OpenForWriting(path, "w+b");
        }
        ~Body()
        {
            if (engine.m_chainBody != nullptr) {
                std::fclose(engine.m_chainBody);
                engine.m_chainBody = nullptr;
                svfgen::RemoveFile(path);
            }
        }
        CGenerateSVFDlg& engine;
        std::string path;
    } body(*this, m_nTkeMode == 0);

    int result = 0;
    for (int i = 0; i < count; ++i) {
        SequentialSvfEntry& entry = entries[static_cast<std::size_t>(i)];
        int rc = SequentialDevice(path, chainIndex, i, entry, showResult);
        // The device's part is written: its fuse data, read again where a
        // later step needs them, are not held for the rest of the chain.
        DropFuseData(chain->GetDevice(i));
        if (rc >= 0) {
            if (const int merged = MergeEntryNow(entry); merged < 0) {
                ReportFailed();
                rc = merged;
            }
        }
        if (rc < 0)
            return rc;
        result = rc;
    }
    if (m_nTkeMode != 0)
        return result;

    const std::string header = BuildChainHeader(chain, path);
    const XcfProjectOption* options = m_pProject->GetOptions();
    int start = 1;
    int end = 1;
    if (options->GetAvoidTLR()) {
        start = end = 2;
    } else {
        start = Equal(options->GetStartTAP(), "RTI") ? 2 : 1;
        end = Equal(options->GetEndTAP(), "RTI") ? 2 : 1;
    }

    if (!m_bSequentialEnableDisable) {
        auto copy = std::make_unique<XcfProject>(m_pProject.get());
        const int rc = BuildChainEnableSVF(path, copy.get(), chainIndex, copy->GetChain(chainIndex), header.c_str());
        for (int c = 0; c < copy->GetChainCount() && c < m_pProject->GetChainCount(); ++c) {
            for (int d = 0; d < copy->GetChain(c)->GetDeviceCount() && d < m_pProject->GetChain(c)->GetDeviceCount();
                 ++d) {
                XcfChainDev* from = copy->GetChain(c)->GetDevice(d);
                XcfChainDev* to = m_pProject->GetChain(c)->GetDevice(d);
                if (!Empty(from->GetSVPFile()))
                    to->SetSVPFile(from->GetSVPFile());
                if (!Empty(from->GetTurboSVPFile()))
                    to->SetTurboSVPFile(from->GetTurboSVPFile());
            }
        }
        CleanWorkingCopy(*copy);
        if (rc < 0) {
            ReportFailed();
            return rc;
        }
    }
    result = MergeChainSVF(count, entries, path, header.c_str(), start, end);
    for (const SequentialSvfEntry& entry : entries)
        svfgen::RemoveFile(entry.path);
    if (result < 0) {
        ReportFailed();
        return result;
    }
    if (!m_bSequentialEnableDisable) {
        auto copy = std::make_unique<XcfProject>(m_pProject.get());
        const int rc = BuildChainDisableSVF(path, copy.get(), chainIndex, copy->GetChain(chainIndex));
        CleanWorkingCopy(*copy);
        if (rc < 0) {
            ReportFailed();
            return rc;
        }
        result = rc;
    }
    if (showResult)
        ShowResultBox("Build Sequential Chain SVF File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Sequential Chain SVF File: Successful.\r\n");
    return result;
}

int CGenerateSVFDlg::SequentialDevice(const char* path, int chainIndex, int index, SequentialSvfEntry& entry,
                                      unsigned char showResult)
{
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    XcfChainDev* device = chain->GetDevice(index);
    m_bFlashProgrammer = 0;
    bool servedByLoader = false;
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr) {
        m_bFlashProgrammer = 1;
        if (const int checked = CheckLoaderDevice(device); checked < 0)
            return checked;
        XcfChainDev* cpld = device->GetFPGALoader()->GetCPLDDeviceInfo();
        // The flash part has no TKE form.
        if (m_nTkeMode != 0)
            return RefuseLoaderDevice(device);
        cpld->SetPos(device->GetPos());
        DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) +
                                      ": " + Str(cpld->GetName()) + ": " + Str(cpld->GetOperation()) + "\r\n");
        // A loader device with an operation of its own writes its part
        // first; the flash part follows it in the same file.
        servedByLoader = !IsBypassInst(cpld->GetOperation());
        device = cpld;
    }
    if (m_bFlashProgrammer && !servedByLoader) {
        XcfChainDev* cpld = device;
        entry.path = TempPath(svfgen::DeviceFileStem(cpld, nullptr) + std::to_string(index) + ".svf");
        if (HeaderTrailerInfo frame; GetHeaderTrailerInfo(chainIndex, index, frame) == 0)
            return kRefused;
        entry.chainDevice = index;
        const int rc = BuildFPGALoaderSVF(entry.path, index + 1);
        if (rc < 0) {
            svfgen::RemoveFile(entry.path);
            ReportFailed();
            return rc;
        }
        entry.kind = "SVF";
        return rc;
    }
    if (!IsFlashProgrammerDevice(device) && !servedByLoader)
        DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) + ":" +
                                      Str(device->GetOperation()) + "\r\n");
    std::string operation = Str(device->GetOperation());
    const bool isc = svfgen::IsIscChainDevice(device);
    DeviceInfo* record = nullptr;
    if (Equal(device->GetName(), "JTAG-NOP") || Equal(device->GetFamily(), "Custom") ||
        IsBypassInst(operation.c_str())) {
        entry.kind = "JTAG";
        return 0;
    }
    if (isc) {
        // A generic IEEE 1532 device is what its BSDL file describes: as the
        // run, the build names the file it lacks rather than failing mute.
        const char* bsdl = device->GetBSDLFile();
        if (Equal(device->GetName(), "JTAG-ISC") && (bsdl == nullptr || *bsdl == '\0')) {
            ShowAndLog(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) +
                                      ": BSDL file not found or invalid.\r\n");
            return kRefused;
        }
        if (!m_pIscChain)
            return 0;
        entry.path = TempPath(svfgen::DeviceFileStem(device, nullptr) + std::to_string(index) + ".svf");
        IscChain copy(m_pIscChain.get());
        copy.SetSequentialProcessing();
        copy.SetSelectedDevicePos(index);
        const int rc = WriteIscChainSVF(entry.path.c_str(), &copy, 0, showResult == 0);
        if (rc < 0) {
            ReportFailed();
            return rc;
        }
        if (CheckInstructionLength(m_context, entry.path) < 0)
            return CGenerateSVFDlg::kRefused;
        entry.kind = "SVF";
        return rc;
    }
    if (Equal(device->GetName(), "JTAG-SVF")) {
        if (operation == "Process SVF") {
            // The run's output says it too: a command-line build shows no box.
            ShowAndLog(m_context, "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                                      " \r\nOperation is not supported in SVF mode.\r\nDevice will be put "
                                      "in bypass mode.\r\n");
            device->SetOperation("Bypass");
        }
        entry.kind = "JTAG";
        if (CheckInstructionLength(m_context, Str(device->GetFile())) < 0)
            return CGenerateSVFDlg::kRefused;
        return 0;
    }
    if (Equal(device->GetName(), "JTAG-STAPL")) {
        // The player pads its scans itself: the part file keeps header and trailer 0.
        entry.path = TempPath(svfgen::DeviceFileStem(device, nullptr) + std::to_string(index) + ".svf");
        const int rc = PlayStaplDevice(chainIndex, index, device, entry.path, false);
        if (rc < 0)
            return rc;
        entry.kind = "SVF";
        entry.frame = HeaderTrailerInfo{};
        return rc;
    }
    record = svfgen::FindRecord(m_context, device);
    if (record == nullptr) {
        ShowAndLog(m_context, std::string("\r\nDevice ") + Str(device->GetName()) +
                                  ": the device is not in the device database.\r\n");
        ReportFailed();
        return kRefused;
    }
    if (!IsBypassInst(operation.c_str()) && m_context.g_pDeviceList && m_context.g_pDeviceList->IsCpuPortOnly(record)) {
        ShowAndLog(m_context,
                   std::string("\r\nDevice ") + Str(device->GetName()) + ": " + operation + DeviceList::kCpuPortOnly);
        return kRefused;
    }

    DevicePrep prep;
    prep.chain = chain;
    prep.chainIndex = chainIndex;
    prep.deviceIndex = index;
    prep.device = device;
    prep.record = record;
    prep.operation = operation;
    prep.dataFile = Str(device->GetFile());
    prep.sequential = true;
    const std::string stem = svfgen::DeviceFileStem(device, record) + std::to_string(index);
    prep.algorithmFile = TempPath(stem + ".svp");
    prep.kordel4 = Equal(record->GetVendor(), "Pelmor") && Equal(record->GetAlgTemplate(), "KORDEL4.svp");
    if (GetHeaderTrailerInfo(chainIndex, index, prep.frame) == 0) {
        ShowAndLog(m_context, "\r\nBuild SVF File Operation Failed.\r\n");
        return kRefused;
    }
    if (CannotExpress(operation)) {
        // The log and the console say it too: without a window no box shows
        // that the file does not carry the device's operation.
        ShowAndLog(m_context, "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                                  " \r\nOperation is not supported in SVF mode.\r\nDevice will be put in "
                                  "bypass mode.\r\n");
        entry.kind = "JTAG";
        RestoreRecord(record);
        return 0;
    }
    const int program = IsProgramInst(operation.c_str());
    if (program == 11 || program == 12) {
        ShowRefusal("\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                    " \r\nOnly support single device in this version.\r\n");
        return kRefused;
    }
    int rc = PrepareDatabaseDevice(prep);
    if (rc < 0)
        return rc;
    if (IsBypassInst(prep.operation.c_str())) {
        entry.kind = "JTAG";
        RestoreRecord(record);
        return rc;
    }
    const std::string checksum = Empty(device->GetJedecChecksum()) ? "XXXX" : device->GetJedecChecksum();
    const std::string part = m_nTkeMode != 0 ? std::string(path) : TempPath(stem + ".svf");
    const bool unframed = IsVorpelFamily(device->GetFamily()) && Equal(device->GetDeviceOption()->GetAccessMode(), "ATDI");
    if (unframed)
        entry.frame = HeaderTrailerInfo{};
    else
        entry.chainDevice = index;
    // A part that nothing appends to goes straight into the merged body.
    std::optional<svfgen::PartMerge> stream;
    if (m_chainBody != nullptr && m_nTkeMode == 0 && !servedByLoader && !prep.kordel4) {
        HeaderTrailerInfo frame;
        if (!EntryFrame(entry, frame))
            return kRefused;
        stream.emplace(m_chainBody, std::move(frame), m_bWriteComments != 0);
    }
    m_streamPart = stream ? &*stream : nullptr;
    rc = WriteDeviceSVF(prep.algorithmFile, prep.operation, Str(device->GetPON()), Str(device->GetFile()),
                        checksum, part, 1, m_bDeGlitch, prep.kordel4 ? 1 : 0, "");
    m_streamPart = nullptr;
    if (stream) {
        stream->End();
        if (rc >= 0 && !stream->Good()) {
            NoteWriteFailure(part.c_str());
            rc = kCannotOpen;
        }
    }
    if (rc < 0) {
        ReportFailed();
        return rc;
    }
    if (m_nTkeMode != 0) {
        RestoreRecord(record);
        return rc;
    }
    entry.path = stream ? std::string() : part;
    if (CheckInstructionLength(m_context, part, m_partInstructionLength) < 0)
        return CGenerateSVFDlg::kRefused;
    if (servedByLoader) {
        const int flash = BuildFPGALoaderSVF(part, index + 1);
        if (flash < 0) {
            svfgen::RemoveFile(part);
            ReportFailed();
            return flash;
        }
    }
    entry.kind = stream ? "MERGED" : "SVF";
    RestoreRecord(record);
    return rc;
}
