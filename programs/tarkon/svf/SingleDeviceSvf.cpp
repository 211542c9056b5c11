/*
 * Writes the SVF file for one device of the project's chains. BuildSingleSVF hands each usable
 * chain to BuildSingleDevice, which first refuses operations that SVF cannot express and then
 * picks a road: the STAPL player, a one-device ISC chain or the device database. For an FPGA
 * loader the CPLD takes the device's place on that road, and the flash part follows once the CPLD
 * step has succeeded. A negative result stops the build and travels up to the caller.
 */
#include <cstdio>

#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashDevice.h"
#include "chain/XcfProject.h"
#include "dataconv/isc/IscCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "fusedata/SvpData.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/GenerateSVF.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Empty;
using svfgen::Equal;
using svfgen::Str;

namespace svfgen {

bool IsIscChainDevice(const XcfChainDev* device)
{
    return Equal(device->GetName(), "JTAG-ISC") || IsBypassDevice(device, 1);
}

} // namespace svfgen

// Gives 0 when the loader setup can be written, otherwise kLoaderNotExpressible after showing the
// reason. A 0 also guarantees that the loader and its CPLD entry are not null, which
// BuildSingleDevice relies on.
int CGenerateSVFDlg::CheckLoaderDevice(XcfChainDev* programmer)
{
    XcfFPGALoader* loader = programmer->GetFPGALoader();
    const std::string position = std::to_string(programmer->GetPos());
    XcfFlashDevice* flash = loader != nullptr ? loader->GetFlashDeviceInfo() : nullptr;
    std::string text;
    // The missing loader is tested first because the later branches dereference it. A missing
    // flash entry is no reason to refuse here, while a CPLD named "N/A" counts as none.
    if (loader == nullptr)
        text = "\r\nDevice" + position + ": FPGA Loader is not supported in this version.\r\n\r\n";
    else if (flash != nullptr && IsScanInst(flash->GetOperation()))
        text = "\r\nDevice" + position + ": " + Str(flash->GetOperation()) +
               "\r\nOperation is not supported in SVF mode.\r\n\r\n";
    else if (loader->GetCPLDDeviceInfo() == nullptr || Equal(loader->GetCPLDDeviceInfo()->GetName(), "N/A"))
        text = "\r\nDevice" + position + ": FPGA Loader is not supported in this version.\r\n\r\n";
    else
        return 0;
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
    return kLoaderNotExpressible;
}

int CGenerateSVFDlg::RefuseLoaderDevice(XcfChainDev* programmer)
{
    // The vector script processor writes the flash part as SVF only.
    const std::string text = "\r\nDevice" + std::to_string(programmer->GetPos()) +
                             ": the flash memory behind the FPGA Loader cannot be written into a TKE file in this "
                             "version.\r\n\r\n";
    DisplayMessage(m_context, text);
    DisplayMessageBox(m_context, text);
    return kLoaderNotExpressible;
}

void CGenerateSVFDlg::RefuseOperation(XcfChainDev* device, const std::string& operation)
{
    ShowRefusal(std::string("\r\nDevice ") + Str(device->GetName()) + ": " + operation +
                " \r\nOperation is not supported in SVF mode.\r\n");
}

// The same deviceNumber is looked up in each chain that is not ZEV. The first negative result ends
// the walk; otherwise the last chain's result is returned, or 0 when there was nothing to build.
int CGenerateSVFDlg::BuildSingleSVF(const char* path, int deviceNumber, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    m_bFlashProgrammer = 0;
    int result = 0;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        result = BuildSingleDevice(path, c, deviceNumber, showResult);
        if (result < 0)
            return result;
    }
    return result;
}

