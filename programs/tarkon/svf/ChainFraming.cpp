/*
 * Writes the SVF segments that enable a chain's devices and that disable them again.
 * BuildChainFrame gives the devices their frame operation, AddFrameDevice turns each into a turbo
 * device with its bypass data and an algorithm file, and RunFrame lets an SvpRunner execute them
 * together into the SVF file. The turbo project is held in m_pTurboProject between these steps,
 * and algorithm files and fuse data are remembered on the chain's devices for reuse. Chains whose
 * devices are all idle take a short path without a project.
 */
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "cable/BitStream.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfProject.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/ChainShared.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace svfgen {

// A scan stream of bits from a "0"/"1" text (first character the most
// significant bit), as long as the text says, at least one bit.
jtagShiftBitStream StreamOfText(const std::string& text, int bits)
{
    jtagShiftBitStream stream;
    std::string value = text;
    const std::size_t count = bits > 0 ? static_cast<std::size_t>(bits) : 1;
    // A text that is too long loses its last characters: "1011" cut to 2 bits becomes "10".
    if (value.size() > count)
        value.resize(count);
    // Short texts are padded at the most significant end, so their numeric value is unchanged:
    // "101" in 5 bits becomes "00101".
    value.insert(0, count - value.size(), '0');
    stream.InitBuffer(static_cast<int>(count));
    const std::size_t bytes = (count + 7) / 8;
    // Bytes go out least significant first. For the 10 bits "1000000001" the first byte is 0x01
    // and the second 0x02. The from_end < count test stops the last, partly filled byte from
    // indexing before the start of the text.
    for (std::size_t k = 0; k < bytes; ++k) {
        unsigned char b = 0;
        for (std::size_t j = 0; j < 8; ++j) {
            const std::size_t from_end = k * 8 + j;
            if (from_end < count && value[count - 1 - from_end] == '1')
                b = static_cast<unsigned char>(b | (1u << j));
        }
        stream.SequentialWrite(b);
    }
    return stream;
}

const FrameNames& FrameNamesFor(const char* accessMode, bool engine)
{
    static const FrameNames table[] = {
        {"X-EE", "XEE Bypass", "XEE Enable Only", "XEE Disable Only", false},
        {"SRAM", "SRAM Bypass", "SRAM Enable Only", "SRAM Disable Only", false},
        {"X-SRAM", "XSRAM Bypass", "XSRAM Enable Only", "XSRAM Disable Only", false},
        {"CPU", "PCM Bypass", "PCM Enable Only", "PCM Disable Only", false},
        {"SERIAL", "Bypass", "Serial Enable Only", "Serial Disable Only", false},
        {"Adaptive", "Bypass", "Intelligent Enable Only", "Disable Only", false},
        {"Byte-wide", "Bypass", "Byte-wide Enable Only", "Disable Only", false},
        {"BURST", "Bypass", "JTAG Burst Enable Only", "JTAG Burst Disable Only", true},
        {"ATDI", "Bypass", "ATDI Enable Only", "ATDI Disable Only", true},
        {"Slave SPI Interface Programming", "Bypass", "Slave SPI Enable Only", "Slave SPI Disable Only", true},
        {"I2C Interface Programming", "Bypass", "I2C Enable Only", "I2C Disable Only", true},
    };
    static const FrameNames other = {"", "Bypass", "Enable Only", "Disable Only", false};
    // The first row that fits wins, and rows marked as engine-only are passed over unless engine
    // is true. NamesFor passes false, so "BURST" falls through to the plain "Enable Only" and
    // "Disable Only" names there.
    for (const FrameNames& names : table) {
        if (Equal(accessMode, names.mode) && (engine || !names.engineOnly))
            return names;
    }
    return other;
}

} // namespace svfgen

