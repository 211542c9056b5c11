#include <cstdint>
#include <initializer_list>
#include <string>

#include "base/BCString.h"
#include "base/Blanks.h"
#include "base/TextFormat.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevBypass.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/ConfigurationCheck.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/import/LegacyImport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace engine {

namespace {


std::string Text(const char* text)
{
    return text ? text : "";
}

using chainview::FileState;
using chainview::StateOf;

bool InSet(int value, std::initializer_list<int> set)
{
    for (int v : set)
        if (v == value)
            return true;
    return false;
}

bool FamilyHasCategory(const FamilyList* family, int category)
{
    for (int i = 0; family && i < family->GetOperationCount(); ++i)
        if (IsProgramSecureInst(family->GetOperation(i)) == category)
            return true;
    return false;
}

std::string FileMessage(const char* format, const std::string& path)
{
    std::string text = format;
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, path);
    return text;
}

} // namespace

void ConfigurationCheck::MarkModified()
{
    m_view.GetDocument().SetModifiedFlag(true);
    m_view.UpdateModifiedState();
}

int ConfigurationCheck::CheckedDataFile(Subject& s)
{
    s.dataFileChecked = true;
    if (m_view.CheckDataFile(s.device, TextsOf(m_engine).data) >= 0)
        return 1;
    s.device->SetFileTime("");
    s.device->SetJedecChecksum("");
    return Fail(s, "", Output::None, Closing::Unsuccessful);
}

int ConfigurationCheck::ModificationRule(Subject& s, const std::string& path, FileKind kind)
{
    const bool everyRun = kind == FileKind::Checked && TextsOf(m_engine).dataFileCheckEveryRun;
    if (StateOf(path) != FileState::Present)
        return everyRun ? CheckedDataFile(s) : 1;
    XcfChainDev* device = s.device;
    const std::string now(bkit::TrimSpace(tarkon::DataFileTimeText(path)));
    if (now == Text(device->GetFileTime()) || chainview::TakeFirstFileTime(*device, now))
        return everyRun ? CheckedDataFile(s) : 1;
    const char* note = kind == FileKind::OtherAscii ? "   has been modified. Using the modified file.\r\n"
                                                    : "      has been modified. Using the modified file.\r\n";
    WriteLogMessage(m_context, "\r\nNOTE: File " + path + "\r\n" + note + "\r\n");
    if (everyRun && !CheckedDataFile(s))
        return 0;
    if (!everyRun && kind == FileKind::Checked) {
        s.dataFileChecked = true;
        if (m_view.CheckDataFile(device, TextsOf(m_engine).data) < 0)
            return Fail(s, "", Output::None, Closing::Unsuccessful);
    }
    device->SetFileTime(now.c_str());
    device->SetSvpDataStream(nullptr);
    if (kind != FileKind::Bsdl)
        MarkModified();
    return 1;
}

void ConfigurationCheck::UpdateBypassInstruction(Subject& s, int length)
{
    XcfChainDev* device = s.device;
    XcfDevBypass* bypass = device->GetByPass();
    if (length == bypass->GetInstrLen())
        return;
    bypass->SetInstrLen(length);
    std::string instruction(static_cast<std::size_t>(length), '1');
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (const char* family = db ? db->GetBypassInstwfamilyName(device->GetFamily()) : nullptr)
        if (!IsBypassInst(device->GetOperation()))
            instruction = family;
    bypass->SetInstr(instruction.data());
    MarkModified();
}

int ConfigurationCheck::BsdlFileRule(Subject& s)
{
    const std::string bsdl = Text(s.device->GetBSDLFile());
    if (bsdl.empty())
        return Fail(s, DeviceText(s.device, TextsOf(m_engine).bsdlMissing), Output::BoxAndLog, Closing::None);
    return ModificationRule(s, bsdl, FileKind::Bsdl);
}

