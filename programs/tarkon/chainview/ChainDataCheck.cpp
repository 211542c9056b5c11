/*
 * Checks the data file of a chain device and carries what it says into the device's record.
 * CheckDataFile picks the check by the device's name first and the file's kind second; the checks
 * here return 0 for an accepted file and a negative number otherwise, mostly reporting through
 * DataFileRefusal. An accepted file can leave its time, usercode and checksum on the device, and
 * its security settings can switch the device to a secured operation. The wording and several
 * optional tests come from the caller's DataCheckTexts, held in m_dataTexts while a check runs.
 */
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include "algorithm/SvfLint.h"
#include "base/BCString.h"
#include "base/Blanks.h"
#include "base/WholeFile.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/bitstream/BitstreamToISC.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataCheckRules.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileFinder.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace chainview {

namespace {

namespace fs = std::filesystem;

constexpr const char* kCreator = "Tarkon(R) System v18.0.2";
constexpr const char* kRegularJedecNeeded =
    "File %s is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select a different "
    "operation in the Advanced Security Encryption File Programming Mode.\r\n";

// The memory-keyword filter of the secure-operation lookup.
bool PassesMemoryFilter(const std::string& op, const std::string& access, const std::string& candidate)
{
    // The first keyword found in the operation decides, so the order counts: an operation naming
    // both SRAM and FLASH is matched on SRAM alone. The access mode is asked only when no keyword
    // is found, and without either every candidate passes.
    if (Has(op, "XEE"))
        return Has(candidate, "XEE");
    if (Has(op, "SRAM"))
        return Has(candidate, "SRAM");
    if (Has(op, "PCM"))
        return Has(candidate, "PCM");
    // XFLASH contains FLASH, so the plain kind has to shut it out: a FLASH operation rejects an
    // XFLASH candidate, and an XFLASH operation rejects a plain FLASH one.
    if (Has(op, "FLASH"))
        return Has(op, "XFLASH") ? Has(candidate, "XFLASH") : Has(candidate, "FLASH") && !Has(candidate, "XFLASH");
    if (Has(op, "ATDI"))
        return Has(candidate, "ATDI");
    if (access == "Slave SPI Interface Programming")
        return Has(candidate, "Slave");
    if (access == "I2C Interface Programming")
        return Has(candidate, "I2C");
    return true;
}

// What a data file is that is there but neither a folder nor a regular file
// ("is a FIFO (a named pipe), not a regular file"); empty otherwise. Told
// by its type: a FIFO nobody writes would hold the reader.
std::string OtherFileWords(const std::string& path)
{
    // stat looks at the file without opening it and follows symbolic links, so a link to a FIFO
    // counts as a FIFO. A path that cannot be looked up gives empty words, like a folder; the
    // caller has its own messages for those.
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))
        return {};
    return bkit::NotRegularFileWords(st.st_mode);
}

} // namespace

void CMyListView::CloseWaitWindow()
{
    if (!m_context.g_bCmdChainFileInput && !m_context.g_bCmdLegacyChainInput && m_context.ui)
        m_context.ui->StopWaitWindow();
}

bool CMyListView::AskYesNo(const std::string& question)
{
    CloseWaitWindow();
    return DisplayYesNoBox(m_context, question);
}

int CMyListView::AskYesNoCancel(const std::string& question)
{
    CloseWaitWindow();
    return DisplayYesNoCancelBox(m_context, question);
}

// Shows the text in a box and in the message output, then hands the code back, so that a check can
// refuse and return in one statement. The wait window closes before the box opens.
int CMyListView::DataFileRefusal(const std::string& text, int code)
{
    CloseWaitWindow();
    DisplayMessageBox(m_context, text);
    DisplayMessage(m_context, text);
    return code;
}

// The list owns one read-back object at a time: the old one is deleted here, so a pointer kept
// from an earlier call is no longer valid.
SvpData* CMyListView::FreshReadBackData()
{
    delete m_pReadBackData;
    m_pReadBackData = new SvpData();
    return m_pReadBackData;
}

