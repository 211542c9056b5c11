// The Device Information dialog's data file check: the rules of SVF,
// STAPL, ISC, bitstream and JEDEC files against the device, the operation
// and the access mode, with the chain view's secured-operation search.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "algorithm/SvfLint.h"
#include "base/BCString.h"
#include "base/Blanks.h"
#include "base/FileDoor.h"
#include "chain/XcfDevOption.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataCheckRules.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::FileState;
using chainview::Has;
using chainview::InSet;

namespace {

// This dialog's wording of the data file rules.
struct DeviceInfoCheckTexts {
    // The frames and some of the texts are printf formats given to Format, which supplies two
    // strings: usually the path, then the reason. A changed text must keep its %s in that order
    // and number.
    const char* fileFrame = "File %s\r\n\t%s\r\n";
    const char* reasonFrame = "File %s: %s\r\n";
    const char* svfMissing = "SVF file cannot be found.";
    const char* staplMissing = "STAPL file cannot be found.";
    const char* iscMissing = "ISC file cannot be found.";
    const char* jedecMissing = "JEDEC file cannot be found.";
    const char* directory = "File name given is a directory.";
    const char* iscNoRelease = "Data File Invalid.";
    const char* iscEntity = "ISC file invalid for this device.";
    const char* iscUsercode = "ISC file is missing USERCODE Field.";
    const char* iscInvalid = "ISC File Invalid.";
    // Appended to messages as plain text and not used as a format.
    const char* productionMode =
        "Set the Device Access Options to Advanced Security Production Programming, then select the designed "
        "operation.\r\n";
    const char* regularJedec = "File %s is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr "
                               "select a different operation in the Advanced Security Encryption File Programming "
                               "Mode.\r\n";
};
// A const object without an initializer is allowed here because each member has its own default.
const DeviceInfoCheckTexts kTexts;

// The second string defaults to empty for formats with a single %s, such as regularJedec.
std::string Format(const char* format, const std::string& a, const std::string& b = "")
{
    return chainview::Format(format, a, b);
}

// The fuse pattern refusals of ZelmoPlus and Juvo2 files.
const char* PatternRefusal(int result)
{
    // \x92 is the typographic apostrophe of Windows-1252. The s after it is no hexadecimal digit,
    // so the escape ends there and the text reads "all 1's".
    switch (result) {
    case -23:
        return "JEDEC File contains invalid all 1\x92s CFG pattern.";
    case -22:
        return "JEDEC File contains invalid all 1\x92s pattern.";
    case -21:
        return "FPGA section contains invalid all 0\x92s pattern.";
    case -20:
        return "CPLD section contains invalid all 0\x92s pattern";
    case -19:
        return "JEDEC File contains invalid all 0\x92s pattern.";
    default:
        return "JEDEC File is Invalid.";
    }
}

std::string UpperTrimmed(const std::string& text)
{
    return deviceinfo::Upper(Trimmed(text));
}

// compare() cuts the range to the text's length, so a text shorter than lead is simply unequal and
// nothing is thrown.
bool StartsWith(const std::string& text, const std::string& lead)
{
    return text.compare(0, lead.size(), lead) == 0;
}

} // namespace

// Has a side effect: the text now in the list replaces m_strOperation. Code that changes the
// operation has to select it in the list as well, or the next call here brings the old one back.
std::string DeviceInfoModel::ReadOperationCombo()
{
    m_strOperation = Trimmed(Text(kDiOperation));
    return m_strOperation;
}

// Moves the list to m_strOperation. If the operation is not listed, the selection stays as it was
// while the member keeps its new value.
void DeviceInfoModel::SelectOperationIfListed()
{
    m_strOperation = Trimmed(m_strOperation);
    const std::vector<std::string>& items = Box(kDiOperation).items;
    for (std::size_t i = 0; i < items.size(); ++i)
        if (items[i] == m_strOperation) {
            SelectItem(kDiOperation, static_cast<int>(i));
            return;
        }
}

// Looks through the family's operations for one that passes test and the keyword filter against
// the current operation, and switches to it. On return hit says whether the family has one, not
// whether the dialog's list shows it.
void DeviceInfoModel::SecuredOperationSearch(DeviceInfo& device, int (*test)(const char*), bool longList, bool& hit)
{
    // A copy, so the filter compares with the operation as it was before the switch.
    const std::string current = m_strOperation;
    const char* found = chainview::FindSecuredOperation(Family(deviceinfo::Str(device.GetFamily())), test,
                                                        [&](const std::string& candidate) {
                                                            return chainview::PassesKeywordFilter(current, candidate,
                                                                                                  longList);
                                                        });
    hit = found != nullptr;
    if (found)
        m_strOperation = found;
    SelectOperationIfListed();
}