namespace {

// The operation label "Bypass" must stay the same as the name AddFrameDevice selects for a device
// without a database record. Its function is empty, so the device adds no steps of its own.
const char* const kBypassOnlyAlgorithm =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<!DOCTYPE SVF_Plus SYSTEM \"SVF_Plus.dtd\">\n"
    "<!-- A device the database does not know: it only stays in bypass. -->\n"
    "<SVF_Plus version=\"1.0\">\n"
    "\t<Setup>\n\t\t<StackSize>8</StackSize>\n\t\t<Interface protocol=\"JTAG_1149.1\">\n\t\t</Interface>\n"
    "\t</Setup>\n"
    "\t<Operation_List label=\"Default\">\n\t\t\"Bypass\" = { fnBypass };\n\t</Operation_List>\n"
    "\t<Script><![CDATA[\nfunction fnBypass {\n}\n]]></Script>\n"
    "</SVF_Plus>\n";

// Tells whether a device can sit out the enable and disable steps. It judges by the operation now
// set on the device, so it has to run before BuildChainFrame overwrites that operation.
bool IsIdle(XcfChainDev* device)
{
    const char* op = device->GetOperation();
    return svfgen::EqualNoCase(op, "Process SVF") || IsDisplayIDInst(op) || IsDisplayUSERCODEInst(op) ||
           IsReadDONEInst(op) || IsReadInst(op) || IsScanInst(op) || IsProgramDONEInst(op) || IsEraseDONEInst(op) ||
           IsBypassInst(op) || IsBypassDevice(device, 4);
}

const svfgen::FrameNames& NamesFor(const char* accessMode)
{
    return svfgen::FrameNamesFor(accessMode, false);
}

// Gives the device that takes part in the chain scan: for a flash programmer with a CPLD entry
// that entry, otherwise the device itself. Both loops must go through it, or operations would be
// set on one object and read from another.
XcfChainDev* Standing(XcfChainDev* device)
{
    if (IsFlashProgrammerDevice(device) && device->GetFPGALoader() != nullptr &&
        device->GetFPGALoader()->GetCPLDDeviceInfo() != nullptr)
        return device->GetFPGALoader()->GetCPLDDeviceInfo();
    return device;
}

} // namespace

int CGenerateSVFDlg::BuildChainEnableSVF(const char* svfFile, XcfProject* /*copy*/, int /*chainIndex*/, XcfChain* chain,
                                         const char* header)
{
    return BuildChainFrame(svfFile, chain, header, true);
}

int CGenerateSVFDlg::BuildChainDisableSVF(const char* svfFile, XcfProject* /*copy*/, int /*chainIndex*/,
                                          XcfChain* chain)
{
    return BuildChainFrame(svfFile, chain, nullptr, false);
}

int CGenerateSVFDlg::BuildChainFrame(const char* svfFile, XcfChain* chain, const char* header, bool enable)
{
    if (chain == nullptr)
        return 0;
    // An existing project is run as it stands; only without one are the devices prepared. RunFrame
    // drops the project after its run, so the next segment is built afresh.
    if (!m_pTurboProject) {
        int idle = 0;
        bool dynamic = false;
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            XcfChainDev* device = Standing(chain->GetDevice(i));
            const bool isIdle = IsIdle(device);
            idle += isIdle ? 1 : 0;
            const svfgen::FrameNames& names = NamesFor(device->GetDeviceOption()->GetAccessMode());
            // Enabling replaces the operation of every device. Disabling touches only idle ones,
            // because AddFrameDevice still needs the real operation of the others to decide
            // whether a USERCODE check belongs in the segment.
            if (enable)
                device->SetOperation(isIdle ? names.idle : names.enable);
            else if (isIdle)
                device->SetOperation("Bypass");
            // One device with dynamic IO sets the flag for the whole chain. It feeds the keyword
            // of every generated algorithm, so this loop must finish before the first
            // AddFrameDevice call.
            dynamic = dynamic || Equal(device->GetDeviceOption()->GetIOState(0), "Dynamic IO");
        }
        // Also true for a chain with no devices (0 == 0). Nothing needs enabling then, so the file
        // gets just the header and the optional reset, and a disable leaves the file untouched.
        if (idle == chain->GetDeviceCount()) {
            if (!enable)
                return 0;
            std::FILE* out = svfgen::OpenForWriting(svfgen::Str(svfFile), "wb");
            if (out == nullptr)
                return NoteWriteFailure(svfFile), kCannotOpen;
            if (!Empty(header))
                svfgen::WriteCrlf(out, header);
            if (m_bWriteReset)
                svfgen::WriteCrlf(out, "\nSTATE RESET;\n");
            const bool written = std::fflush(out) == 0 && std::ferror(out) == 0;
            if (!written)
                NoteWriteFailure(svfFile);
            // fclose stands first in the condition so that the file is closed even when writing
            // has already failed.
            return std::fclose(out) == 0 && written ? 0 : kCannotOpen;
        }
        m_pTurboProject = std::make_unique<SVPTurboProject>();
        m_pTurboProject->SetProjectName("");
        SVPTurboChain* turbo = m_pTurboProject->AddNewChain();
        for (int i = 0; i < chain->GetDeviceCount(); ++i) {
            const int rc = AddFrameDevice(turbo, chain, i, dynamic, enable);
            if (rc < 0)
                return rc;
        }
    }
    return RunFrame(svfFile, header, enable);
}