// Returns 0 for an accepted file and also for a device with no file name; a null device gives -1.
// The three sizes are zeroed before the file is looked at, so a failed check does not leave the
// sizes of an earlier file.
int CMyListView::CheckDataFile(XcfChainDev* device, const DataCheckTexts& texts)
{
    if (!device)
        return -1;
    // Puts the previous texts back on every return path. The old pointer is copied before
    // m_dataTexts is changed, so a check started inside another one leaves the outer texts in
    // place.
    struct Restore {
        const DataCheckTexts*& slot;
        const DataCheckTexts* old;
        ~Restore() { slot = old; }
    } restore{m_dataTexts, m_dataTexts};
    m_dataTexts = &texts;
    device->SetAddressLength(0);
    device->SetFuseNumber(0);
    device->SetDataLength(0);
    const std::string path = Text(device->GetFile());
    if (path.empty())
        return 0;
    const std::string name = Text(device->GetName());
    // These two names settle the check whatever the file holds. Other devices go by the kind of
    // the file, and the JEDEC check takes what is neither ISC nor a bitstream.
    if (name == "JTAG-SVF")
        return CheckSvfOrStapl(device, path, true);
    if (name == "JTAG-STAPL")
        return CheckSvfOrStapl(device, path, false);
    switch (KindOfDataFile(path)) {
    case DataFileKind::Isc:
        return CheckIscFile(device, path);
    case DataFileKind::BinaryBitstream:
        return CheckBitstreamFile(device, path, true);
    case DataFileKind::AsciiBitstream:
        return CheckBitstreamFile(device, path, false);
    case DataFileKind::Jedec:
        break;
    }
    return CheckJedecFile(device, path);
}

int CMyListView::CheckSvfOrStapl(XcfChainDev* device, const std::string& path, bool svf)
{
    const FileState state = StateOf(path);
    if (state == FileState::Missing)
        return DataFileRefusal(Format(m_dataTexts->vectorFileFrame, path,
                                      svf ? "SVF file cannot be found." : "STAPL file cannot be found."),
                               -1);
    if (state == FileState::Directory)
        return DataFileRefusal(Format(m_dataTexts->vectorFileFrame, path, "File name given is a directory."), -1);
    if (svf && m_dataTexts->svfSyntaxCheck) {
        int line = 0;
        const std::string& log = m_context.g_strLogFileName;
        if (fnSvfLint(path.c_str(), log.empty() ? nullptr : log.c_str(), &line) == -1) {
            char text[2048];
            std::snprintf(text, sizeof text, "File %s\r\nsyntax error at line %d.\r\n%s.\r\n", path.c_str(), line,
                          "(see log file for more details)");
            return DataFileRefusal(text, -1);
        }
    }
    device->SetFileTime(tarkon::DataFileTimeText(path).c_str());
    return 0;
}

// Replaces the operation by one of the family's that passes test and works on the same memory as
// the present one. When none is found, the operation is written back unchanged and no message
// appears. boxToo adds a box to the message output.
void CMyListView::SecureOperationLookup(XcfChainDev* device, DeviceInfo* info, int (*test)(const char*),
                                        const std::string& message, bool boxToo)
{
    std::string op = Text(device->GetOperation());
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const FamilyList* family = info ? Family(info->GetFamily()) : nullptr;
    if (const char* found = FindSecuredOperation(
            family, test, [&](const std::string& candidate) { return PassesMemoryFilter(op, access, candidate); })) {
        op = found;
        if (boxToo)
            DisplayMessageBox(m_context, message);
        DisplayMessage(m_context, message);
    }
    device->SetOperation(op.c_str());
}

// Acts for CDR-fixed families alone. The file's variant is applied to the record first, as the
// package is then looked up in that record; a device without a package, or with one the record
// lacks, keeps its PON.
void CMyListView::ApplyCdrPartNumber(XcfChainDev* device, DeviceInfo* info, const std::string& path)
{
    const FamilyList* family = info ? info->GetFamilyObject() : nullptr;
    if (!family || !family->IsCDRFixed())
        return;
    TakeFileVariant(info, path.c_str());
    if (device->GetPackage() && *device->GetPackage())
        if (const Package* package = info->GetDevicePackage()->GetPackage(device->GetPackage()))
            device->SetPON(package->GetPON());
}