// Returns 0 to accept and a negative value to refuse, with the message already shown. The called
// checks also fill in file time, checksum and USERCODE and may change the operation or the data
// file's name.
int DeviceInfoModel::CheckDataFile()
{
    if (m_strDataFile.empty())
        return 0;
    // A copy is passed on because ConvertToJtag can assign m_strDataFile while the checks still
    // hold a reference to the path.
    const std::string path = m_strDataFile;
    // For these two devices the name decides and the extension is not looked at. Other devices go
    // by the kind of file, with JEDEC as the last case.
    if (m_strDeviceName == "JTAG-SVF")
        return CheckSvfOrStapl(path, true);
    if (m_strDeviceName == "JTAG-STAPL")
        return CheckSvfOrStapl(path, false);
    switch (chainview::KindOfDataFile(path)) {
    case chainview::DataFileKind::Isc:
        return CheckIscFile(path);
    case chainview::DataFileKind::BinaryBitstream:
        return CheckBitstreamFile(path, true);
    case chainview::DataFileKind::AsciiBitstream:
        return CheckBitstreamFile(path, false);
    case chainview::DataFileKind::Jedec:
        break;
    }
    return CheckJedecFile(path);
}

int DeviceInfoModel::CheckSvfOrStapl(const std::string& path, bool svf)
{
    const FileState state = chainview::StateOf(path);
    if (state == FileState::Missing) {
        Box(Format(kTexts.fileFrame, path, svf ? kTexts.svfMissing : kTexts.staplMissing));
        return -1;
    }
    if (state == FileState::Directory) {
        Box(Format(kTexts.fileFrame, path, kTexts.directory));
        return -1;
    }
    // A STAPL file is checked for presence alone; an SVF file is also parsed unless the setting
    // turns that off. The checker gets a null log name if none is set, and it reports the line of
    // the error through its last argument.
    if (svf && !m_bDisableSvfSyntaxCheck) {
        int line = 0;
        const std::string& log = m_context.g_strLogFileName;
        if (fnSvfLint(path.c_str(), log.empty() ? nullptr : log.c_str(), &line) == -1) {
            char text[64];
            std::snprintf(text, sizeof text, "%d", line);
            Box("File " + path + "\r\nsyntax error at line " + text + ".\r\n(see log file for more details).\r\n");
            return -1;
        }
    }
    m_strFileTime = tarkon::DataFileTimeText(path);
    return 0;
}