int CGenerateSVFDlg::AddFrameDevice(SVPTurboChain* turbo, XcfChain* chain, int index, bool dynamic, bool enable)
{
    XcfChainDev* device = Standing(chain->GetDevice(index));
    DeviceInfo* record = svfgen::FindRecord(m_context, device);
    svfgen::DeviceBypass bypass;
    // The chain position is passed counting from one, while index counts from zero.
    if (!svfgen::ChainDeviceBypass(m_context, *chain, *device, index + 1, bypass)) {
        DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
        return kRefused;
    }
    SVPTurboDevice* t = turbo->AddNewDevice();
    t->SetDeviceName(device->GetName());
    t->SetBypassInstructionLength(bypass.instructionLength);
    t->SetBypassDataLength(bypass.dataLength);
    jtagShiftBitStream instruction = svfgen::StreamOfText(bypass.instruction, bypass.instructionLength);
    jtagShiftBitStream data = svfgen::StreamOfText(bypass.data, bypass.dataLength);
    t->SetBypassInstruction(instruction);
    t->SetBypassData(data);
    t->SetOperationGoup(0);
    const std::string stem = svfgen::DeviceFileStem(device, record);
    // The index in the name keeps two devices with the same stem from sharing one algorithm file.
    const std::string path = TempPath("turbo" + stem + std::to_string(index) + ".svp");
    if (record == nullptr) {
        // A device the database does not know stays in bypass.
        t->SetDataLength(bypass.dataLength);
        t->SetAddressLength(0);
        std::string why;
        if (!svfgen::WriteBypassOnlyAlgorithm(path, &why)) {
            NoteWriteError(why, path);
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return kCannotOpen;
        }
        device->SetTurboSVPFile(path.c_str());
        t->InitSvpReader(m_context.g_strStartDir.c_str(), path.c_str());
        t->SetSelectedOperation("Bypass");
        return 0;
    }
    const char* op = device->GetOperation();
    // When enabling, only the exact name "Bypass" counts, so a device set to "SRAM Bypass" keeps
    // the lengths from its record. When disabling, whatever IsBypassInst accepts gets the bypass
    // data length and no address.
    const bool bypassed = enable ? svfgen::EqualNoCase(op, "Bypass") : IsBypassInst(op) != 0;
    t->SetDataLength(bypassed ? bypass.dataLength : static_cast<int>(record->GetDataLength()));
    t->SetAddressLength(bypassed ? 0 : static_cast<int>(record->GetAddressLength()));
    if (enable)
        t->SetSelectedOperation(op);
    const bool kordel4 = Equal(record->GetAlgTemplate(), "KORDEL4.svp");

    // A file generated for an earlier segment is used again as long as the device remembers it and
    // it still exists on disk; otherwise a new one is generated from the template.
    if (!Empty(device->GetTurboSVPFile()) && svfgen::FileExists(device->GetTurboSVPFile())) {
        t->InitSvpReader(m_context.g_strStartDir.c_str(), device->GetTurboSVPFile());
    } else {
        // Records that name no turbo template fall back to NOOP.svp, which must therefore be
        // findable like the others.
        const std::string name = Empty(record->GetTurboAlgTemplate()) ? "NOOP.svp" : record->GetTurboAlgTemplate();
        const std::string templatePath = svfgen::FindTemplate(m_context, name);
        if (templatePath.empty()) {
            DisplayMessage(m_context, "\r\n\tFailed to read algorithm file: " + name + "\r\n");
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return kRefused;
        }
        m_pSvpReader = std::make_unique<SvpReader>();
        const std::string keyword = svfgen::BoundaryScanKeyword(device, true, dynamic);
        if (IsBurstInst(op))
            record->SetAddressLength(1);
        else
            record->RestoreDeviceBackupValue();
        XcfDevOption* options = device->GetDeviceOption();
        int rc = m_pSvpReader->InitSVPFile(record, path.c_str(), m_context.g_strStartDir.c_str(), "WRITE", 0, "", 0, "",
                                           0, "", 0, "", Str(chain->GetComm()), options->GetIOVector(), keyword.c_str(),
                                           &instruction, &data, options->GetIOVectorMask(), options->GetIOLVDS(),
                                           options->GetMDROption(), options->GetSecurityOption());
        if (rc < 0) {
            NoteWriteError(m_pSvpReader->GetWriteError(), path);
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return rc;
        }
        rc = m_pSvpReader->Write(templatePath.c_str());
        // The error text belongs to the reader, so it has to be fetched before the reader is
        // released on the next line.
        NoteWriteError(m_pSvpReader->GetWriteError(), path);
        m_pSvpReader.reset();
        if (rc < 0) {
            // A half-written file must not remain under a name that later steps could read. The
            // device is given the path only further down, once writing has succeeded.
            svfgen::RemoveFile(path);
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return rc;
        }
        t->InitSvpReader(m_context.g_strStartDir.c_str(), path.c_str());
        device->SetTurboSVPFile(path.c_str());
    }
    if (!enable) {
        const svfgen::FrameNames& names = NamesFor(device->GetDeviceOption()->GetAccessMode());
        // The order of these branches matters. A KORDEL4 device that was programmed, with USERCODE
        // checking on, disables and verifies in one go and needs fuse data for it; bypassed
        // devices keep their operation; what remains gets a disable name, for example "SRAM
        // Disable Only" for access mode "SRAM".
        if (kordel4 && m_bVerifyUsercode && (IsProgramInst(op) || IsProgramSecureInst(op))) {
            t->SetSelectedOperation("Disable,Verify_usercode");
            if (const int rc = FrameFuseData(chain, device, record); rc < 0)
                return rc;
            if (m_pSvpData)
                t->LoadExternalDataStream(m_pSvpData.get());
        } else if (IsBypassInst(op)) {
            t->SetSelectedOperation(op);
        } else if (kordel4 && m_bVerifyUsercode) {
            // The USERCODE-checking algorithm lists only the plain disable.
            t->SetSelectedOperation("Disable Only");
        } else {
            t->SetSelectedOperation(names.disable);
        }
    }
    return 0;
}