int ConfigurationCheck::SvfOrStaplFileRule(Subject& s, bool svf)
{
    XcfChainDev* device = s.device;
    const std::string path = Text(device->GetFile());
    if (!ModificationRule(s, path, FileKind::Checked))
        return 0;
    int length = svf ? GetSvfIRLength(path) : GetStaplIRLength(path);
    if (length < 1) {
        if (const char* unread = TextsOf(m_engine).svfLengthUnread; svf && unread && length != kIRLengthTooLong)
            return Fail(s, DeviceText(device, chainview::Format(unread, path)), Output::Log, Closing::Diagnostic);
        if (svf || length == kIRLengthTooLong)
            return Fail(s, DeviceText(device, FileIRLengthProblem(path, length)), Output::BoxAndLog,
                        Closing::Unsuccessful);
        length = device->GetByPass()->GetInstrLen();
        // A program whose IRSCAN length is a variable names no length: the
        // chain must.
        if (length < 1)
            return Fail(s,
                        DeviceText(device, "File " + path +
                                               ": The Instruction Length is not a number in the file.\r\nThe "
                                               "device needs its instruction length: set the Instruction Register "
                                               "Length of its bypass.\r\n"),
                        Output::BoxAndLog, Closing::Unsuccessful);
    }
    UpdateBypassInstruction(s, length);
    return 1;
}

int ConfigurationCheck::IscFileRule(Subject& s, const std::string& path)
{
    XcfChainDev* device = s.device;
    if (CableIs("NARV Serial"))
        return Fail(s,
                    DeviceText(device, "ISC data file " + path +
                                           "\r\nis not supported with NARV Serial Download in this version.\r\n"),
                    Output::BoxAndLog, Closing::Unsuccessful);
    const DeviceList* db = m_context.g_pDeviceList.get();
    if (!db || !db->GetISCReleasewfamilyName(device->GetFamily()) || StateOf(path) != FileState::Present)
        return Fail(s, "\r\nISC data file " + path + " cannot be found.\r\n", Output::BoxAndLog,
                    Closing::Unsuccessful);
    if (!ModificationRule(s, path, FileKind::Other))
        return 0;
    if (m_view.CheckDataFile(device, TextsOf(m_engine).data) < 0)
        return Fail(s, "", Output::None, Closing::Unsuccessful);
    return 1;
}

int ConfigurationCheck::BitstreamFileRule(Subject& s, const std::string& path, bool binary)
{
    XcfChainDev* device = s.device;
    const std::string unusable = DeviceText(device, "File " + path + " is invalid.\r\n");
    if (StateOf(path) != FileState::Present)
        return Fail(s, unusable, Output::BoxAndLog, Closing::Unsuccessful);
    if (!ModificationRule(s, path, binary ? FileKind::Other : FileKind::OtherAscii))
        return 0;
    if (m_view.CheckDataFile(device, TextsOf(m_engine).data) >= 0)
        return 1;
    return Fail(s, binary ? unusable : DeviceText(device, "is invalid.\r\n"), Output::BoxAndLog,
                Closing::Unsuccessful);
}