// Goes from cheap to costly: family support, presence, entity name and USERCODE first, then the
// full conversion, whose row count and CRCs are compared last. A missing USERCODE or a wrong
// transmission CRC brings a message without refusing the file.
int DeviceInfoModel::CheckIscFile(const std::string& path)
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    // A release of 0 means the database knows no ISC support for this family, so the file is
    // refused without being opened.
    if (!db || db->GetISCReleasewfamilyName(m_strFamily.c_str()) == 0) {
        Box(Format(kTexts.reasonFrame, path, kTexts.iscNoRelease));
        return -1;
    }
    const FileState state = chainview::StateOf(path);
    if (state != FileState::Present) {
        Box(Format(kTexts.fileFrame, path, state == FileState::Missing ? kTexts.iscMissing : kTexts.directory));
        return -1;
    }
    m_strFileTime = tarkon::DataFileTimeText(path);
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        Box("Device invalid.\r\n");
        return -1;
    }
    const std::vector<std::string> entities = chainview::EntityNames(*device);
    if (ISCEntityNameCheck(path.c_str(), entities) < 0) {
        Box(Format("File %s :\r\n %s\r\n", path, kTexts.iscEntity));
        // The file is for another device, so a USERCODE kept from before is dropped as well.
        m_strUsercode.clear();
        return -1;
    }
    const std::string& start = m_context.g_strStartDir;
    const std::string& work = m_context.g_strWorkingDir;
    const std::string& dbDir = m_context.g_strDatabaseDir;
    std::string usercode;
    if (ISCReadUESInfo(path.c_str(), device, 1, usercode, start.c_str(), work.c_str(), m_strPackage.c_str(),
                       dbDir.c_str(), m_context.g_strLogFileName.c_str()) < 0) {
        Box(Format("Warning: File %s :\r\n %s\r\n", path, kTexts.iscUsercode));
        m_strUsercode.clear();
    } else if (m_strUsercode.empty()) {
        // A USERCODE already set in the dialog wins over the one in the file.
        m_strUsercode = usercode;
    }
    auto data = std::make_unique<SvpData>();
    int rows = 0;
    // In these modes the data is handled as a single row, so the entry's address length is set to
    // 1 before the conversion reads the device. In the others the database values are put back, as
    // an earlier check may have left a 1 there.
    const bool oneRow = m_strAccessMode == "SERIAL" || m_strAccessMode == "BURST" || IsBurstInst(m_strOperation.c_str());
    if (oneRow) {
        device->SetAddressLength(1);
        rows = 1;
    } else {
        device->RestoreDeviceBackupValue();
    }
    std::string dataCrc, transmissionCrc;
    // Converts the whole file to learn about it: data receives the fuse data and security flag,
    // the two strings the CRCs, and rows the number of rows found.
    const int rc = ISC2SVFPlus(path.c_str(), device, 1, data.get(), start.c_str(), work.c_str(), m_strPackage.c_str(),
                               dbDir.c_str(), entities, &dataCrc, &transmissionCrc, &rows);
    if (data->GetSecurity()) {
        ReadOperationCombo();
        // The security flag matters when programming. The operation is switched to the family's
        // secured one, and the user is told if there is one.
        if (IsProgramInst(m_strOperation.c_str())) {
            bool hit = false;
            SecuredOperationSearch(*device, IsProgramSecureInst, false, hit);
            if (hit)
                Box("File " + path + "\r\nSecurity field is ON. The device will be secured.\r\n");
        }
    }
    data.reset();
    if (rc < 0) {
        Box(Format(kTexts.reasonFrame, path, kTexts.iscInvalid));
        return -1;
    }
    // A differing count is refused in two cases: several rows in a serial or burst mode, or a
    // single row in JTAG mode. For a JTAG device of 2000 rows, a file of 1900 passes this test and
    // a file of 1 does not.
    if (device->GetAddressLength() != static_cast<std::uint32_t>(rows)) {
        if ((m_strAccessMode == "SERIAL" || m_strAccessMode == "BURST") && rows > 1) {
            Box("File " + path + " is not valid for the Device's Mode.\r\n");
            return -1;
        }
        if (m_strAccessMode == "JTAG" && rows == 1) {
            Box("File " + path + " is not valid for the Device JTAG Mode.\r\n");
            return -1;
        }
    }
    std::string inFile;
    GetCRCData(path.c_str(), inFile);
    inFile = UpperTrimmed(inFile);
    dataCrc = UpperTrimmed(dataCrc);
    // The first eight digits are compared, both sides in upper case. An absent CRC on either side,
    // or one of zeros in the file, skips the comparison.
    if (!inFile.empty() && inFile != "00000000" && !dataCrc.empty() && inFile.substr(0, 8) != dataCrc.substr(0, 8)) {
        Box("ISC File " + path + " Data CRC does not match. \r\n Data CRC \nExpected: 0x" + dataCrc +
            "  In File: 0x" + inFile + ".\r\n");
        return -1;
    }
    char computed[8];
    std::snprintf(computed, sizeof computed, "%.4X", GetCRCTramission(path.c_str(), transmissionCrc.c_str()));
    // A stored "0000" is taken as no CRC. A mismatch is a note to the user and the file is still
    // accepted.
    if (transmissionCrc != "0000" && transmissionCrc != computed)
        Box("Note: File " + path + ": Transmission CRC does not match. \nExpected: 0x" + std::string(computed) +
            "  In File: 0x" + transmissionCrc + ".\r\n");
    m_strChecksum = dataCrc;
    return 0;
}

// Compares the device named in the file with the selected one, from the closest match to the
// loosest: leading part, alias, database part name, then the name without its last dash group. A
// mismatch or an unreadable name is put to the user, and No returns -1.
int DeviceInfoModel::CheckBitstreamName(const std::string& path, DeviceInfo& device, bool binary)
{
    BCString read;
    GetDeviceNameFromFile(read, path.c_str());
    const std::string asRead = deviceinfo::Str(read.c_str());
    const std::string upper = deviceinfo::Upper(asRead);
    if (upper.empty()) {
        const std::string question =
            binary ? "WARNING: Cannot read the device name from the data file.\r\n\r\nData file: " + path +
                         "\r\n\r\nThe data file may not be valid for the device selected: " + m_strDeviceName +
                         "\r\n\r\nThis may be an old bitstream that does not contain the new header comment "
                         "string.\r\nIf so, to avoid this warning, please recompile the bitstream using qorLEVER "
                         "V4.1 or greater.\r\n\r\nWould you like to continue?\r\n"
                   : "WARNING: Cannot read the device name from the data file.\r\nThe data file may not be valid "
                     "for the device selected: " +
                         m_strDeviceName + "\r\nData file: " + path +
                         "\r\nThis may be an old bitstream that does not contain the new header.\r\nIf so, to "
                         "avoid this warning, please recompile the bitstream using qorLEVER V4.1 or "
                         "greater.\r\n\r\nWould you like to continue?\r\n";
        return Ask(question) ? 0 : -1;
    }
    // The file may carry a longer name, with speed or package letters: with XYZ-10 selected,
    // XYZ-10C-5 passes.
    if (StartsWith(upper, m_strDeviceName))
        return 0;
    if (device.GetAliasName() && upper == device.GetAliasName())
        return 0;
    const auto mismatch = [&](const std::string& target) {
        return Ask("File " + path + ":\r\nDevice selected: " + m_strDeviceName + "\r\nBitstream targetting: " + target +
                   "\r\nThese do not match. Would you like to continue?\r\n")
                   ? 0
                   : -1;
    };
    // If the database knows the full part name, its code name settles the matter and the cut name
    // below is not tried.
    if (const DeviceInfo* byPon = m_context.g_pDeviceList->GetDeviceWithPON(upper.c_str(), false)) {
        if (deviceinfo::Str(byPon->GetCodeName()) != m_strDeviceName)
            return mismatch(deviceinfo::Str(byPon->GetCodeName()));
        return 0;
    }
    // Cuts at the last dash, so "XYZ-10C-5" becomes "XYZ-10C". A name with no dash has nothing to
    // cut and is let through.
    const std::size_t dash = asRead.rfind('-');
    if (dash == std::string::npos)
        return 0;
    const std::string cut = Trimmed(asRead.substr(0, dash));
    if (device.GetAliasName() && cut == device.GetAliasName())
        return 0;
    return mismatch(cut);
}