// deviceNumber counts from one and chainIndex from zero, so device 3 is fetched as index 2. The
// chain must exist, since it is used without a null test.
int CGenerateSVFDlg::BuildSingleDevice(const char* path, int chainIndex, int deviceNumber, unsigned char showResult)
{
    XcfChain* chain = m_pProject->GetChain(chainIndex);
    DisplayMessage(m_context, "\r\nBuild Single SVF file: Start\r\n");
    XcfChainDev* device = chain->GetDevice(deviceNumber - 1);
    if (device == nullptr) {
        // Outside the chain: nothing to write there.
        DisplayMessage(m_context, "\r\nDevice" + std::to_string(deviceNumber) + " is not in the chain.\r\n");
        ReportFailed();
        return kRefused;
    }
    // Cleared for this device, or the test near the end would add a flash part for a loader met in
    // an earlier chain.
    m_bFlashProgrammer = 0;
    const int position = device->GetPos();
    if (IsFlashProgrammerDevice(device)) {
        m_bFlashProgrammer = 1;
        // Without a loader setup there is no flash part to write.
        if (const int checked = CheckLoaderDevice(device); checked < 0)
            return checked;
        // The flash part has no TKE form.
        if (m_nTkeMode != 0)
            return RefuseLoaderDevice(device);
        // From here on device is the CPLD, so the operation checks, the record lookup and the
        // writing concern it. It takes over the loader's position, and prep.deviceIndex still
        // names the loader's slot.
        if (XcfFPGALoader* loader = device->GetFPGALoader()) {
            XcfChainDev* cpld = loader->GetCPLDDeviceInfo();
            cpld->SetPos(device->GetPos());
            DisplayMessage(m_context, "\r\nDevice" + std::to_string(position) + " " + Str(device->GetName()) + ": " +
                                          Str(cpld->GetName()) + ": " + Str(cpld->GetOperation()) + "\r\n");
            device = cpld;
        }
    } else {
        DisplayMessage(m_context, "\r\nDevice" + std::to_string(device->GetPos()) + " " + Str(device->GetName()) +
                                      ":" + Str(device->GetOperation()) + "\r\n");
    }
    std::string operation = Str(device->GetOperation());
    const char* op = operation.c_str();
    if (Equal(device->GetName(), "JTAG-NOP") || Equal(device->GetName(), "JTAG-SVF")) {
        RefuseOperation(device, operation);
        return kRefused;
    }
    // The player writes path itself, so this road ends here. A STAPL device set to bypass goes on
    // to the bypass branch instead.
    if (Equal(device->GetName(), "JTAG-STAPL") && !IsBypassInst(op)) {
        const int played = PlayStaplDevice(chainIndex, deviceNumber - 1, device, path, m_bWriteReset != 0);
        if (played < 0)
            return played;
        if (showResult)
            ShowResultBox("Build Single SVF File: Successful.");
        DisplaySuccess(m_context, "\r\nBuild Single SVF File: Successful.\r\n");
        return played;
    }
    if (operation == "Process SVF" || IsReadInst(op) || IsScanInst(op) || IsCalculateDataCRCInst(op)) {
        RefuseOperation(device, operation);
        return kRefused;
    }
    DevicePrep prep;
    prep.chain = chain;
    prep.chainIndex = chainIndex;
    prep.deviceIndex = deviceNumber - 1;
    prep.device = device;
    prep.operation = operation;
    prep.dataFile = m_strDataFile;
    if (EncryptedFileRefused(prep, false))
        return kRefused;
    if (IsCalculateChecksumInst(op) && !IsFlashCalculateChecksumInst(op)) {
        RefuseOperation(device, operation);
        return kRefused;
    }
    int rc = 0;
    // A bypass operation needs no database record and calls no writer here; rc stays 0, which
    // counts as success below.
    if (IsBypassInst(op)) {
        rc = 0;
    } else if (svfgen::IsIscChainDevice(device) && m_pIscChain) {
        rc = WriteSingleIscDevice(path, deviceNumber, device, operation, showResult);
        if (rc < 0)
            return rc;
    } else {
        prep.record = svfgen::FindRecord(m_context, device);
        if (prep.record == nullptr) {
            // Nothing is known of the device: refused rather than left out.
            DisplayMessage(m_context, std::string("\r\nDevice ") + Str(device->GetName()) +
                                          ": the device is not in the device database.\r\n");
            ReportFailed();
            return kRefused;
        }
        if (m_context.g_pDeviceList && m_context.g_pDeviceList->IsCpuPortOnly(prep.record)) {
            ShowRefusal(std::string("\r\nDevice ") + Str(device->GetName()) + ": " + operation +
                        DeviceList::kCpuPortOnly);
            return kRefused;
        }
        rc = WriteSingleDatabaseDevice(path, prep);
        if (rc < 0)
            return rc;
    }
    // The flash part uses the loader's position, saved before device was swapped. If it fails,
    // whatever the CPLD step left at path is removed, so no half-built file stays behind.
    if (m_bFlashProgrammer) {
        const int flash = BuildFPGALoaderSVF(path, position);
        if (flash < 0) {
            svfgen::RemoveFile(path);
            ReportFailed();
            return flash;
        }
    }
    if (showResult)
        ShowResultBox("Build Single SVF File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Single SVF File: Successful.\r\n");
    return rc;
}

