/*
 * Builds one turbo SVF file that programs a whole chain. BuildTurboChainSVF works on a copy of the
 * project, sets to bypass what a single stream cannot carry, and lets RunTurboChain write the main
 * pass; loader, IEEE 1532 and flash parts follow when they are needed. BuildTurboProject prepares
 * the devices for a pass and leaves the result in m_pTurboProject, which RunTurboChain hands to
 * the runner and its callers release afterwards. A failure at any stage ends the build and removes
 * the output file.
 */
#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

const char* const kFailedLine = "\r\n\t\tBuild SVF File Operation Failed.\r\n";

void ShowAndLog(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessage(context, text);
    DisplayMessageBox(context, text);
}

// Operations that one stream for the whole chain cannot carry: the device
// stays in bypass for the pass.
bool OutsideTheStream(const std::string& operation)
{
    // "Process SVF" matches in any case, whereas "FLASH Recovery" has to match exactly.
    const char* op = operation.c_str();
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsReadInst(op) || IsScanInst(op) ||
           IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadandSaveInst(op) ||
           IsControlRegisterInst(op) || svfgen::EqualNoCase(op, "Process SVF") || operation == "FLASH Recovery";
}

// Access modes whose flash work has no turbo form.
bool FlashModeRefused(const XcfChainDev* device)
{
    const char* mode = const_cast<XcfChainDev*>(device)->GetDeviceOption()->GetAccessMode();
    for (const char* refused :
         {"SECURITY", "SECKEYS", "SECPRODUCT", "Slave SPI Interface Programming", "I2C Interface Programming"}) {
        // A null access mode matches none of the names, so such a device is not refused.
        if (Equal(mode, refused))
            return true;
    }
    return false;
}

// The log and the console say it too: without a window no box shows that
// the file does not carry the device's operation.
void NotInTheStream(tarkon::ShellContext& context, XcfChainDev* device, const std::string& operation)
{
    ShowAndLog(context, "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                            " \r\nOperation is not supported in SVF Turbo mode.\r\nDevice will be put in bypass "
                            "mode.\r\n");
    // Changing the operation is what keeps the device out of the pass: BuildTurboProject later
    // reads it and makes a bypass entry.
    device->SetOperation("Bypass");
}

// Devices that play files of their own: the chain's stream holds them in
// bypass.
bool PlaysItsOwnFile(XcfChainDev* device)
{
    return svfgen::EqualNoCase(Str(device->GetName()), "JTAG-SVF") ||
           svfgen::EqualNoCase(Str(device->GetName()), "JTAG-STAPL") ||
           svfgen::EqualNoCase(Str(device->GetOperation()), "Process SVF");
}

// A flash programmer with a loader setup takes part through the loader's
// FPGA at the programmer's place in the chain.
XcfChainDev* Standing(XcfChainDev* device)
{
    XcfFPGALoader* loader = IsFlashProgrammerDevice(device) ? device->GetFPGALoader() : nullptr;
    if (loader == nullptr || loader->GetCPLDDeviceInfo() == nullptr)
        return device;
    // The loader's device takes over the programmer's position, since bypass lookup and log lines
    // ask the device itself for its place. Callers must therefore go through this function before
    // they use the position.
    loader->GetCPLDDeviceInfo()->SetPos(device->GetPos());
    return loader->GetCPLDDeviceInfo();
}

// A device with nothing to do in the chain's turbo run.
bool IdleInTurbo(XcfChainDev* device)
{
    // Reads the current operation, so the answer changes once a device is set to "Bypass"; callers
    // that count idle devices have to ask before that.
    const char* op = device->GetOperation();
    return svfgen::EqualNoCase(op, "Process SVF") || IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) ||
           IsReadDONEInst(op) || IsReadInst(op) || IsScanInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
           IsBypassInst(op) || IsBypassDevice(device, 4) || IsVorpelFamily(device->GetFamily());
}