// Offers to rewrite an encrypted file for JTAG, over itself or under a new name. Returns 0 when
// the converted file is in place, and -1 when the user declines or a step fails.
int DeviceInfoModel::ConvertToJtag(std::string& path, DeviceInfo& device, bool binary)
{
    if (!Ask("The Encrypted File " + path +
             ":\r\nSPI/SPIm config mode selected in the file does not matched with JTAG.\r\nWould you like to "
             "convert to JTAG config mode?\r\n"))
        return -1;
    // Yes overwrites the original, No asks for another name, Cancel gives up before anything is
    // written.
    const int answer = AskYesNoCancel("Overwrite existing file?");
    if (answer == tarkon::kAnswerCancel)
        return -1;
    // The converted file is written in the process's private folder first and
    // replaces its target whole, so that a failure leaves the user's file.
    const std::string staged = chainview::StagingName();
    // Does the conversion into the staging file and reports failure itself. An empty staging name
    // is tested first, so the converter is not called with it; a partly written result is removed.
    const auto convert = [&] {
        if (staged.empty() ||
            ConvertEncryptedFiletoJTAGMode(path.c_str(), &device, staged.c_str(), deviceinfo::kCreator) < 0) {
            bkit::RemoveFile(staged, bkit::WritePermit());
            Box(Format(kTexts.reasonFrame, path, "Failed to convert to JTAG Burst Mode."));
            return false;
        }
        return true;
    };
    if (answer == tarkon::kAnswerYes) {
        if (!convert())
            return -1;
        // The original is replaced after the conversion has fully succeeded. If the replacement
        // fails, the staging file is removed so that it does not stay behind.
        if (!chainview::ReplaceFromStaged(staged, path)) {
            bkit::RemoveFile(staged, bkit::WritePermit());
            Box(Format(kTexts.reasonFrame, path, "Invalid Bitstream."));
            return -1;
        }
        return 0;
    }
    FileRequest r;
    r.title = "Save as Data File";
    r.filter = binary ? "Bistream File (*.bit)|*.bit||" : "Bistream File (*.rbt)|*.rbt||";
    r.defaultExtension = "Bistream File";
    r.save = true;
    r.overwritePrompt = true;
    const std::optional<std::string> chosen = m_requests.ChooseFile(r);
    if (!chosen) {
        bkit::RemoveFile(staged, bkit::WritePermit());
        return -1;
    }
    // Tested before converting, so an unwritable target is reported without the work being done.
    if (!IsFileWriteable(chosen->c_str())) {
        bkit::RemoveFile(staged, bkit::WritePermit());
        Box("File" + *chosen + ": Cannot Open to write.\r\n");
        return -1;
    }
    if (!convert())
        return -1;
    if (!chainview::ReplaceFromStaged(staged, *chosen)) {
        bkit::RemoveFile(staged, bkit::WritePermit());
        Box(Format(kTexts.reasonFrame, *chosen, "Invalid Bitstream."));
        return -1;
    }
    // Both names must follow the new file: path is the caller's variable, used by the rest of its
    // checks, and m_strDataFile is what the dialog stores.
    path = *chosen;
    m_strDataFile = *chosen;
    return 0;
}