// The fuse data the USERCODE verification of a disable segment reads.
int CGenerateSVFDlg::FrameFuseData(XcfChain* chain, XcfChainDev* device, DeviceInfo* record)
{
    // Fuse data already held by the device saves reading its file again; the new SvpData is built
    // from it.
    if (device->GetSvpDataStream() != nullptr) {
        m_pSvpData = std::make_unique<SvpData>(device->GetSvpDataStream());
        return 0;
    }
    DevicePrep prep;
    prep.chain = chain;
    prep.device = device;
    prep.record = record;
    prep.operation = Str(device->GetOperation());
    prep.dataFile = Str(device->GetFile());
    prep.sequential = true;
    int rc = ReadDataFile(prep.dataFile, record, 1, device->GetPackage(), device);
    // The USERCODE is applied only to data that was read successfully, and the result is stored on
    // the device only after both steps, so a later call that finds stored data can use it
    // directly.
    if (rc >= 0)
        rc = ApplyUsercode(prep);
    if (rc < 0) {
        DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
        return rc;
    }
    device->SetSvpDataStream(m_pSvpData.get());
    return 0;
}

// The joined scans of a segment span the whole chain: the header and
// trailer that the device runs before it left in force are cleared.
int CGenerateSVFDlg::ClearFrame(const char* svfFile)
{
    // Append mode keeps the segments already in the file; this text has to follow them.
    std::FILE* out = svfgen::OpenForWriting(svfgen::Str(svfFile), "ab");
    if (out == nullptr)
        return NoteWriteFailure(svfFile), kCannotOpen;
    const bool written = svfgen::WriteCrlf(out, "HDR 0;\nHIR 0;\nTDR 0;\nTIR 0;\n") && std::fflush(out) == 0;
    if (!written)
        NoteWriteFailure(svfFile);
    return std::fclose(out) == 0 && written ? 0 : kCannotOpen;
}