// Writes text to the file ("wb" anew, "ab" after what it holds), then the
// whole of the file from when it is named.
bool WriteFilePart(const std::string& path, const char* mode, const std::string& text, const std::string& from = "")
{
    // On a null stream errno is left as the open set it, and nothing needs closing.
    std::FILE* out = svfgen::OpenForWriting(path, mode);
    if (out == nullptr)
        return false;
    bool written = std::fwrite(text.data(), 1, text.size(), out) == text.size();
    if (!from.empty()) {
        std::FILE* in = std::fopen(from.c_str(), "rb");
        // A source that cannot be opened fails the part even though text has already gone out, so
        // after false the output may hold an incomplete piece.
        written = written && in != nullptr;
        char buffer[65536];
        // written is tested before fread, which keeps a null source from being read and stops the
        // copy at the first short write.
        for (std::size_t n; written && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
            written = std::fwrite(buffer, 1, n, out) == n;
        if (in != nullptr) {
            // fread returns 0 both at the end and on an error; ferror tells a complete copy from a
            // cut one.
            written = written && std::ferror(in) == 0;
            std::fclose(in);
        }
    }
    // The failing write's errno, not what the closes leave.
    const int error = errno;
    // fclose flushes the buffer, so a full disk may show only here. Its own errno is kept when the
    // writes before it succeeded, and is replaced by the saved one when they did not.
    const bool closed = std::fclose(out) == 0;
    if (!written)
        errno = error;
    return closed && written;
}

} // namespace

// Returns 0 without writing when there is no project or no chain other than "ZEV" ones, a negative
// code after a failure, and otherwise the result of the last part built.
int CGenerateSVFDlg::BuildTurboChainSVF(const char* path, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    int chainIndex = -1;
    int chains = 0;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        const XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        // Keeps the index of the first usable chain while counting them all: a "ZEV" chain
        // followed by one other gives chainIndex 1 and chains 1. The count is needed to refuse a
        // second usable chain.
        if (chains++ == 0)
            chainIndex = c;
    }
    if (chains == 0)
        return 0;
    // Every failure after this point leaves through here and gets its own code back. A stopped run
    // skips the box, but the file is removed all the same.
    auto fail = [&](int rc) {
        // No part of a failed build stays: a turbo file is played whole or not at all.
        m_pTurboProject.reset();
        svfgen::RemoveFile(Str(path));
        if (!tarkon::RunStopped())
            DisplayMessageBox(m_context, "\r\nBuild Turbo Chain SVF File: Unsuccessful.");
        ReportFailed();
        return rc;
    };
    if (chains > 1) {
        ShowAndLog(m_context, "\r\nThe project holds several chains; one turbo SVF file can hold only one chain.\r\n");
        return fail(kRefused);
    }
    // The operations set to "Bypass" below are set on this copy. The flash pass makes another one,
    // because it needs the flash operations that this pass overwrites.
    XcfProject copy(m_pProject.get());
    XcfChain* chain = copy.GetChain(chainIndex);
    m_bDeGlitch = copy.GetOptions()->IsDeGlitch();
    DisplayMessage(m_context, "\r\nBuild Turbo Chain SVF File: Start\r\n");

    // What one stream cannot carry goes to bypass before the chain is mapped.
    m_bFlashProgrammer = 0;
    int idle = 0;
    int flash = 0;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* entry = chain->GetDevice(d);
        if (IsFlashProgrammerDevice(entry)) {
            if (const int rc = CheckLoaderDevice(entry); rc < 0)
                return fail(rc);
            m_bFlashProgrammer = 1;
        }
        XcfChainDev* device = Standing(entry);
        const std::string operation = Str(device->GetOperation());
        // A device already in bypass gets no notice, as nothing about it changes.
        if (PlaysItsOwnFile(device) && !IsBypassInst(operation.c_str())) {
            // The log says it in every mode: the file does not program that device.
            const std::string notice = "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                                       " \r\nOperation is not supported in SVF Turbo mode.\r\nDevice will be put "
                                       "in bypass mode.\r\n";
            if (showResult)
                DisplayMessageBox(m_context, notice);
            DisplayMessage(m_context, notice);
            if (IdleInTurbo(device))
                ++idle;
            device->SetOperation("Bypass");
            continue;
        }
        // Counted before the operation is touched: a flash device set to "Bypass" a few lines
        // below would otherwise look idle, and the counts of idle and flash devices would overlap.
        if (IdleInTurbo(device))
            ++idle;
        const bool known = svfgen::FindRecord(m_context, device) != nullptr && !IsBypassInst(operation.c_str());
        if (known && IsFlashInst(operation.c_str())) {
            // The flash pass writes it after the chain's run.
            ++flash;
            device->SetOperation("Bypass");
        } else if (known && OutsideTheStream(operation)) {
            NotInTheStream(m_context, device, operation);
        }
    }
    // Built from the project's chain and not from the copy, whose operations have just been set to
    // "Bypass".
    const std::string header = BuildChainHeader(m_pProject->GetChain(chainIndex), path);
    const std::string written = m_bWriteHeader && m_bWriteComments ? header : std::string();
    int rc = 0;
    // Either count must cover the whole chain by itself. With three devices, one idle and two
    // flash, neither does, so the chain pass runs and the flash pass follows it. A chain without
    // devices also lands here, since both counts are then 0.
    if ((idle == chain->GetDeviceCount() && m_pIscChain) || flash == chain->GetDeviceCount()) {
        // Only the IEEE 1532 devices or the flash pass have work: the file
        // is the header and their parts.
        if (!WriteFilePart(Str(path), "wb", written + (m_bWriteReset ? "\nSTATE RESET;\n" : ""))) {
            NoteWriteFailure(Str(path));
            DisplayMessage(m_context, "\r\nCannot create file " + std::string(Str(path)) + ".\r\n");
            return fail(kCannotOpen);
        }
    } else if ((rc = RunTurboChain(copy, chainIndex, path, written, false, flash > 0)) < 0) {
        return fail(rc);
    }
    // The first pass is finished with its turbo project; releasing it keeps its devices from
    // reaching the parts that follow.
    m_pTurboProject.reset();
    if (m_bFlashProgrammer && (rc = BuildTurboFPGALoaderSVF(Str(path))) < 0)
        return fail(rc);
    // This part is appended and so needs the file that one of the branches above has created.
    if (m_pIscChain && (rc = AppendIscTurbo(path, showResult)) < 0)
        return fail(rc);
    // Comes last because the chain pass was told that flash follows and left out its closing TAP
    // state, which the flash pass writes.
    if (flash > 0 && (rc = BuildTurboFlashChainSVF(chainIndex, path)) < 0)
        return fail(rc);
    if (showResult)
        ShowResultBox("Build Turbo Chain SVF File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Turbo Chain SVF File: Successful.\r\n");
    return rc;
}