// The result is negative for an unreadable file, 0 for a plain one and positive for an encrypted
// one, where 2 also means its configuration mode does not suit JTAG. Conversion comes last, so it
// is not offered for a device or operation that cannot take the file.
int DeviceInfoModel::CheckBitstreamEncryption(std::string& path, DeviceInfo& device, bool binary)
{
    const int encrypted = IsBitstreamEncrypted(path.c_str(), &device);
    if (encrypted < 0) {
        Box(Format(kTexts.reasonFrame, path, "Invalid Bitstream."));
        return -1;
    }
    // One of these three programming modes in the family's list is enough. A family missing from
    // the database counts as without support, so an encrypted file is refused.
    bool support = false;
    if (const FamilyList* family = Family(deviceinfo::Str(device.GetFamily())))
        for (const std::string& c : family->GetListProgrammingModeControl())
            support = support || c == "SECURITY" || c == "SECKEYS" || c == "SECPRODUCT";
    if (encrypted > 0 && !support) {
        BoxAndLog("File " + path + " is encrypted.\r\nThe operation is not supported on this device.\r\n");
        return -1;
    }
    if (encrypted == 0 && IsOperationNeedEncryptFile(m_strOperation.c_str())) {
        BoxAndLog("File " + path + " is not encrypted.\r\nAn Encrypted File required for this operation.\r\n");
        return -1;
    }
    if (encrypted == 2)
        return ConvertToJtag(path, device, binary);
    return 0;
}

// Checks presence and device name, then encryption for burst operations, and then size. Works on a
// copy of the path because a conversion may redirect the later steps to a new file.
int DeviceInfoModel::CheckBitstreamFile(const std::string& original, bool binary)
{
    std::string path = original;
    const FileState state = chainview::StateOf(path);
    if (state != FileState::Present) {
        Box(std::string(state == FileState::Missing ? "Data file cannot be found." : kTexts.directory) + "\r\n");
        return -1;
    }
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        Box("Invalid Device.\r\n");
        return -1;
    }
    // A file can be present and still not open, for example through its access rights.
    if (!IsFileReadable(m_strDataFile.c_str())) {
        Box("File" + m_strDataFile + ": Not Found or Invalid.\r\n");
        return -1;
    }
    if (CheckBitstreamName(path, *device, binary) < 0)
        return -1;
    const bool burst = m_strAccessMode == "BURST" || IsBurstInst(m_strOperation.c_str());
    if (burst && CheckBitstreamEncryption(path, *device, binary) < 0)
        return -1;
    m_strChecksum.clear();
    std::string usercode;
    // A file without a USERCODE passes silently here, while CheckIscFile warns. The value is taken
    // over if the dialog has none yet.
    if (ISCReadUESInfo(path.c_str(), device, 1, usercode, m_context.g_strStartDir.c_str(),
                       m_context.g_strWorkingDir.c_str(), m_strPackage.c_str(), m_context.g_strDatabaseDir.c_str(),
                       m_context.g_strLogFileName.c_str()) >= 0 &&
        m_strUsercode.empty())
        m_strUsercode = usercode;
    // Receives the size in bits, from the file's length for a binary file and from RBTCheck for an
    // ASCII one; the row arithmetic below relies on it.
    unsigned long bits = 0;
    if (binary) {
        std::error_code ec;
        const std::uintmax_t bytes = std::filesystem::file_size(path, ec);
        if (ec) {
            Box("File " + path + " is invalid for this device.\r\n");
            return -1;
        }
        bits = static_cast<unsigned long>(bytes * 8);
        const unsigned long fuses = device->GetFuseNumber();
        // The length counts the whole file, so the limit is generous and a question, not a
        // refusal. With 350000 fuses the limit is 700000 bits: a file of 100000 bytes has 800000
        // bits and brings up the question.
        if (bits > 2ul * fuses) {
            char numbers[96];
            std::snprintf(numbers, sizeof numbers, "%12ld", static_cast<long>(fuses));
            char size[32];
            std::snprintf(size, sizeof size, "%12ld", static_cast<long>(bits));
            if (!Ask("WARNING: Fuse size exceeds expected device fuse estimates.\r\nThe data file may not be valid "
                     "for the device selected.\r\nDevice: " +
                     m_strDeviceName + "\r\nDevice Fuse Estimate: " + numbers + "\r\nData file: " + path +
                     "\r\nData Fuse Number: " + size + "\r\n\r\nWould you like to continue?\r\n"))
                return -1;
        }
    } else if (RBTCheck(path.c_str(), device, bits) < 0) {
        Box("File " + path + " is invalid for this device.\r\n");
        return -1;
    }
    m_strFileTime = tarkon::DataFileTimeText(path);
    // Burst and serial modes send the file as one row, so the entry takes an address length of 1
    // and the file's own bit count. These values stay in the database entry until the next
    // RestoreDeviceBackupValue.
    if (burst || m_strAccessMode == "SERIAL") {
        device->SetAddressLength(1);
        device->SetFuseNumber(static_cast<std::uint32_t>(bits));
    } else {
        device->RestoreDeviceBackupValue();
    }
    // The data length is a divisor below, so 0 skips the row test; an address length of 1 leaves
    // nothing to compare.
    if (device->GetAddressLength() != 1 && device->GetDataLength() > 0) {
        // Rounds up: 1000 bits at a data length of 300 give 1299 / 300 = 4 rows. The file is
        // refused when it all fits in one row although the device has more and is accessed by
        // JTAG.
        const unsigned long rows = (bits + device->GetDataLength() - 1) / device->GetDataLength();
        if (rows != device->GetAddressLength() && m_strAccessMode == "JTAG" && rows == 1) {
            Box("File " + path + " is not valid for the Device JTAG Mode.\r\n");
            return -1;
        }
    }
    return 0;
}