// The order of the steps matters: presence and type come before the file is read, the database
// record before the rules that need it, and the encryption step before the fuse count, because it
// can change the record's fuse number.
int CMyListView::CheckJedecFile(XcfChainDev* device, const std::string& path)
{
    const FileState state = StateOf(path);
    const char* presence =
        m_dataTexts->jedecPresenceFrame ? m_dataTexts->jedecPresenceFrame : m_dataTexts->jedecFileFrame;
    if (state == FileState::Missing)
        return DataFileRefusal(Format(presence, path, "JEDEC file cannot be found."), -1);
    if (state == FileState::Directory)
        return DataFileRefusal(Format(presence, path, "File name given is a directory."), -1);
    if (const std::string what = OtherFileWords(path); !what.empty()) {
        // The run's closing line is followed by what the file is.
        tarkon::NoteRunCause(m_context, path + " " + what + ".");
        return DataFileRefusal(Format(presence, path, what + "."), -1);
    }
    const DeviceList* db = m_context.g_pDeviceList.get();
    DeviceInfo* info = db ? db->GetDeviceWithCodeName(device->GetName()) : nullptr;
    // A burst operation wants a bitstream, but only a family with a bitstream
    // template can have one made of its JEDEC file: the others burst the JEDEC
    // file's rows, as no conversion would give them anything else.
    const FamilyList* bitstreamFamily = info ? Family(info->GetFamily()) : nullptr;
    const bool convertible = !info || (bitstreamFamily && bitstreamFamily->GetBitstreamModelTemplate() &&
                                       *bitstreamFamily->GetBitstreamModelTemplate());
    // A device the database lacks counts as convertible, so a burst operation gets this refusal
    // rather than the one for an invalid device. It is shown in a box only, unlike the refusals
    // that go through DataFileRefusal.
    if (m_dataTexts->burstJedecRefusal && IsBurstInst(device->GetOperation()) && convertible) {
        CloseWaitWindow();
        DisplayMessageBox(m_context, Format("File %s\r\n%s", path, m_dataTexts->burstJedecRefusal));
        return -1;
    }
    // The rules below need the device's record: a device the database lacks
    // cannot be checked.
    if (!info)
        return DataFileRefusal(Format(m_dataTexts->reasonFrame, "Invalid Device."), -1);
    const std::string op = Text(device->GetOperation());
    const char* o = op.c_str();
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const FamilyList* family = Family(info->GetFamily());
    const int category = IsProgramSecureInst(o);

    // qf is either the fuse count of the file or one of three failure codes, which have to be
    // sorted out before it is used as a number. Zero is no failure: it skips the size, checksum
    // and security steps.
    const unsigned long qf = ues_edit_read_num(path.c_str());
    if (qf == kQfNoFile || qf == kQfNoStx)
        return DataFileRefusal(Format("File %s: %s\r\n", path, "JEDEC file invalid."), -1);
    // A file memory could not hold is no invalid file, and its code no fuse count.
    if (qf == kQfNoMemory)
        return DataFileRefusal(Format("Out of memory: JEDEC file %s cannot be held.\r\n", path), -1);

    if (GetJEDEC_Encrypted(path.c_str())) {
        if (m_dataTexts->encryptedJedecTarget) {
            if (!IsOperationNeedEncryptFile(o) && !IsSlaveSPIInst(o))
                return DataFileRefusal(Format(kRegularJedecNeeded, path), -1);
            const std::string target = MismatchedJedecTarget(*db, path, Text(device->GetName()), info);
            if (!target.empty() &&
                !AskYesNo("File " + path + ":\r\nDevice selected: " + Text(device->GetName()) +
                          "\r\nJEDEC File targetting: " + target +
                          "\r\nThese do not match. Would you like to continue?\r\n"))
                return -1;
        }
        // The record comes from the database and may still carry the sizes of a file checked
        // earlier, so it goes back to its backup values before this file's sizes are written into
        // it. The fuse count test further down then meets the file's own number.
        info->RestoreDeviceBackupValue();
        if (qf != 0) {
            if (info->GetAddressLength() == 0)
                return DataFileRefusal(
                    Format(m_dataTexts->jedecFileFrame, path, "JEDEC file is invalid for this device"), -1);
            // With 10064 fuses, an SED length of 64 and 100 rows, this gives (10064 - 64) / 100 =
            // 100 per row. The row count is tested for 0 just above because it is the divisor.
            const unsigned long dataLength = (qf - info->GetSEDLength()) / info->GetAddressLength();
            device->SetFuseNumber(static_cast<uint32_t>(qf));
            device->SetDataLength(static_cast<uint32_t>(dataLength));
            info->SetFuseNumber(static_cast<uint32_t>(qf));
            info->SetDataLength(static_cast<uint32_t>(dataLength));
        }
        if (IsSRAMInst(o)) {
            info->RestoreDeviceBackupValue();
            return DataFileRefusal(
                Format("File %s is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n", path), -1);
        }
        if (IsVerifyOnlyInst(o)) {
            info->RestoreDeviceBackupValue();
            return DataFileRefusal(
                Format("File %s is encrypted.\r\nThe Verify Only operation is not supported.\r\n", path), -1);
        }
        if (IsSlaveSPIInst(o)) {
            if (!IsOperationNeedEncryptFile(o))
                return DataFileRefusal(Format("File %s is encrypted.\r\nA Regular JEDEC File required for this "
                                              "operation.\r\nOr select an encryption operation at the end of the "
                                              "list.\r\n",
                                              path),
                                       -1);
        } else if (IsProgramInst(o)) {
            // A zu_ASSP file needs a family with category 7 and an operation of category 7 or 5; a
            // G field of 2 or 3 needs category 6 for both. In each pair the first refusal is about
            // the family, the second about the chosen operation. Any other encrypted file needs an
            // operation that takes encrypted files.
            const int g = Jedec_read_Secure(path.c_str());
            if (GetJEDEC_zuASSP(path.c_str())) {
                if (!FamilyHasCategory(family, {7}))
                    return DataFileRefusal(Format("File %s is encrypted and zu_ASSP option is enabled.\r\nThe "
                                                  "operation is not supported in this version.\r\n",
                                                  path),
                                           -1);
                if (category != 7 && category != 5)
                    return DataFileRefusal(Format("File %s is encrypted and zu_ASSP option is enabled.\r\n%s", path,
                                                  m_dataTexts->productionMode),
                                           -1);
            } else if (g == 2 || g == 3) {
                if (!FamilyHasCategory(family, {6}))
                    return DataFileRefusal(Format("File %s is encrypted and OTP (one time programmable) option is "
                                                  "enabled.\r\nThe operation is not supported in this version.\r\n",
                                                  path),
                                           -1);
                if (category != 6)
                    return DataFileRefusal(
                        Format("File %s is encrypted and OTP (one time programmable) option is enabled.\r\n%s", path,
                               m_dataTexts->productionMode),
                        -1);
            } else if (!IsOperationNeedEncryptFile(o)) {
                return DataFileRefusal(Format(kRegularJedecNeeded, path), -1);
            }
        }
    } else if (IsOperationNeedEncryptFile(o)) {
        return DataFileRefusal(
            Format("File %s\r\nis not encrypted. An Encrypted JEDEC File required for this operation.", path), -1);
    }

    if (qf != 0) {
        const unsigned long fuses = info->GetFuseNumber();
        if (!FuseCountFits(qf, fuses)) {
            char text[2048];
            std::snprintf(text, sizeof text, "FuseMap Number: File %ld Device %ld", static_cast<long>(qf),
                          static_cast<long>(fuses));
            return DataFileRefusal(
                Format(m_dataTexts->jedecFileFrame, path, "JEDEC file is invalid for this device") + text, -1);
        }
        unsigned long checksum = 0;
        char text[32] = "";
        // A file without a readable checksum leaves the text empty instead of failing the check; a
        // value of 0x2B is written as 0x002B.
        if (Jedec_read_Checksum(path.c_str(), checksum) >= 0)
            std::snprintf(text, sizeof text, "0x%04lX", checksum);
        device->SetJedecChecksum(text);
        if (int rc = CheckJedecSecurity(device, info, path); rc < 0)
            return rc;
    }

    if (IsZelmoPlusFamily(info->GetFamily())) {
        const int pattern = ValidDataPattern(path.c_str(), info);
        if (pattern < 0) {
            // A \x escape takes in every hex digit that follows it, so it ends after 92 only
            // because the next letter, s, is not one. A letter from a to f in that place would
            // become part of the number.
            const char* why = pattern == -21   ? "FPGA section contains invalid all 0\x92s pattern."
                              : pattern == -20 ? "CPLD section contains invalid all 0\x92s pattern"
                              : pattern == -19 ? "JEDEC File contains invalid all 0\x92s pattern."
                                               : "JEDEC File is Invalid.";
            return DataFileRefusal(Format("File %s: %s\r\n", path, why), -1);
        }
    }
    uint16_t expected = 0, inFile = 0;
    // Only -14 refuses the file here; the transmission checksum further down merely warns and the
    // check goes on. Both calls share expected and inFile, so each text has to be built before the
    // next call.
    if (ValidDataChecksum(path.c_str(), info, expected, inFile) == -14) {
        char text[2048];
        std::snprintf(text, sizeof text,
                      "File %s FuseArray Checksums does not match.\nExpected: 0x%04X  In File: 0x%04X.\r\n",
                      path.c_str(), expected, inFile);
        return DataFileRefusal(text, -1);
    }
    if (ValidTransmissionChecksum(path.c_str(), expected, inFile) == 0) {
        char text[2048];
        std::snprintf(text, sizeof text,
                      "%s %s: Transmission Checksum does not match. \nExpected: 0x%04X  In File: 0x%04X.\r\n",
                      m_dataTexts->jedecTransmissionLead, path.c_str(), expected, inFile);
        if (m_dataTexts->boxJedecTransmissionNote)
            DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
    }
    device->SetFileTime(tarkon::DataFileTimeText(path).c_str());
    std::string usercode;
    const int jtag = Text(info->GetComm()) == "JTAG" ? 1 : 0;
    if (ReadUESInfo(path.c_str(), info, jtag, usercode) < 0) {
        device->GetDeviceOption()->SetUSERCODE("");
        return DataFileRefusal(Format("File %s: %s\r\n", path, "JEDEC file invalid."), -1);
    }
    if (Text(info->GetName()) == "Halvek 22V10" && usercode.size() > 16)
        usercode.resize(16);
    device->GetDeviceOption()->SetUSERCODE(("0x" + usercode).c_str());
    ApplyCdrPartNumber(device, info, path);
    return 0;
}