// prep must arrive with device and record set. The temporary algorithm name joins the device's
// stem and its zero-based index, so stem "abc" at index 2 gives "abc2.svp" and equal devices at
// different places stay apart.
int CGenerateSVFDlg::WriteSingleDatabaseDevice(const char* path, DevicePrep& prep)
{
    XcfChainDev* device = prep.device;
    DeviceInfo* record = prep.record;
    prep.algorithmFile = TempPath(svfgen::DeviceFileStem(device, record) + std::to_string(prep.deviceIndex) + ".svp");
    prep.kordel4 = Equal(record->GetVendor(), "Pelmor") && Equal(record->GetAlgTemplate(), "KORDEL4.svp");
    int rc = PrepareDatabaseDevice(prep);
    if (rc < 0)
        return rc;

    const std::string checksum = Empty(device->GetJedecChecksum()) ? "XXXX" : device->GetJedecChecksum();
    std::string usf;
    const int program = IsProgramInst(prep.operation.c_str());
    if ((program == 11 || program == 12) && m_pSvpData) {
        USFOption* options = device->GetDeviceOption()->GetUSFOption();
        const char* failed = "\r\n\tWrite EBR Mask: Operation Failed.\r\n";
        if (options == nullptr) {
            DisplayMessage(m_context, failed);
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return kRefused;
        }
        // Both ends of the EBR range count, hence the added 1: start 2 and end 5 give 4.
        rc = WriteEBRMask(m_pSvpData.get(), record, options->GetEndEBR() - options->GetStartEBR() + 1);
        if (rc < 0) {
            DisplayMessage(m_context, failed);
            DisplayMessage(m_context, "\r\n\t\tBuild SVF File Operation Failed.\r\n");
            return rc;
        }
        usf = Str(options->GetUSFFile());
    }
    const char* access = device->GetDeviceOption()->GetAccessMode();
    // Both switches are set to 1 or 0 every time rather than only turned on, so the access mode of
    // an earlier device does not carry over.
    fnSetSlaveSPISupport(Equal(access, "Slave SPI Interface Programming") || Equal(access, "SSPI Flash Programming") ||
                                 Equal(access, "SSPI2 Flash Programming")
                             ? 1
                             : 0);
    fnSetI2CSupport(Equal(access, "I2C Interface Programming") ? 1 : 0);
    rc = WriteDeviceSVF(Str(device->GetSVPFile()), prep.operation, Str(device->GetPON()), Str(device->GetFile()),
                        checksum, path, 0, m_bDeGlitch, prep.kordel4 ? 1 : 0, usf);
    if (rc < 0) {
        ReportFailed();
        return rc;
    }
    RestoreRecord(record);
    return rc;
}

// The record outlives prep, so working lengths and fuse count changed for one build would still be
// there for the next one; the backup values are copied over them.
void CGenerateSVFDlg::RestoreRecord(DeviceInfo* record)
{
    record->SetAddressLength(record->GetBackupAddressLength());
    record->SetDataLength(record->GetBackupDataLength());
    record->SetFuseNumber(record->GetBackupFuseNumber());
}