// Expects path to exist already with the chain's part in it, and adds to it. Refusing a device
// returns before the runner starts; the caller then removes the file, earlier part included.
int CGenerateSVFDlg::BuildTurboFlashChainSVF(int chainIndex, const char* path)
{
    // A fresh copy: only the flash operations run, from algorithms of their own.
    XcfProject copy(m_pProject.get());
    XcfChain* chain = copy.GetChain(chainIndex);
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        // Standing may give the loader's device in place of the programmer, so the programmer's
        // own file name is cleared separately.
        if (IsFlashProgrammerDevice(chain->GetDevice(d)))
            chain->GetDevice(d)->SetTurboSVPFile("");
        XcfChainDev* device = Standing(chain->GetDevice(d));
        // With no names kept, AddTurboDevice composes new algorithms for this pass and does not
        // load those of an earlier one.
        device->SetSVPFile("");
        device->SetTurboSVPFile("");
        const std::string operation = Str(device->GetOperation());
        if (!IsFlashInst(operation.c_str())) {
            device->SetOperation("Bypass");
            continue;
        }
        // Without a record the operation text may stay, because AddTurboDevice selects "Bypass"
        // for such a device anyway.
        if (svfgen::FindRecord(m_context, device) == nullptr)
            continue;
        if (FlashModeRefused(device)) {
            ShowAndLog(m_context, "\r\nDevice " + std::string(Str(device->GetName())) + ": " + operation +
                                      " \r\nOperation is not supported in SVF Turbo mode.\r\n");
            DisplayMessage(m_context, kFailedLine);
            return kRefused;
        }
        if (OutsideTheStream(operation))
            NotInTheStream(m_context, device, operation);
    }
    m_pTurboProject.reset();
    const int rc = RunTurboChain(copy, chainIndex, path, "", true);
    m_pTurboProject.reset();
    return rc;
}