// Works on program operations alone and may replace the device's operation. G values 1 and 9
// secure the device; zu_ASSP and OTP must then agree with the operation in both directions, so an
// option in the file without a matching operation is refused, and the reverse as well.
int CMyListView::CheckJedecSecurity(XcfChainDev* device, DeviceInfo* info, const std::string& path)
{
    std::string op = Text(device->GetOperation());
    if (!IsProgramInst(op.c_str()))
        return 0;
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const FamilyList* family = Family(info->GetFamily());
    const int g = Jedec_read_Secure(path.c_str());
    if (g == 1 || g == 9) {
        const std::string box = Format(g == 9 ? "File %s\r\nG field is '9' the device will be secured.\r\n"
                                              : "File %s\r\nG field is '1' the device will be secured.\r\n",
                                       path);
        if (!Has(op, "Security") && !IsSlaveSPIEncryptionInst(op.c_str())) {
            SecureOperationLookup(device, info, g == 9 ? IsProgramSecurePlusInst : IsProgramSecureInst, box, true);
        } else if (Has(op, "Security EPV") || Has(op, "Security Background EPV")) {
            // For g 9 EPV becomes EPVSP, for g 1 EPVS: "Security EPV" turns into "Security EPVS".
            // The new name counts only if the family lists it; an operation that already ends in
            // EPVS is looked up as EPVSS, and without such an entry it stays as it is.
            if (const char* found = ExactOperation(family, ReplaceAll(op, "EPV", g == 9 ? "EPVSP" : "EPVS"))) {
                DisplayMessageBox(m_context, box);
                DisplayMessage(m_context, box);
                device->SetOperation(std::string(bkit::TrimSpace(found)).c_str());
            }
        }
        op = Text(device->GetOperation());
    }
    // Category 5 is in both sets below and so needs a file with zu_ASSP and OTP; 2 and 7 go with
    // zu_ASSP alone, 3 and 6 with OTP alone.
    const int category = IsProgramSecureInst(op.c_str());
    const bool flashMode = access == "FLASH" && IsProgramInst(op.c_str());
    if (GetJEDEC_zuASSP(path.c_str())) {
        if (flashMode || !InSet(category, {2, 5, 7}))
            return DataFileRefusal(Format("File %s\r\nzu_ASSP is enabled.\r\n%s", path, m_dataTexts->productionMode),
                                   -1);
    } else if (InSet(category, {2, 5, 7})) {
        return DataFileRefusal(Format("File %s\r\nThe zu_ASSP is not enabled. The operation is not supported.", path),
                               -1);
    }
    const int s = Jedec_read_Secure(path.c_str());
    if (InSet(s, {2, 3, 4, 5, 6, 7, 11, 13, 15})) {
        if (flashMode || !InSet(category, {3, 5, 6}))
            return DataFileRefusal(Format("File %s\r\nThe OTP (one time programmable) option is enabled.\r\n%s", path,
                                          m_dataTexts->productionMode),
                                   -1);
        // Of the OTP values, 2, 4 and 6 leave the operation as it is; the others also look for the
        // secured form. If the family does not list it, the check still passes with the operation
        // unchanged.
        if (InSet(s, {3, 5, 7, 11, 13, 15})) {
            if (const char* found = ExactOperation(family, ReplaceAll(op, "EPV", "EPVS"))) {
                char text[2048];
                std::snprintf(text, sizeof text, "File %s\r\nG field is %d the device will be secured.\r\n",
                              path.c_str(), s);
                DisplayMessageBox(m_context, text);
                DisplayMessage(m_context, text);
                device->SetOperation(std::string(bkit::TrimSpace(found)).c_str());
            }
        }
    } else if (InSet(category, {3, 5, 6})) {
        return DataFileRefusal(
            Format("File %s\r\nThe OTP (one time programmable) option is not enabled. The operation is not supported.",
                   path),
            -1);
    }
    return 0;
}