// --- JEDEC files ----------------------------------------------------------

void DeviceInfoModel::SetEncryptedSizes(const std::string& path, DeviceInfo& device)
{
    // The count is unsigned, so the error codes -1 and -4 arrive as huge values and are compared
    // in that form. They and 0 leave the device's sizes as they are.
    const unsigned long n = ues_edit_read_num(path.c_str());
    if (n == 0 || n == static_cast<unsigned long>(-1) || n == static_cast<unsigned long>(-4))
        return;
    device.SetFuseNumber(static_cast<std::uint32_t>(n));
    // What remains after the SED bits is spread over the rows: 10100 fuses with an SED length of
    // 100 and 100 rows give a data length of 100. An address length of 0 would be a division by
    // zero and is skipped.
    if (device.GetAddressLength() > 0)
        device.SetDataLength(static_cast<std::uint32_t>((n - device.GetSEDLength()) / device.GetAddressLength()));
}

// Decides whether operation, device and family can take an encrypted file, then sets the entry's
// sizes to the file's. CheckJedecFile relies on that for its fuse count test and puts the database
// values back afterwards.
int DeviceInfoModel::CheckEncryptedJedec(const std::string& path, DeviceInfo* device)
{
    const char* op = m_strOperation.c_str();
    if (!IsOperationNeedEncryptFile(op) && !IsSlaveSPIInst(op)) {
        LogAndBox(Format(kTexts.regularJedec, path));
        return -1;
    }
    // An empty target means the file names a fitting device. Otherwise the user is asked, and No
    // refuses the file.
    if (const std::string target =
            chainview::MismatchedJedecTarget(*m_context.g_pDeviceList, path, m_strDeviceName, device);
        !target.empty() &&
        !Ask("File " + m_strDataFile + ":\r\nDevice selected: " + m_strDeviceName + "\r\nJEDEC File targetting: " +
             target + "\r\nThese do not match. Would you like to continue?\r\n")) {
        m_requests.WaitCursor(false);
        return -1;
    }
    // Without a database entry there is no family to test against and there are no sizes to set.
    if (!device)
        return 0;
    // ReadOperationCombo assigns m_strOperation, whose buffer op pointed into. The local copy
    // keeps the text alive, and op is pointed at it before being used again.
    const std::string operation = ReadOperationCombo();
    op = operation.c_str();
    if (IsSRAMInst(op)) {
        LogAndBox("File " + path + " is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n");
        return -1;
    }
    if (IsVerifyOnlyInst(op)) {
        LogAndBox("File " + path + " is encrypted.\r\nThe Verify Only operation is not supported.\r\n");
        return -1;
    }
    const FamilyList* family = Family(deviceinfo::Str(device->GetFamily()));
    // Slave SPI operations are settled in this branch; the zu_ASSP and OTP rules below are for the
    // others.
    if (IsSlaveSPIInst(op)) {
        if (!IsOperationNeedEncryptFile(op)) {
            LogAndBox("File " + path +
                      " is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select an "
                      "encryption operation at the end of the list.\r\n");
            return -1;
        }
        if (IsOperationNeedFlashProtect(op) && !HasUsableProtectKey()) {
            // The button is labelled and shown before the editor opens, so the key can still be
            // entered later if the editor is left without one.
            m_controls[kDiOptions].text = "Protection Key...";
            m_controls[kDiOptions].shown = true;
            EditProtectionKey();
        }
        SetEncryptedSizes(path, *device);
        return 0;
    }
    if (!IsProgramInst(op))
        return 0;
    const int category = IsProgramSecureInst(op);
    const int g = Jedec_read_Secure(path.c_str());
    // Two refusals in turn: if the family has no operation of category 7, the device cannot do it;
    // if it has, the user is told where to find the operation. The OTP branch does the same with
    // category 6.
    if (GetJEDEC_zuASSP(path.c_str())) {
        if (!chainview::FamilyHasCategory(family, {7})) {
            LogAndBox("File " + path +
                      " is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in this "
                      "version.\r\n");
            return -1;
        }
        if (category != 7 && category != 5) {
            LogAndBox("File " + path + " is encrypted and zu_ASSP option is enabled.\r\n" + kTexts.productionMode);
            return -1;
        }
    } else if (g == 2 || g == 3) {
        if (!chainview::FamilyHasCategory(family, {6})) {
            LogAndBox("File " + path +
                      " is encrypted and OTP (one time programmable) option is enabled.\r\nThe operation is not "
                      "supported in this version.\r\n");
            return -1;
        }
        if (category != 6) {
            LogAndBox("File " + path + " is encrypted and OTP (one time programmable) option is enabled.\r\n" +
                      kTexts.productionMode);
            return -1;
        }
    } else if (!IsOperationNeedEncryptFile(op)) {
        LogAndBox(Format(kTexts.regularJedec, path));
        return -1;
    }
    // Set last, after the refusals, so that the sizes change for an accepted file.
    SetEncryptedSizes(path, *device);
    return 0;
}