int ConfigurationCheck::EncryptedJedecRule(Subject& s, const std::string& path)
{
    XcfChainDev* device = s.device;
    DeviceInfo* record = s.record;
    const char* op = device->GetOperation();
    record->RestoreDeviceBackupValue();
    const unsigned long fuses = ues_edit_read_num(path.c_str());
    if (fuses != 0 && fuses != kQfNoFile && fuses != kQfNoStx && fuses != kQfNoMemory &&
        record->GetAddressLength() != 0) {
        const auto dataLength =
            static_cast<uint32_t>((fuses - record->GetSEDLength()) / record->GetAddressLength());
        record->SetFuseNumber(static_cast<uint32_t>(fuses));
        record->SetDataLength(dataLength);
        device->SetFuseNumber(static_cast<uint32_t>(fuses));
        device->SetDataLength(dataLength);
    }
    const char* refusal = nullptr;
    if (IsSRAMInst(op)) {
        refusal = "File %s is encrypted.\r\nThe operation is not supported in SRAM Mode.\r\n";
    } else if (IsVerifyOnlyInst(op)) {
        refusal = "File %s is encrypted.\r\nThe Verify Only operation is not supported.\r\n";
    } else if (IsSlaveSPIInst(op)) {
        if (!IsOperationNeedEncryptFile(op))
            refusal = "File %s is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select an "
                      "encryption operation at the end of the list.\r\n";
    } else if (IsProgramInst(op)) {
        const DeviceList* db = m_context.g_pDeviceList.get();
        const FamilyList* family = db ? db->GetFamily(device->GetFamily()) : nullptr;
        const int category = IsProgramSecureInst(op);
        const int secure = Jedec_read_Secure(path.c_str());
        if (GetJEDEC_zuASSP(path.c_str())) {
            if (!FamilyHasCategory(family, 7))
                refusal = "File %s is encrypted and zu_ASSP option is enabled.\r\nThe operation is not supported in "
                          "this version.\r\n";
            else if (category != 7 && category != 5)
                refusal = "File %s is encrypted and zu_ASSP option is enabled.\r\nSet the Device Access Options to "
                          "Advanced Security Production Programming, then select the designed operation.\r\n";
        } else if (secure == 2 || secure == 3) {
            if (!FamilyHasCategory(family, 6))
                refusal = "File %s is encrypted and OTP (one time programmable) option is enabled.\r\nThe operation "
                          "is not supported in this version.\r\n";
            else if (category != 6)
                refusal = "File %s is encrypted and OTP (one time programmable) option is enabled.\r\nSet the Device "
                          "Access Options to Advanced Security Production Programming, then select the designed "
                          "operation.\r\n";
        } else if (!IsOperationNeedEncryptFile(op)) {
            refusal = "File %s is encrypted.\r\nA Regular JEDEC File required for this operation.\r\nOr select a "
                      "different operation in the Advanced Security Encryption File Programming Mode.\r\n";
        }
    }
    if (!refusal)
        return 1;
    record->RestoreDeviceBackupValue();
    return Fail(s, FileMessage(refusal, path), Output::Log, Closing::Unsuccessful);
}

int ConfigurationCheck::JedecSecurityMarks(Subject& s, const std::string& path)
{
    XcfChainDev* device = s.device;
    const char* op = device->GetOperation();
    const int category = IsProgramSecureInst(op);
    if (!IsProgramInst(op) && category != 1)
        return 1;
    const bool flashMode = IsProgramInst(op) && Text(device->GetDeviceOption()->GetAccessMode()) == "FLASH";
    const char* refusal = nullptr;
    if (!GetJEDEC_zuASSP(path.c_str())) {
        if (InSet(category, {2, 5, 7}))
            refusal = "File %s\r\nThe zu_ASSP is not enabled. The operation is not supported.";
    } else if (flashMode || !InSet(category, {2, 5, 7})) {
        refusal = "File %s\r\nzu_ASSP is enabled.\r\nSet the Device Access Options to Advanced Security Production "
                  "Programming, then select the designed operation.\r\n";
    }
    if (!refusal) {
        const int secure = Jedec_read_Secure(path.c_str());
        const bool oneTime = InSet(secure, {2, 3, 4, 5, 6, 7, 11, 13, 15});
        if (oneTime && (flashMode || !InSet(category, {3, 5, 6})))
            refusal = "File %s\r\nThe OTP (one time programmable) option is enabled.\r\nSet the Device Access Options "
                      "to Advanced Security Production Programming, then select the designed operation.\r\n";
        else if (!oneTime && InSet(category, {3, 5, 6}))
            refusal = "File %s\r\nThe OTP (one time programmable) option is not enabled. The operation is not "
                      "supported.";
    }
    if (!refusal)
        return 1;
    return Fail(s, FileMessage(refusal, path), Output::BoxAndLog, Closing::Unsuccessful);
}