// Brings the mask field into data. The device's own mask file goes first; otherwise the database
// folder is searched, subfolders included, for the JDF name of the record's first package.
int CMyListView::AddMask(DeviceInfo* info, SvpData* data, XcfChainDev* chainDevice, const char* failure)
{
    std::string mask = Text(chainDevice->GetMaskFile());
    if (mask.empty()) {
        const Package* first = info->GetDevicePackage()->GetPackage(0);
        const std::string jdf = first ? Text(first->GetJDF()) : "";
        if (Family(info->GetFamily()) && !jdf.empty()) {
            CFileFinder finder;
            finder.ClearFolders();
            finder.ClearFiles();
            finder.Recursive() = true;
            finder.SetFolder(m_context.g_strDatabaseDir);
            if (!finder.FindFiles(jdf, true))
                return DataFileRefusal(Format("File %s\r\n%s\r\n", jdf, "The mask file search failed."), -1);
            for (const CFoundFile& found : finder.GetFiles())
                mask = found.name;
        }
    }
    // The mask is read into an object of its own and just that field is copied, so the fuse data
    // already in data is not overwritten.
    SvpData temporary;
    CBitstreamToISC generator;
    const std::string& log = m_context.g_strLogFileName;
    const int rc = generator.Initialize(*info, &temporary, log.c_str(), "", "", mask.c_str());
    if (rc < 0)
        return DataFileRefusal(Format("File %s\r\n%s\r\n", mask, failure), rc);
    if (!CopyMaskField(*data, temporary))
        return DataFileRefusal(Format("File %s\r\n%s\r\n", mask, failure), -1);
    return 0;
}