// Matches the file's security fields with the operation in both directions: an option in the file
// needs an operation that handles it, and an operation that needs an option refuses a file without
// it. A file that asks for plain securing switches the operation and tells the user.
int DeviceInfoModel::CheckJedecSecurityOptions(const std::string& path, DeviceInfo& device)
{
    const FamilyList* family = Family(deviceinfo::Str(device.GetFamily()));
    // Returns -1 so that a caller can show, log and refuse in one return statement.
    const auto refuse = [this](const std::string& text) {
        Box(text);
        Log(text);
        return -1;
    };
    if (GetJEDEC_zuASSP(path.c_str())) {
        const std::string op = ReadOperationCombo();
        const int category = IsProgramSecureInst(op.c_str());
        // A program operation in FLASH access mode is refused even if its category would fit.
        if ((IsProgramInst(op.c_str()) && m_strAccessMode == "FLASH") || !InSet(category, {2, 5, 7}))
            return refuse("File " + path + "\r\nzu_ASSP is enabled.\r\n" + kTexts.productionMode);
    } else if (InSet(IsProgramSecureInst(m_strOperation.c_str()), {2, 5, 7})) {
        return refuse("File " + path + "\r\nThe zu_ASSP is not enabled. The operation is not supported.");
    }
    const int g = Jedec_read_Secure(path.c_str());
    if (InSet(g, {2, 3, 4, 5, 6, 7, 11, 13, 15})) {
        const std::string op = ReadOperationCombo();
        const int category = IsProgramSecureInst(op.c_str());
        if ((IsProgramInst(op.c_str()) && m_strAccessMode == "FLASH") || !InSet(category, {3, 5, 6}))
            return refuse("File " + path + "\r\nThe OTP (one time programmable) option is enabled.\r\n" +
                          kTexts.productionMode);
        // These values ask for securing on top of OTP, so the operation moves to its EPVS form if
        // the family has one. With 2, 4 or 6 it is left as chosen.
        if (InSet(g, {3, 5, 7, 11, 13, 15})) {
            const std::string secured = chainview::SecuredEpvOperation(family, m_strOperation, "EPVS");
            if (!secured.empty()) {
                Box("File " + path + "\r\nG field is " + std::to_string(g) + " the device will be secured.\r\n");
                m_strOperation = secured;
                SelectOperationIfListed();
            }
        }
    } else if (InSet(IsProgramSecureInst(m_strOperation.c_str()), {3, 5, 6})) {
        return refuse("File " + path +
                      "\r\nThe OTP (one time programmable) option is not enabled. The operation is not supported.");
    }
    const int again = Jedec_read_Secure(path.c_str());
    // Neither value is in the OTP set above, so at most one of the two blocks switches the
    // operation. 1 leads to the secure form and 9 to the secure plus form.
    if (again == 1 || again == 9) {
        const std::string op = ReadOperationCombo();
        const std::string said = "File " + path + "\r\nG field is '" + std::to_string(again) +
                                 "' the device will be secured.\r\n";
        // An ordinary program operation is replaced through the family search, with a message if a
        // secured one was found. An operation already named a Security EPV one goes to its EPVS or
        // EPVSP form in the other branch.
        if (IsProgramInst(op.c_str()) && !Has(op, "Security") && !IsSlaveSPIEncryptionInst(op.c_str())) {
            bool hit = false;
            SecuredOperationSearch(device, again == 9 ? IsProgramSecurePlusInst : IsProgramSecureInst, true, hit);
            if (hit)
                Box(said);
        } else if (Has(op, "Security EPV") || Has(op, "Security Background EPV")) {
            const std::string secured = chainview::SecuredEpvOperation(family, op, again == 9 ? "EPVSP" : "EPVS");
            if (!secured.empty()) {
                Box(said);
                m_strOperation = secured;
                SelectOperationIfListed();
            }
        }
    }
    return 0;
}