// The project is built before the output is opened, so a device that cannot be prepared leaves the
// file as it was. Once the runner exists, its closing call is made whatever happened before it.
int CGenerateSVFDlg::RunTurboChain(XcfProject& copy, int chainIndex, const char* path, const std::string& header,
                                   bool flashPass, bool flashFollows)
{
    if (const int rc = BuildTurboProject(copy, chainIndex, kFailedLine); rc < 0)
        return rc;
    SvpRunner runner;
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    if (m_bRevD)
        port.SetSVFRevD(true);
    const bool revC = m_bRevCRuntest != 0;
    const bool comments = m_bWriteComments != 0;
    const XcfProjectOption* options = copy.GetOptions();
    // Avoiding TLR overrides both TAP choices: start and end are then IDLE even when the options
    // name another state. Otherwise "RTI" gives IDLE and anything else RESET.
    const eStates start = options->GetAvoidTLR() || Equal(options->GetStartTAP(), "RTI") ? IDLE : RESET;
    const eStates end = options->GetAvoidTLR() || Equal(options->GetEndTAP(), "RTI") ? IDLE : RESET;
    DisplayMessage(m_context, flashPass ? "\r\n\tProcessing FLASH Chain\r\n" : "\r\n\tProcessing JTAG Chain\r\n");
    // The flash pass goes after what the file holds, from where it left the chain.
    if (rc >= 0)
        rc = runner.WriteSVF(flashPass ? 2 : 1, !flashPass, revC, path, header.empty() ? nullptr : header.c_str(),
                             comments);
    if (rc >= 0) {
        // The opening and closing TAP states frame the whole file, not each pass. When a flash
        // pass follows, the chain pass writes only the first and the flash pass only the second,
        // so no reset falls between them.
        const bool reset = m_bWriteReset != 0;
        if (reset && !flashPass)
            port.InitState(start);
        runner.SetTurboProject(m_pTurboProject.get());
        rc = runner.TurboExecute();
        if (reset && !flashFollows)
            port.WrapState(end);
    }
    // Made after a failure too, so that the output does not stay open. A failure here counts only
    // if nothing failed earlier, which keeps the first error as the result.
    const int closed = runner.WriteSVF(0, false, revC, nullptr, nullptr, comments);
    if (rc >= 0 && closed < 0)
        rc = closed;
    if (rc < 0)
        ReportProcessorFailure(runner, path ? path : "");
    return rc;
}

// The part is written to a temporary file first, so the turbo file is not touched unless the IEEE
// 1532 stream was built completely. That file is removed on both ways out.
int CGenerateSVFDlg::AppendIscTurbo(const char* path, unsigned char showResult)
{
    IscChain concurrent(m_pIscChain.get());
    concurrent.SetConcurrentProcessing();
    const std::string part = TempPath("iscTurbo.svf");
    const int rc = WriteIscChainSVF(part.c_str(), &concurrent, 0, showResult == 0);
    if (rc <= 0) {
        svfgen::RemoveFile(part);
        // WriteIscChainSVF can return 0 for a part that was not made; it becomes kRefused because
        // the caller recognizes failure by a negative value.
        return rc < 0 ? rc : kRefused;
    }
    // The right side runs only when appending failed, and before RemoveFile, whose own system
    // calls could overwrite errno.
    const bool appended = WriteFilePart(Str(path), "ab", "\n", part) || NoteWriteFailure(Str(path));
    svfgen::RemoveFile(part);
    if (!appended) {
        DisplayMessage(m_context, "\r\nBuild Turbo Chain SVF File: Unsuccessful.\r\n");
        return kCannotOpen;
    }
    return rc;
}