int CMyListView::CheckIscFile(XcfChainDev* device, const std::string& path)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db || db->GetISCReleasewfamilyName(device->GetFamily()) == 0)
        return DataFileRefusal(Format(m_dataTexts->iscNoReleaseFrame, path, m_dataTexts->iscNoRelease), -1);
    const FileState state = StateOf(path);
    if (state == FileState::Missing)
        return DataFileRefusal(Format(m_dataTexts->iscFileFrame, path, "ISC data file cannot be found."), -1);
    if (state == FileState::Directory)
        return DataFileRefusal(Format(m_dataTexts->iscFileFrame, path, "File name given is a directory."), -1);
    // The time is set before the content is tested, so it stays on the device even when a later
    // step refuses the file; the JEDEC and SVF checks set it late.
    device->SetFileTime(tarkon::DataFileTimeText(path).c_str());
    DeviceInfo* info = db->GetDeviceWithCodeName(device->GetName());
    if (!info)
        return DataFileRefusal(Format(m_dataTexts->reasonFrame, m_dataTexts->iscDeviceInvalid), -1);
    // A device that already holds a data stream does not have its file read again; only the CDR
    // part number is renewed.
    if (device->GetSvpDataStream()) {
        ApplyCdrPartNumber(device, info, path);
        return 0;
    }
    const std::vector<std::string> entities = EntityNames(*info);
    if (ISCEntityNameCheck(path.c_str(), entities) < 0) {
        device->GetDeviceOption()->SetUSERCODE("");
        return DataFileRefusal(Format(m_dataTexts->iscEntityFrame, path, "ISC data file invalid for this device."), -1);
    }
    const std::string package = Text(device->GetPackage());
    const std::string& start = m_context.g_strStartDir;
    const std::string& work = m_context.g_strWorkingDir;
    const std::string& dbDir = m_context.g_strDatabaseDir;
    std::string usercode;
    if (ISCReadUESInfo(path.c_str(), info, 1, usercode, start.c_str(), work.c_str(), package.c_str(), dbDir.c_str(),
                       m_context.g_strLogFileName.c_str()) < 0) {
        DisplayMessage(m_context,
                       Format("\r\n\tWarning: File %s: %s\r\n", path, "ISC data file is missing USERCODE Field."));
        usercode.clear();
    }
    device->GetDeviceOption()->SetUSERCODE(usercode.c_str());
    SvpData* data = FreshReadBackData();
    const char* op = device->GetOperation();
    const std::string access = Text(device->GetDeviceOption()->GetAccessMode());
    const bool serial = access == "SERIAL" || access == "BURST";
    // The record's row count has to be set before the file is read with it: one row for a burst
    // operation, and for the serial modes when rowsFitAccessMode is set, otherwise the backup
    // value if that flag is set.
    if (IsBurstInst(op) || (m_dataTexts->rowsFitAccessMode && serial)) {
        device->SetAddressLength(1);
        info->SetAddressLength(1);
    } else if (m_dataTexts->rowsFitAccessMode) {
        info->RestoreDeviceBackupValue();
    }
    // Frees the read-back object, so data no longer points to anything after it and the check has
    // to return at once. With logged false the text goes to the box only.
    const auto drop = [&](const std::string& text, bool logged = true) {
        delete m_pReadBackData;
        m_pReadBackData = nullptr;
        if (logged)
            return DataFileRefusal(text, -1);
        CloseWaitWindow();
        DisplayMessageBox(m_context, text);
        return -1;
    };
    std::string dataCrc, transmissionCrc;
    int rows = 0;
    if (ISC2SVFPlus(path.c_str(), info, 1, data, start.c_str(), work.c_str(), package.c_str(), dbDir.c_str(), entities,
                    &dataCrc, &transmissionCrc, &rows) < 0)
        return drop(Format(m_dataTexts->iscReadFrame, path, m_dataTexts->iscInvalid));
    if (transmissionCrc.empty())
        return drop(Format("File %s: %s\r\n", path, "ISC data file is invalid. Missing transmission CRC."));
    std::string header;
    GetCRCData(path.c_str(), header);
    const auto upper = [](std::string t) {
        t = std::string(bkit::TrimSpace(t));
        for (char& c : t)
            c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        return t;
    };
    header = upper(header);
    dataCrc = upper(dataCrc);
    // Both sides are trimmed and in capitals, and the first 8 characters count. An empty header,
    // one of eight zeros, or an empty CRC from the reader skips the comparison.
    if (!header.empty() && header != "00000000" && !dataCrc.empty() && header.substr(0, 8) != dataCrc.substr(0, 8)) {
        char text[4096];
        std::snprintf(text, sizeof text,
                      "ISC data file %s Data CRC does not match. \r\n Data CRC \nExpected: 0x%s  In File: 0x%s.\r\n",
                      path.c_str(), dataCrc.c_str(), header.c_str());
        return drop(text);
    }
    char computed[8];
    std::snprintf(computed, sizeof computed, "%.4X", GetCRCTramission(path.c_str(), transmissionCrc.c_str()));
    // A difference here only warns, and 0000 in the file switches the test off; the computed value
    // has at least four digits, so 0xAB compares as 00AB.
    if (transmissionCrc != "0000" && transmissionCrc != computed) {
        char text[4096];
        std::snprintf(text, sizeof text, "%s %s: Transmission CRC does not match. \nExpected: 0x%s  In File: 0x%s.\r\n",
                      m_dataTexts->iscTransmissionLead, path.c_str(), computed, transmissionCrc.c_str());
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
    }
    // In SERIAL or BURST mode the record says 1 row, so a file of 5 rows is refused; in JTAG mode
    // a single-row file is refused when the record has another count. Other differences pass.
    if (m_dataTexts->rowsFitAccessMode && info->GetAddressLength() != static_cast<uint32_t>(rows)) {
        if (serial && rows > 1)
            return drop(Format("File %s is not valid for the Device's Mode.\r\n", path), false);
        if (access == "JTAG" && rows == 1)
            return drop(Format("File %s is not valid for the Device JTAG Mode.\r\n", path), false);
    }
    device->SetJedecChecksum(dataCrc.c_str());
    device->SetAddressLength(static_cast<uint32_t>(rows));
    device->SetFuseNumber(info->GetFuseNumber());
    if (Text(info->GetFamily()) == "Sendra" &&
        !AddByteField(*data, "CONFIG_TDI", SendraConfigWord(device->GetByteShiftControl())))
        return drop(Format("File %s\r\n%s\r\n", path, "Error Reading Data File."));
    if (!data->GetDataField("FuseArray_MASK") && IsFPGADevice(m_context, info->GetFamily()) && !IsFlashInst(op))
        if (int rc = AddMask(info, data, device, "Error Reading Mask File."); rc < 0)
            return rc;
    // The stream is attached after the reading steps have passed, because a later check takes an
    // attached stream as the sign that the file was read.
    device->SetSvpDataStream(data);
    if (data->GetSecurity() && IsProgramInst(device->GetOperation()))
        SecureOperationLookup(device, info, IsProgramSecureInst,
                              Format("File %s\r\nSecurity field is ON. The device will be secured.\r\n", path), false);
    ApplyCdrPartNumber(device, info, path);
    return 0;
}

} // namespace chainview