// Encryption is settled first because it can change the entry's sizes; then come fuse count,
// security options, data pattern, checksums and USERCODE. File time is stored once the refusing
// tests before it have passed.
int DeviceInfoModel::CheckJedecFile(const std::string& path)
{
    const FileState state = chainview::StateOf(path);
    if (state != FileState::Present) {
        Box(Format(kTexts.fileFrame, path, state == FileState::Missing ? kTexts.jedecMissing : kTexts.directory));
        return -1;
    }
    // Burst operations take bitstreams, so the file is turned away before it is read.
    if (IsBurstInst(m_strOperation.c_str())) {
        Box("File " + m_strDataFile +
            "\r\nJedec File is not supported in this operation.\r\nPlease convert to the bitstream file first.");
        return -1;
    }
    DeviceInfo* device = Device(m_strDeviceName);
    if (GetJEDEC_Encrypted(path.c_str())) {
        if (CheckEncryptedJedec(path, device) < 0) {
            if (device)
                device->RestoreDeviceBackupValue();
            return -1;
        }
    } else if (IsOperationNeedEncryptFile(m_strOperation.c_str())) {
        Box("File " + m_strDataFile + "\r\nis not encrypted. An Encrypted JEDEC File required for this operation.");
        return -1;
    }
    // CheckEncryptedJedec may have written the file's sizes into the shared database entry. Each
    // return from here on calls this first; a new one must do so too, or the next user of the
    // entry sees the wrong sizes.
    const auto restore = [device] {
        if (device)
            device->RestoreDeviceBackupValue();
    };
    const unsigned long n = ues_edit_read_num(path.c_str());
    // If no fuse count could be read, the size, checksum and security tests are passed over and
    // the checks after this block still run.
    if (n != 0 && n != static_cast<unsigned long>(-1) && n != static_cast<unsigned long>(-4)) {
        if (device && !chainview::FuseCountFits(n, device->GetFuseNumber())) {
            char numbers[96];
            std::snprintf(numbers, sizeof numbers, "FuseMap Number: File %ld Device %ld", static_cast<long>(n),
                          static_cast<long>(device->GetFuseNumber()));
            Box(Format(kTexts.fileFrame, m_strDataFile, "JEDEC file is invalid for this device") + numbers);
            restore();
            return -1;
        }
        unsigned long checksum = 0;
        char text[16] = "";
        if (Jedec_read_Checksum(path.c_str(), checksum) >= 0)
            std::snprintf(text, sizeof text, "0x%04lX", checksum);
        // Stays empty if the checksum cannot be read, which clears a value left from another file.
        m_strChecksum = text;
        // The security rules apply to program operations and to secure category 1.
        if (device && (IsProgramInst(m_strOperation.c_str()) || IsProgramSecureInst(m_strOperation.c_str()) == 1) &&
            CheckJedecSecurityOptions(path, *device) < 0) {
            restore();
            return -1;
        }
    }
    if (device && (IsZelmoPlusFamily(device->GetFamily()) || IsJuvo2Family(device->GetFamily()))) {
        const int pattern = ValidDataPattern(path.c_str(), device);
        if (pattern < 0) {
            Box(Format(kTexts.reasonFrame, path, PatternRefusal(pattern)));
            restore();
            return -1;
        }
    }
    std::uint16_t expected = 0, inFile = 0;
    // Of the results, -14 alone means the fuse checksum differs and refuses the file; expected and
    // inFile then hold the two values for the message.
    if (device && ValidDataChecksum(path.c_str(), device, expected, inFile) == -14) {
        char text[160];
        std::snprintf(text, sizeof text, " FuseArray Checksums does not match.\nExpected: 0x%04X  In File: 0x%04X.\r\n",
                      expected, inFile);
        Box("File " + path + text);
        restore();
        return -1;
    }
    // A result of 0 is a mismatch. Unlike the fuse checksum, it brings a note and the file is
    // still accepted.
    if (ValidTransmissionChecksum(path.c_str(), expected, inFile) == 0) {
        char text[160];
        std::snprintf(text, sizeof text,
                      ": Transmission Checksum does not match. \nExpected: 0x%04X  In File: 0x%04X.\r\n", expected,
                      inFile);
        Box("Note: file " + path + text);
    }
    m_strFileTime = tarkon::DataFileTimeText(path);
    // The file is read for its USERCODE when the dialog has none, so a value the user set is kept.
    // A read failure refuses the file, with its own message for result -18.
    if (m_strUsercode.empty()) {
        std::string usercode;
        const int rc = ReadDataFileUES(path, usercode);
        if (rc < 0) {
            Box(Format(kTexts.reasonFrame, path,
                       rc == -18 ? "JEDEC File Contains Invalid E Field (TAG Memory) Size." : "JEDEC File Invalid."));
            m_strUsercode.clear();
            restore();
            return -1;
        }
        m_strUsercode = usercode;
    }
    restore();
    return 0;
}

} // namespace dialogs