// Goes over the chain twice, because the operation group, the dynamic flag and the "Pelmor" flag
// depend on all devices and must be known before the first entry is made. Returns 0 or a negative
// code; after a failure m_pTurboProject holds a partial chain.
int CGenerateSVFDlg::BuildTurboProject(XcfProject& copy, int chainIndex, const char* failureLine)
{
    XcfChain* chain = copy.GetChain(chainIndex);
    int mask = 0xFF;
    bool dynamic = false;
    bool pelmor = false;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = Standing(chain->GetDevice(d));
        if (IsBypassDevice(device, 2) || IsBypassDevice(device, 1))
            device->SetOperation("Bypass");
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        // Each working device narrows the mask to the bits they all share: indexes 7 and 14 take
        // 255 to 7 and then to 6, which selects group 2. If no device takes part, 255 remains and
        // selects group 0.
        if (record != nullptr && !IsBypassInst(device->GetOperation()) && !IsBypassDevice(device, 6))
            mask &= record->GetTurboAlgIndex();
        pelmor = pelmor || (record != nullptr && Equal(record->GetVendor(), "Pelmor"));
        // One dynamic device marks the whole chain, since the boundary-scan keyword of the others
        // depends on it too.
        dynamic = dynamic || Equal(device->GetDeviceOption()->GetIOState(0), "Dynamic IO");
    }
    const int select = m_pelmorSelectsNone && pelmor ? 0 : svfgen::GeneratedOperationSelect(mask);
    DisplayMessage(m_context, "\r\nOperation Select:" + std::to_string(select) + "\r\n");

    m_pTurboProject = std::make_unique<SVPTurboProject>();
    m_pTurboProject->SetProjectName("");
    SVPTurboChain* turbo = m_pTurboProject->AddNewChain();
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* chainEntry = chain->GetDevice(d);
        XcfChainDev* device = Standing(chainEntry);
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        // A loader entry is named with the programmer that stands in the chain.
        if (device != chainEntry)
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                          Str(chainEntry->GetName()) + ": " + Str(device->GetName()) + ": " +
                                          Str(device->GetOperation()) + "\r\n");
        else if (!IsFlashProgrammerDevice(chainEntry))
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " +
                                          Str(device->GetName()) + ":" + Str(device->GetOperation()) + "\r\n");
        svfgen::TurboEntry entry;
        entry.chain = chain;
        entry.device = device;
        entry.record = record;
        entry.operation = Str(device->GetOperation());
        entry.dynamic = dynamic;
        // The index d keeps two equal devices apart: with the stem "abc", devices 0 and 2 get
        // "turboabc0.svp" and "turboabc2.svp".
        entry.algorithmPath = TempPath("turbo" + svfgen::DeviceFileStem(device, record) + std::to_string(d) + ".svp");
        entry.failure = failureLine;
        const bool bypass = record == nullptr || IsBypassInst(entry.operation.c_str()) || IsBypassDevice(device, 6);
        // Drops the previous device's fuse data, so a device that loads none cannot be given its
        // neighbour's below.
        m_pSvpData.reset();
        if (!bypass) {
            // The fuse data, USERCODE and keys as every generated file has them.
            DevicePrep prep;
            prep.chain = chain;
            prep.chainIndex = chainIndex;
            prep.deviceIndex = d;
            prep.device = device;
            prep.record = record;
            prep.operation = entry.operation;
            prep.dataFile = Str(device->GetFile());
            prep.sequential = true;
            prep.algorithmFile = TempPath(svfgen::DeviceFileStem(device, record) + std::to_string(d) + ".svp");
            // GetHeaderTrailerInfo reports failure with 0, which is turned into a negative code
            // here; preparation runs only if the frame was found.
            int rc = GetHeaderTrailerInfo(&copy, chainIndex, d, prep.frame) == 0 ? kRefused : 0;
            if (rc == 0)
                rc = PrepareDatabaseDevice(prep);
            if (rc < 0) {
                // This early return bypasses the restore at the end of the loop, so the record is
                // put back here.
                RestoreRecord(record);
                return rc;
            }
            // Starts from prep.operation, as preparation may have changed it, and needs the fuse
            // data that preparation loaded to choose an encryption form.
            entry.operation = svfgen::EncryptedBurstOperation(prep.operation, m_pSvpData.get());
            entry.operationGroup = select;
            // Rev C and Rev D files take a flash operation's own list.
            if ((m_bRevD || m_bRevCRuntest) && IsFlashInst(entry.operation.c_str()))
                entry.operationGroup = 3;
            // Only the turbo template sees the QOREN form; the device keeps
            // its own operation.
            entry.operation = KelmixQorenFileOperation(device, entry.operation);
        }
        std::string why;
        // AddTurboDevice fills why through this pointer, so the string has to outlive that call.
        entry.writeError = &why;
        const int rc = svfgen::AddTurboDevice(m_context, *turbo, entry);
        // The record's lengths are the database's again for the next device.
        if (record != nullptr)
            RestoreRecord(record);
        if (rc < 0) {
            NoteWriteError(why, entry.algorithmPath);
            return rc;
        }
        // The last device is the one just added, so the data must be attached in the same turn of
        // the loop.
        if (!bypass && m_pSvpData)
            turbo->GetLastDevice()->LoadExternalDataStream(m_pSvpData.get());
    }
    return 0;
}