int ConfigurationCheck::JedecFileRule(Subject& s, const std::string& path)
{
    XcfChainDev* device = s.device;
    const FileState state = StateOf(path);
    if (state == FileState::Missing)
        return Fail(s, "\r\nJEDEC file " + path + " cannot be found.\r\n", Output::BoxAndLog, Closing::Unsuccessful);
    if (state == FileState::Directory)
        return Fail(s, "\r\nFile " + path + " given is a directory.\r\n", Output::BoxAndLog, Closing::Unsuccessful);
    s.record = Record(device);
    DeviceInfo* record = s.record;
    const char* op = device->GetOperation();
    if (GetJEDEC_Encrypted(path.c_str())) {
        if (record && !EncryptedJedecRule(s, path))
            return 0;
    } else if (IsOperationNeedEncryptFile(op)) {
        return Fail(s, "File " + path + "\r\nis not encrypted. An Encrypted JEDEC File required for this operation.",
                    Output::BoxAndLog, Closing::Unsuccessful);
    }
    const std::string invalid = DeviceText(device, "JEDEC file " + path + " is invalid.\r\n");
    // A file memory could not hold is no invalid file.
    const std::string noMemory = DeviceText(device, "Out of memory: JEDEC file " + path + " cannot be held.\r\n");
    const unsigned long fuses = ues_edit_read_num(path.c_str());
    if (fuses == kQfNoMemory)
        return Fail(s, noMemory, Output::BoxAndLog, Closing::Unsuccessful);
    if (fuses == 0 || fuses == kQfNoFile || fuses == kQfNoStx)
        return Fail(s, invalid, Output::BoxAndLog, Closing::Unsuccessful);
    if (record) {
        const unsigned long expected = record->GetFuseNumber();
        const bool knownPair = (fuses == 5892 && expected == 5828) || (fuses == 4988064 && expected == 4982712);
        if (fuses != expected && !knownPair)
            return Fail(s,
                        invalid + "FuseMap Number: File " + std::to_string(fuses) + " Device " +
                            std::to_string(expected) + "\r\n",
                        Output::BoxAndLog, Closing::Unsuccessful);
        if (Text(record->GetVendor()) != "Pelmor") {
            const int jtag = Text(s.chain->GetComm()) == "ZEV" ? 0 : 1;
            if (const int checked = VerifyJEDECfile(path.c_str(), record, jtag); checked < 0)
                return Fail(s, checked == kJedNoMemory ? noMemory : invalid, Output::BoxAndLog, Closing::Unsuccessful);
            const FamilyList* family = record->GetFamilyObject();
            if (family && family->IsCDRFixed()) {
                BCString name;
                GetDeviceNameFromFile(name, path.c_str());
                record->ChangeDeviceCDRValue(name.c_str());
            }
        }
    }
    if (!ModificationRule(s, path, FileKind::Checked))
        return 0;
    if (!s.dataFileChecked)
        NoteTransmissionChecksum(path);
    return JedecSecurityMarks(s, path);
}

// A wrong transmission checksum refuses nothing, but the run says so: the
// file may have been damaged on its way.
void ConfigurationCheck::NoteTransmissionChecksum(const std::string& path)
{
    std::uint16_t expected = 0, inFile = 0;
    if (ValidTransmissionChecksum(path.c_str(), expected, inFile) != 0)
        return;
    DisplayMessage(m_context, base::FormatText("\r\nNote: File %s: Transmission Checksum does not match. \nExpected: 0x%04X  "
                                         "In File: 0x%04X.\r\n",
                                         path.c_str(), expected, inFile));
}

int ConfigurationCheck::DataFileRules(Subject& s)
{
    const std::string path = Text(s.device->GetFile());
    switch (chainview::KindOfDataFile(path)) {
    case chainview::DataFileKind::Isc:
        return IscFileRule(s, path);
    case chainview::DataFileKind::BinaryBitstream:
        return BitstreamFileRule(s, path, true);
    case chainview::DataFileKind::AsciiBitstream:
        return BitstreamFileRule(s, path, false);
    case chainview::DataFileKind::Jedec:
        break;
    }
    if (TextsOf(m_engine).dataFileCheckEveryRun)
        return ModificationRule(s, path, FileKind::Checked);
    return JedecFileRule(s, path);
}

} // namespace engine