// The ISC writer takes a whole chain, so the device is pasted into a chain of its own, written to
// a temporary file and copied behind the header into path. path is opened only after that
// temporary file was written, so an earlier failure leaves an existing file there untouched.
int CGenerateSVFDlg::WriteSingleIscDevice(const char* path, int deviceNumber, XcfChainDev* device,
                                          const std::string& operation, unsigned char showResult)
{
    IscChain one;
    one.SetSequentialProcessing();
    one.SetComment("");
    one.SetReleaseMode();
    one.SetIgnoreError(m_pIscChain->IsIgnoreError());
    one.SetSelectedDevicePos(-1);
    one.SetTCKDelay(1);
    IscDeviceInfo* source = m_pIscChain->GetDevice(deviceNumber - 1);
    if (source == nullptr) {
        ReportFailed();
        return kRefused;
    }
    IscDeviceInfo* pasted = one.PasteDevice(0, source);
    // Positions count from one and paste slots from zero: device 3 of the project becomes slot 0,
    // position 1 here.
    pasted->SetPos(1);
    pasted->SetISCDataFilename(m_strDataFile.c_str());
    const std::string temp = TempPath("TempISC.svf");
    int rc = WriteIscChainSVF(temp.c_str(), &one, 1, showResult == 0);
    if (rc < 0) {
        ReportFailed();
        return rc;
    }
    // Stays empty unless both comments and header are wanted; then not even the blank separator
    // line precedes the vectors.
    std::string header;
    if (m_bWriteComments && m_bWriteHeader) {
        header = "! Brenvok\n";
        const char* op = operation.c_str();
        // Either revision setting makes the file standard. With neither set, a flash program or
        // erase-only operation gets the extended notice; with m_bRevD set, the same operation gets
        // the plain SVF line whichever of the other two branches it takes.
        const bool standard = m_bRevD || m_bRevCRuntest;
        if (!standard && IsFlashInst(op) && (IsProgramInst(op) || IsEraseOnlyInst(op)))
            header += std::string(svfgen::kExtendedNotice);
        else if (!IsFlashProgrammerDevice(device) && !IsZelmoPlusFamily(device->GetFamily()))
            header += "! Serial Vector Format (.SVF) File.\n";
        else
            header +=
                standard ? std::string("! Serial Vector Format (.SVF) File.\n") : std::string(svfgen::kExtendedNotice);
        header += "! User information:\n";
        header += "! File name: " + HeaderName(path) + "\n";
        header += std::string("! CREATED BY:    Tarkon System Version ") + tarkon::kProgramVersion + "\n";
        header += "! CREATION DATE: " + svfgen::CreationDate(m_clock);
        header += std::string("! Device: ") + Str(device->GetPON()) + "  " + operation + " " +
                  Str(device->GetISCDataFile()) + "\n\n";
        header += std::string("! BRENVOK_NOTE \"Device\" \"") + Str(device->GetPON()) + "\"\n";
        // Eight hex digits and the terminator fit easily; short values are padded with zeros, so
        // 0x1A2B becomes 00001A2B.
        char crc[16];
        std::snprintf(crc, sizeof crc, "%.8X", device->GetISCDataFileCRC());
        header += std::string("! BRENVOK_NOTE \"CRC\" \"") + crc + "\"\n";
        if (m_bRevD)
            header += "! SVF Revision D Format\n";
        if (m_bRevCRuntest)
            header += "! SVF Revision C Format\n! TCK Frequency = 1MHz\n\n";
    }
    std::FILE* out = svfgen::OpenForWriting(Str(path), "wb");
    if (out == nullptr) {
        NoteWriteFailure(path);
        ReportFailed();
        return kCannotOpen;
    }
    if (!header.empty())
        svfgen::WriteCrlf(out, header + "\n");
    std::FILE* in = std::fopen(temp.c_str(), "rb");
    // path already exists and may hold the header, so it is removed rather than left without
    // vectors.
    if (in == nullptr) {
        std::fclose(out);
        svfgen::RemoveFile(path);
        ReportFailed();
        return kCannotOpen;
    }
    std::string line;
    while (svfgen::ReadLine(in, line))
        svfgen::WriteCrlf(out, line + "\n");
    std::fclose(in);
    // Buffered output may fail only now, on a full disk for instance, and the stream's error state
    // cannot be read after fclose.
    const bool flushed = std::fflush(out) == 0 && std::ferror(out) == 0;
    if (!flushed)
        NoteWriteFailure(path);
    // fclose stands first in the condition so that the stream is closed even when the flush
    // failed; its own result catches an error at closing.
    const bool written = std::fclose(out) == 0 && flushed;
    svfgen::RemoveFile(temp);
    if (!written) {
        ReportFailed();
        return kCannotOpen;
    }
    return 0;
}