int CGenerateSVFDlg::RunFrame(const char* svfFile, const char* header, bool enable)
{
    SvpRunner runner;
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc < 0)
        return rc;
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(static_cast<eInterfaceProtocols>(1));
    if (m_bRevD)
        port.SetSVFRevD(true);
    const bool revC = m_bRevCRuntest != 0;
    const bool comments = m_bWriteComments != 0;
    if (enable) {
        rc = runner.WriteSVF(1, true, revC, svfFile, m_bWriteHeader ? header : nullptr, comments);
        // Enabling resets before the devices are addressed, while the branch for disabling resets
        // after they have run. In both the port must still have its output, so the call comes
        // before the closing WriteSVF.
        if (rc >= 0 && m_bWriteReset)
            port.InitState(RESET);
        // The runner lets go of the file here because ClearFrame opens the same path itself to
        // append. The runner takes the file up again afterwards; with both writing at once the
        // text could land out of order.
        runner.WriteSVF(0, false, revC, nullptr, nullptr, comments);
        if (rc >= 0) {
            BuildKordelUsercodeSVF(svfFile, new XcfProject(m_pProject.get()));
            rc = ClearFrame(svfFile);
        }
        if (rc >= 0)
            rc = runner.WriteSVF(2, false, revC, svfFile, nullptr, comments);
        if (rc >= 0) {
            runner.SetTurboProject(m_pTurboProject.get());
            rc = runner.TurboExecute();
        }
        const int closed = runner.WriteSVF(0, false, revC, nullptr, nullptr, comments);
        // A failure on closing counts only when all went well before, so the first error is the
        // one returned: -3 from the run stays -3, while 0 followed by -1 becomes -1.
        if (rc >= 0 && closed < 0)
            rc = closed;
    } else {
        rc = ClearFrame(svfFile);
        if (rc >= 0)
            rc = runner.WriteSVF(2, false, revC, svfFile, nullptr, comments);
        if (rc >= 0) {
            runner.SetTurboProject(m_pTurboProject.get());
            rc = runner.TurboExecute();
            if (rc >= 0 && m_bWriteReset)
                port.InitState(RESET);
        }
        const int closed = runner.WriteSVF(0, false, revC, nullptr, nullptr, comments);
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    if (rc < 0) {
        ReportProcessorFailure(runner, svfFile ? svfFile : "");
        DisplayMessage(m_context, "\r\nBuild SVF File Operation Failed.\r\n");
    }
    // The project carries the operations of this one segment. If it were kept, the following
    // disable call would find it in BuildChainFrame and run the enable operations again.
    m_pTurboProject.reset();
    return rc;
}

namespace svfgen {

bool WriteBypassOnlyAlgorithm(const std::string& path, std::string* why)
{
    // An existing file is taken as it is, without reading it, so devices or segments that share
    // the path write it once.
    if (FileExists(path))
        return true;
    // Clearing errno keeps an older error out of the message. If a call fails without setting it,
    // the text falls back to EIO.
    errno = 0;
    std::FILE* f = OpenForWriting(path, "wb");
    bool written = f != nullptr && std::fputs(kBypassOnlyAlgorithm, f) >= 0;
    // fclose comes before written in the condition, so the handle is released even after a failed
    // fputs, and an error that only shows on closing still makes the result false.
    written = f != nullptr && std::fclose(f) == 0 && written;
    if (!written && why != nullptr)
        *why = "cannot write \"" + path + "\": " + std::strerror(errno != 0 ? errno : EIO);
    return written;
}

} // namespace svfgen
