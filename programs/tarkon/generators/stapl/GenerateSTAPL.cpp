/*
 * Turns a device or a whole JTAG chain into one STAPL file, as a single-device, sequential-chain
 * or turbo-chain build. The builds work on a copy of the project: an admission pass refuses
 * devices or puts them in bypass, preparation makes the algorithm and data, and an SvpRunner then
 * writes the text. A sequential chain opens the file anew for its first written device and appends
 * the later ones, while a turbo build writes a JTAG phase and, where flash operations wait, a
 * FLASH phase after it. The phases share m_nFlashCount and m_pTurboProject, the other builds pass
 * their data through m_pSvpData, and the last part written must add the CRC. A negative result
 * means failure, and a project without a usable chain gives 0.
 */
#include "programs/tarkon/generators/stapl/GenerateSTAPL.h"

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <utility>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/StaplHeader.h"
#include "algorithm/runner/SvpRunner.h"
#include "algorithm/runner/TurboProject.h"
#include "base/ErrorHandler.h"
#include "cable/CableLink.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/output/ExitReport.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "programs/tarkon/svf/DevicePrep.h"
#include "programs/tarkon/svf/SourceChain.h"
#include "programs/tarkon/svf/SvfSupport.h"
#include "rules/ConverterRunner.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using svfgen::Equal;
using svfgen::Str;

namespace {

// The failure line of a turbo build's preparation.
const char* const kFailedLog = "\r\n\t\tBuild STAPL File Operation Failed.\r\n";

void Failed(tarkon::ShellContext& context)
{
    svfgen::ReportBuildFailed(context, "STAPL", std::string());
}

// Operations a STAPL file cannot carry: the device stays in bypass.
bool CannotCarry(const std::string& operation)
{
    const char* op = operation.c_str();
    // The result is used as a code as well as a yes or no: codes 10, 11 and 12 are refused below,
    // while other program operations can still be written unless another test here catches them.
    const int program = IsProgramInst(op);
    return IsCalculateChecksumInst(op) || IsCalculateDataCRCInst(op) || IsDisplayIDInst(op) ||
           IsDisplayUSERCODEInst(op) || IsReadDONEInst(op) || IsReadInst(op) || IsProgramDONEInst(op) ||
           IsControlRegisterInst(op) || IsEraseDONEInst(op) || IsReadandSaveInst(op) || IsProgramQelIOInst(op) ||
           IsVerifyQelIOInst(op) || program == 10 || program == 11 || program == 12 || operation == "FLASH Recovery" ||
           operation == "Process SVF";
}

// A box alone says nothing on the console, where a refusal or a device put
// in bypass must still be told.
void ShowAndLog(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
}

// The number comes from the device itself, not from its place in the loop. The NOTE groups of the
// headers number their target by loop index plus one instead, so the two must not be mixed up.
std::string Position(const XcfChainDev* device)
{
    return std::to_string(device->GetPos());
}

// A device the build cannot serve: its refusal is what ended the build.
int RefuseDevice(tarkon::ShellContext& context, const XcfChainDev* device, const std::string& why,
                 const char* shownName = nullptr)
{
    // The reason is joined straight onto the name, so callers begin it with their own space. A
    // shownName replaces the device's name in the text, as BuildSingleSTAPL does with "FPGA
    // Loader".
    const std::string text =
        "\r\nDevice" + Position(device) + ": " + (shownName ? shownName : Str(device->GetName())) + why;
    ShowAndLog(context, text);
    tarkon::NoteRunEnding(context, text);
    DisplayMessage(context, "\r\nBuild STAPL File Operation Failed.\r\n");
    return CGenerateSTAPLDlg::kStaplFailed;
}

// A chain in which no device has a step to write: a file of it would play
// "successful" without touching the board.
int RefuseNothingToWrite(tarkon::ShellContext& context)
{
    const std::string text = "\r\nEvery device of the chain is in bypass: there is nothing to write.\r\n";
    DisplayMessageBox(context, text);
    DisplayMessage(context, text);
    tarkon::NoteRunEnding(context, text);
    Failed(context);
    return CGenerateSTAPLDlg::kStaplFailed;
}

// The IEEE 1532 programming unit runs a JTAG-ISC device; no STAPL program
// is written for it, so it is refused before anything is prepared.
bool IsUnservedIscDevice(const XcfChainDev* device)
{
    // In bypass the device needs no program of its own, so a chain that merely passes through it
    // is still accepted.
    return Equal(device->GetName(), "JTAG-ISC") && !IsBypassInst(device->GetOperation());
}

// A plain substring test, so a short name is also found inside a longer one: "SRAM" matches in
// "XSRAM". Callers that want the short one must rule out the longer one themselves.
bool Has(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

bool HasAny(const std::string& text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts)
        if (Has(text, part))
            return true;
    return false;
}

// An operation a full file offers as an action: it programs, verifies,
// erases or bypasses the device.
bool IsActionOperation(const char* op)
{
    // Read, display and checksum operations fail all of these tests, so a full file does not list
    // them as actions.
    return IsProgramInst(op) || IsProgramSecureInst(op) || IsVerifyOnlyInst(op) || IsEraseOnlyInst(op) ||
           IsBypassInst(op);
}

// Whether a family operation belongs to the device's access mode in a full
// file; the tests are case-sensitive, as the database's names are.
bool OfAccessMode(const std::string& op, const std::string& mode, bool protectKey)
{
    const bool action = IsActionOperation(op.c_str()) != 0;
    // Modes and operations spell the prefix differently: mode "X-EE" looks for "XEE" and mode
    // "X-SRAM" for "XSRAM", while "XFLASH" is the same in both.
    if (mode == "X-EE")
        return Has(op, "XEE") && action;
    // The second test keeps the two memories apart. An operation named with "XSRAM" also contains
    // "SRAM" and would pass the first test, but it belongs to mode "X-SRAM" alone of these two.
    if (mode == "SRAM")
        return Has(op, "SRAM") && !Has(op, "XSRAM") && action;
    if (mode == "X-SRAM")
        return Has(op, "XSRAM") && action;
    if (mode == "FLASH")
        return Has(op, "FLASH") && !Has(op, "XFLASH") && action;
    if (mode == "XFLASH")
        return Has(op, "XFLASH") && action;
    if (mode == "ATDI")
        return Has(op, "ATDI") && action;
    if (mode == "Slave SPI Interface Programming") {
        // With a protect operation on the device the encryption operations are taken by name,
        // without the action test; otherwise every slave SPI action qualifies.
        if (protectKey)
            return Has(op, "SPI") && Has(op, "Slave") && Has(op, "Encryption");
        return Has(op, "SPI") && Has(op, "Slave") && action;
    }
    // The three security modes split one group of names by their further words. An action named
    // with "Security" and "Key" is turned away here and taken by SECKEYS, one with "Security" and
    // "Option" goes to SECPRODUCT, and one with none of the listed words stays here.
    if (mode == "SECURITY")
        return Has(op, "Security") && !HasAny(op, {"Key", "Feature", "Option", "Manufacturing", "Hashing"}) && action;
    // Both lists must match. "Manufacturing" or "Hashing" stands in both and is enough by itself,
    // while "Security" also needs one of the words of the second list.
    if (mode == "SECKEYS")
        return HasAny(op, {"Manufacturing", "Security", "Hashing"}) &&
               HasAny(op, {"Key", "Feature", "Manufacturing", "Hashing"}) && action;
    if (mode == "SECPRODUCT")
        return HasAny(op, {"Manufacturing", "Security", "Hashing"}) && Has(op, "Option") && action;
    if (mode == "SERIAL")
        return Has(op, "Serial") && action;
    // Any other mode, also the empty one of a device without options, is served by exclusion.
    // "Fast Program" is let in by name even if it is no action, and an MDR operation is kept out
    // even if it is one. SRAM and FLASH names are not excluded, so their actions pass here too.
    return !HasAny(op, {"Hashing", "Security", "Manufacturing", "Serial", "Intelligent", "Byte-wide", "SPI"}) &&
           (action || op == "Fast Program") && !IsMDRInst(op.c_str());
}

} // namespace

CGenerateSTAPLDlg::CGenerateSTAPLDlg(tarkon::ShellContext& context) : CGenerateSVFDlg(context)
{
    m_buildKind = "STAPL";
}

// Returns how many usable chains there are and sets chainIndex to the first; with none, chainIndex
// is left as it was. For chains "ZEV", JTAG, JTAG it sets 1 and returns 2. The chain builds refuse
// a count above one, whereas BuildSingleSTAPL goes on with the first.
int CGenerateSTAPLDlg::FirstJtagChain(int& chainIndex) const
{
    int found = 0;
    for (int c = 0; c < m_pProject->GetChainCount(); ++c) {
        const XcfChain* chain = m_pProject->GetChain(c);
        if (chain == nullptr || Equal(chain->GetComm(), "ZEV"))
            continue;
        if (found++ == 0)
            chainIndex = c;
    }
    return found;
}

// Decides every bypass before anything is written, so that the section
// count the programs are numbered by holds and the CRC ends the file.
int CGenerateSTAPLDlg::PassOne(XcfProject& copy, int chainIndex, int& sections)
{
    XcfChain* chain = copy.GetChain(chainIndex);
    // Starts at the device count and loses one for each device in bypass, whether the user chose
    // that or this pass did. With four devices, one in bypass and one put there below, 2 is left:
    // WriteSection then gets sections 0 and 1, and section 1 writes the CRC. A wrong count would
    // put the CRC in the wrong place or leave it out.
    sections = chain->GetDeviceCount();
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        const std::string operation = Str(device->GetOperation());
        const std::string name = Str(device->GetName());
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        FamilyList* family = m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(device->GetFamily()) : nullptr;
        const bool bypass = IsBypassInst(operation.c_str()) != 0;
        // A family that is not found does not count as unserved. Such a device goes on to the
        // record test below, which has its own message.
        const bool unserved = family != nullptr && !family->IsSTAPLSupport() &&
                              !Equal(family->GetName(), "Generic JTAG Device") && !bypass;
        if (unserved || IsUnservedIscDevice(device))
            return RefuseDevice(m_context, device, " is not supported in this version.\r\n\r\n");
        if (IsFlashProgrammerDevice(device))
            return RefuseDevice(m_context, device, " programming SPI Flash is not supported.\r\n\r\n");
        if (!bypass && record == nullptr) {
            // Nothing could be written for it, and a bypass would hide that
            // the user's operation is not done.
            const std::string text =
                "\r\nDevice" + Position(device) + " " + name + ": the device is not in the device database.\r\n";
            DisplayMessageBox(m_context, text);
            DisplayMessage(m_context, text);
            tarkon::NoteRunEnding(m_context, text);
            Failed(m_context);
            return kStaplFailed;
        }
        if (!bypass && CannotCarry(operation)) {
            ShowAndLog(m_context, "\r\nDevice " + name + ": " + operation +
                                      " \r\nOperation is not supported in STAPL mode.\r\nDevice will be put in "
                                      "bypass mode.\r\n");
            // The change is made in the caller's copy. The user's project keeps the operation
            // asked for, which HeaderText still prints. The count must go down together with it,
            // because the build loop skips bypassed devices without numbering them.
            device->SetOperation("Bypass");
            --sections;
        } else if (!bypass && record != nullptr && record->GetDisableDeviceSTAPLSupport()) {
            ShowAndLog(m_context, "\r\nDevice " + name +
                                      ": is not supported in this version.\r\nDevice will be put in bypass mode.\r\n");
            device->SetOperation("Bypass");
            --sections;
        } else if (bypass) {
            --sections;
        }
    }
    return 0;
}

// Collects what the preparation needs from the copy's device, then lets PrepareDatabaseDevice do
// the work. Afterwards prep.operation may differ from the device's own operation, so callers write
// it back before WriteSection, which reads the operation from the device.
int CGenerateSTAPLDlg::PrepareDevice(XcfProject& copy, int chainIndex, int deviceIndex, DevicePrep& prep)
{
    XcfChain* chain = copy.GetChain(chainIndex);
    XcfChainDev* device = chain->GetDevice(deviceIndex);
    prep.chain = chain;
    prep.chainIndex = chainIndex;
    prep.deviceIndex = deviceIndex;
    prep.device = device;
    prep.record = svfgen::FindRecord(m_context, device);
    prep.operation = Str(device->GetOperation());
    prep.dataFile = Str(device->GetFile());
    prep.sequential = true;
    // The index keeps the temporary algorithm files of like devices in one chain apart: the same
    // stem gives one name ending in 0.svp and another ending in 1.svp.
    prep.algorithmFile = TempPath(svfgen::DeviceFileStem(device, prep.record) + std::to_string(deviceIndex) + ".svp");
    // Zero is the failure value here, unlike the negative codes used elsewhere in the build.
    if (GetHeaderTrailerInfo(&copy, chainIndex, deviceIndex, prep.frame) == 0) {
        const std::string text = "\r\nBuild STAPL File Operation Failed.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        return kStaplFailed;
    }
    // Returns without a message, because PassOne has already refused, with its own text, a device
    // that has a step to write but no record.
    if (prep.record == nullptr)
        return kStaplFailed;
    const int rc = PrepareDatabaseDevice(prep);
    // The record's lengths are the database's again on every way out.
    RestoreRecord(prep.record);
    return rc;
}

std::string CGenerateSTAPLDlg::HeaderText(const char* path, XcfProject& copy, int chainIndex,
                                          const std::string& firstComment) const
{
    // A clock that has been set replaces the system time, which makes the header repeatable. The
    // time is read once, so the banner and the notes carry the same moment.
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    std::string text = staplheader::Banner(HeaderName(path), now);
    // These lines come from the user's project, not from the copy, so a device that PassOne put in
    // bypass is still listed with the operation asked for. The NOTE groups further down describe
    // the copy.
    const XcfChain* own = m_pProject->GetChain(chainIndex);
    for (int d = 0; d < own->GetDeviceCount(); ++d) {
        const XcfChainDev* device = own->GetDevice(d);
        text += "' Device" + Position(device) + " " + Str(device->GetName()) + ":" + Str(device->GetOperation()) + "\n";
    }
    if (!firstComment.empty())
        text += "\n" + firstComment;
    text += "\n" + staplheader::FileNotes(now, std::string("Tarkon System Version ") + tarkon::kProgramVersion);
    const XcfChain* chain = copy.GetChain(chainIndex);
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        const XcfChainDev* device = chain->GetDevice(d);
        staplheader::DeviceNotes notes;
        // Targets count from 1 in chain order: the device at index 0 is target 1.
        notes.target = d + 1;
        notes.name = Str(device->GetName());
        notes.usercode = staplheader::UsercodeNote(Str(device->GetDeviceOption()->GetUSERCODE()));
        notes.hasChecksum = device->GetJedecChecksum() != nullptr;
        notes.checksum = staplheader::ChecksumNote(Str(device->GetJedecChecksum()));
        notes.idcode = device->GetDeviceID();
        text += staplheader::DeviceNoteGroup(notes);
    }
    return text;
}

namespace {

// Every byte of every row of the field, rows from the first, as upper-case
// hexadecimal; empty when the data has no such field.
std::string FieldHex(const SvpData* data, const char* name)
{
    SVFDataField* field = data != nullptr ? data->GetDataField(name) : nullptr;
    if (field == nullptr)
        return {};
    std::string hex;
    // Rows count from 1, bytes within a row from 0.
    for (int r = 1; r <= field->GetRowCount(); ++r) {
        // The width is in bits and is rounded up to whole bytes: 32 bits give 4 bytes and 8
        // digits, 33 bits give 5 bytes and 10 digits.
        const int bytes = (field->GetRowWidth(r) + 7) / 8;
        const BByteBuffer* row = field->GetRow(r);
        for (int b = 0; row != nullptr && b < bytes; ++b) {
            char two[3];
            // The precision keeps the leading zero, so 0x0A becomes "0A" and the digits of the
            // following bytes stay in step. The buffer holds two digits and the end mark.
            std::snprintf(two, sizeof two, "%.2X", row->ReadData(b));
            hex += two;
        }
    }
    // The runner is given the same data object later, in WriteSection, so the field is left with
    // its row pointer reset after this reading.
    field->ResetRowPointer();
    return hex;
}

} // namespace

// Must run after PrepareDevice, because the USERCODE and IDCODE notes are read from m_pSvpData.
std::string CGenerateSTAPLDlg::SingleDeviceHeader(const char* path, const XcfChainDev& device,
                                                  const std::string& operation, const std::string& comment) const
{
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    // A NOTE with an empty value is no STAPL string: a device without a part
    // number goes by its name.
    std::string part = Str(device.GetPON());
    if (part.empty())
        part = Str(device.GetName());
    std::string text = staplheader::Banner(HeaderName(path), now) + "' Device: " + part;
    // One operation and one data file describe the build in device mode only. A full file holds a
    // list of actions, so there the line ends after the part name.
    if (m_nBuildMode == kModeDevice)
        text += " " + operation + " " + Str(device.GetFile());
    text += "\n";
    if (!comment.empty())
        text += "\n" + comment;
    text += "\nNOTE \"DEVICE\" \"" + part + "\";\n";
    // The device's own checksum, or the mark of none; eight digits are a CRC.
    const std::string own = Str(device.GetJedecChecksum());
    const std::string checksum = staplheader::ChecksumNote(own.empty() ? "XXXX" : own);
    std::string sum;
    // The length of the note text picks its key: eight characters, such as 1A2B3C4D, go out as
    // CRC, and a shorter text such as 1A2B as CHECKSUM. An empty text leaves sum empty, and no
    // such note is written.
    if (checksum.size() == 8)
        sum = "NOTE \"CRC\" \"" + checksum + "\";\n";
    else if (!checksum.empty())
        sum = "NOTE \"CHECKSUM\" \"" + checksum + "\";\n";
    text += staplheader::FileNotes(now, std::string("Tarkon System Version ") + tarkon::kProgramVersion, sum);
    text += "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"1\";\n";
    // Pairs the name of a NOTE with the data field that supplies it. FieldHex returns an empty
    // text when there is no data or no such field, and the note is then left out rather than
    // written with an empty value.
    for (const auto& [note, field] : {std::pair<const char*, const char*>{"USERCODE", "Usercode_TDI"}, {"IDCODE", "ID"}}) {
        const std::string value = FieldHex(m_pSvpData.get(), field);
        if (!value.empty())
            text += std::string("NOTE \"") + note + "\" \"" + value + "\";\n";
    }
    return text + "\n";
}

// Keeps the family's own order of operations, filtered by the access mode of the device. The
// family is found through the database record, so a device without a record fails here as well. A
// failure shows just a box; the caller adds the console line.
int CGenerateSTAPLDlg::FullActionList(const XcfChainDev* device, std::vector<std::string>& actions)
{
    actions.clear();
    DeviceInfo* record = svfgen::FindRecord(m_context, device);
    FamilyList* family =
        record != nullptr && m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(record->GetFamily()) : nullptr;
    if (family == nullptr) {
        DisplayMessageBox(m_context, std::string("\r\nDevice ") + Str(device->GetName()) + " is not supported in this version.\r\n\r\n");
        return kStaplFailed;
    }
    const XcfDevOption* options = device->GetDeviceOption();
    const std::string mode = options != nullptr ? Str(options->GetAccessMode()) : "";
    // The device's own operation decides this, so the list must be made before the prepared
    // operation is written back to the device.
    const bool protectKey = IsProtectInst(device->GetOperation()) != 0;
    for (int i = 0; i < family->GetOperationCount(); ++i) {
        const std::string op = Str(family->GetOperation(i));
        if (!op.empty() && OfAccessMode(op, mode, protectKey))
            actions.push_back(op);
    }
    return 0;
}

// Writes one device's program as one section of the file. Each step runs only while rc is not
// negative, so the first failure skips the rest and falls through to the report at the end. The
// section is counted from 0 among the written devices and is not the device index.
int CGenerateSTAPLDlg::WriteSection(const char* path, XcfProject& copy, int chainIndex, int deviceIndex, int section,
                                    int sections, const std::string& headerText, bool chainDevice,
                                    const std::vector<std::string>* fullActions)
{
    XcfChainDev* device = copy.GetChain(chainIndex)->GetDevice(deviceIndex);
    const std::string operation = Str(device->GetOperation());
    DeviceInfo* record = svfgen::FindRecord(m_context, device);

    SvpPort port;
    SvpRunner runner;
    runner.SetSvpPort(&port);
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    if (rc >= 0)
        rc = LoadWithoutCable(runner, Str(device->GetSVPFile()));
    if (rc >= 0)
        runner.SetExternalSVPData(m_pSvpData.get());
    // The first argument is the file mode: 1 starts the file for section 0, 2 adds a later section
    // to it, and 0 in the call further down closes it.
    if (rc >= 0)
        rc = runner.WriteSTAPL(section == 0 ? 1 : 2, true, path, headerText.c_str());
    if (rc >= 0) {
        const char* op = operation.c_str();
        const char* family = record != nullptr ? record->GetFamily() : nullptr;
        int group = 0;
        // Group 1 serves three cases: security code 5 on any family, any other security operation
        // on a Rovip3 family, and every operation on a Juvo2 family. Everything else runs in group
        // 0.
        if (IsSecurityInst(op) == 5 || (IsSecurityInst(op) != 0 && IsRovip3Family(family)) || IsJuvo2Family(family))
            group = 1;
        runner.SetOperationGroupIndex(group);
        runner.setisSTAPLChainDevice(chainDevice);
        runner.setSTAPLChainFileItr(section);
        runner.setSTAPLTotNumFile(sections);
        runner.setSTAPLOverRideMask(false);
        runner.setSTAPLMaskValue("F");
        runner.setSTAPLPrintDebug(m_bPrint != 0);
        runner.setSTAPLWriteACAFormat(m_bACA != 0);
        runner.setIsFullSTAPLFile(fullActions != nullptr);
        const std::vector<std::string> actions =
            fullActions != nullptr ? *fullActions : std::vector<std::string>{operation};
        // In a chain file the declarations do not get the names of the actions, although
        // ExecuteSTAPL still does in the next step.
        runner.WriteSTAPLVariableDeclarations(chainDevice ? std::vector<std::string>{""} : actions);
        rc = runner.ExecuteSTAPL(actions);
        // The CRC covers the program before it and has to be its last statement, so it waits for
        // the last section: with two sections it is written when section is 1. After a failed run
        // it is left out.
        if (rc >= 0 && section + 1 == sections)
            rc = runner.WriteSTAPLCRC();
        // The file is closed even when the run failed. A closing error counts only if nothing
        // failed before: with rc -5 and closed -1, the caller gets -5.
        const int closed = runner.WriteSTAPL(0, false, nullptr, "");
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    if (rc < 0) {
        ReportProcessorFailure(runner, path ? path : "");
        ReportFailed();
    }
    return rc;
}

int CGenerateSTAPLDlg::BuildSequentialChainSTAPL(const char* path, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    int chainIndex = 0;
    const int chains = FirstJtagChain(chainIndex);
    if (chains == 0)
        return 0;
    if (chains > 1) {
        // The programs of a file are numbered across one chain only.
        const std::string text = "\r\nThe project holds several chains; one STAPL file can hold only one chain.\r\n";
        DisplayMessageBox(m_context, text);
        DisplayMessage(m_context, text);
        tarkon::NoteRunEnding(m_context, text);
        Failed(m_context);
        return kStaplFailed;
    }
    // A chain of one device needs no numbered sections and gets the fuller single-device header,
    // so it is handed over before any copy is made.
    if (m_pProject->GetChain(chainIndex)->GetDeviceCount() == 1)
        return BuildSingleSTAPL(path, 0, showResult);

    XcfProject copy(m_pProject.get());
    int sections = 0;
    if (const int rc = PassOne(copy, chainIndex, sections); rc < 0)
        return rc;
    if (sections == 0)
        return RefuseNothingToWrite(m_context);

    DisplayMessage(m_context, "\r\nBuild Sequential Chain STAPL File: Start\r\n");
    XcfChain* chain = copy.GetChain(chainIndex);
    int section = 0;
    int result = 0;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        const std::string line = "\r\nDevice" + Position(device) + " " + Str(device->GetName()) + ":";
        if (IsBypassInst(device->GetOperation())) {
            DisplayMessage(m_context, line + Str(device->GetOperation()) + "\r\n");
            continue;
        }
        DevicePrep prep;
        int rc = PrepareDevice(copy, chainIndex, d, prep);
        if (rc < 0)
            return rc;
        // WriteSection and its log line must agree on the operation the preparation settled on,
        // and WriteSection reads it from the device.
        device->SetOperation(prep.operation.c_str());
        DisplayMessage(m_context, line + prep.operation + "\r\n");
        // m_pSvpData now holds the data of the device just prepared, so the comment belongs to
        // this device. The first section puts it inside the file header; later sections have it as
        // their whole header text.
        const std::string comment = m_pSvpData ? staplheader::CommentLines(Str(m_pSvpData->GetComment())) : "";
        const std::string text = section == 0 ? HeaderText(path, copy, chainIndex, comment) : comment;
        rc = WriteSection(path, copy, chainIndex, d, section, sections, text, true);
        if (rc < 0)
            return rc;
        result = rc;
        // Only written devices are counted. In a chain of bypass, program, program, the device at
        // index 1 becomes section 0 and the one at index 2 section 1, which matches the count from
        // PassOne.
        ++section;
    }
    if (showResult)
        ShowResultBox("Build Sequential Chain STAPL File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Sequential Chain STAPL File: Successful.\r\n");
    return result;
}

int CGenerateSTAPLDlg::BuildSingleSTAPL(const char* path, int deviceIndex, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    int chainIndex = 0;
    if (FirstJtagChain(chainIndex) == 0)
        return 0;
    XcfProject copy(m_pProject.get());
    XcfChain* chain = copy.GetChain(chainIndex);
    if (deviceIndex < 0 || deviceIndex >= chain->GetDeviceCount())
        return kStaplFailed;
    // A full build puts the family's whole list of actions into the file instead of the device's
    // single operation. Checks and preparation are otherwise shared with the normal build.
    const bool full = m_nBuildMode == kModeFullDevice;
    DisplayMessage(m_context, "\r\nBuild Single STAPL file: Start\r\n");
    XcfChainDev* device = chain->GetDevice(deviceIndex);
    const std::string operation = Str(device->GetOperation());
    const std::string name = Str(device->GetName());
    const bool bypass = IsBypassInst(operation.c_str()) != 0;
    const std::string where = "\r\nDevice" + Position(device) + " " + name + ": ";
    auto refuse = [&](const std::string& why) {
        DisplayMessageBox(m_context, where + why);
        DisplayMessage(m_context, where + why);
        tarkon::NoteRunEnding(m_context, where + why);
        Failed(m_context);
        return kStaplFailed;
    };
    DeviceInfo* record = svfgen::FindRecord(m_context, device);
    if (IsFlashProgrammerDevice(device))
        return RefuseDevice(m_context, device, " is not supported in this version.\r\n\r\n", "FPGA Loader");
    // JTAG-NOP and JTAG-SVF are refused even in bypass. A JTAG-STAPL device in bypass passes this
    // test and is refused just below, with the message for an operation that is not supported.
    if (Equal(device->GetName(), "JTAG-NOP") || Equal(device->GetName(), "JTAG-SVF") ||
        (Equal(device->GetName(), "JTAG-STAPL") && !bypass))
        return RefuseDevice(m_context, device, " is not supported in this version.\r\n\r\n");
    if (bypass) {
        const std::string text = "\r\nDevice " + name + ": " + operation + " \r\nOperation is not supported.\r\n";
        ShowAndLog(m_context, text);
        tarkon::NoteRunEnding(m_context, text);
        DisplayMessage(m_context, "\r\nBuild STAPL File Operation Failed.\r\n");
        return kStaplFailed;
    }
    if (IsUnservedIscDevice(device) || (record != nullptr && record->GetDisableDeviceSTAPLSupport()))
        return RefuseDevice(m_context, device, " is not supported in this version.\r\n\r\n");
    // Nothing could be written for it, and "Successful" would say otherwise.
    if (record == nullptr)
        return refuse("the device is not in the device database.\r\n");
    // PassOne looks at the whole chain, so a refused neighbour ends this build too. The count it
    // returns is not used, as the file has just one section.
    int sections = 0;
    if (const int rc = PassOne(copy, chainIndex, sections); rc < 0)
        return rc;
    // PassOne may have put this very device in bypass, which in a single file would leave nothing
    // to write. The local operation was read before that pass and so still names what the user
    // asked for.
    if (IsBypassInst(device->GetOperation()))
        return refuse(operation + ": the operation cannot be written as STAPL.\r\n");

    DisplayMessage(m_context, "\r\nDevice" + Position(device) + " " + name + ":" + operation + "\r\n");
    std::vector<std::string> actions;
    if (full && FullActionList(device, actions) < 0) {
        DisplayMessage(m_context, "\r\nBuild STAPL File Operation Failed.\r\n");
        return kStaplFailed;
    }
    DevicePrep prep;
    prep.fullFile = full;
    int rc = PrepareDevice(copy, chainIndex, deviceIndex, prep);
    if (rc < 0)
        return rc;
    device->SetOperation(prep.operation.c_str());
    const std::string comment = m_pSvpData ? staplheader::CommentLines(Str(m_pSvpData->GetComment())) : "";
    // Section 0 of 1 is both first and last, so this one call starts the file and ends it with the
    // CRC. The action list is passed for a full build alone, and its presence is what tells
    // WriteSection to write a full file.
    rc = WriteSection(path, copy, chainIndex, deviceIndex, 0, 1, SingleDeviceHeader(path, *device, prep.operation, comment),
                      false, full ? &actions : nullptr);
    if (rc < 0)
        return rc;
    if (showResult)
        ShowResultBox("Build Single STAPL File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Single STAPL File: Successful.\r\n");
    return rc;
}

// The admission of a turbo phase: what the STAPL file cannot hold fails the
// build, what one stream cannot carry goes to bypass; in the JTAG phase the
// flash operations are counted and wait for the FLASH phase.
int CGenerateSTAPLDlg::TurboAdmission(XcfProject& copy, int chainIndex, bool flashPhase, int& bypassed)
{
    XcfChain* chain = copy.GetChain(chainIndex);
    // Counts every device that takes no part in this phase, whatever the reason. m_nFlashCount is
    // different: it is only added to here, so the caller must clear it before the JTAG phase.
    bypassed = 0;
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        XcfChainDev* device = chain->GetDevice(d);
        const std::string operation = Str(device->GetOperation());
        const std::string name = Str(device->GetName());
        FamilyList* family = m_context.g_pDeviceList ? m_context.g_pDeviceList->GetFamily(device->GetFamily()) : nullptr;
        DeviceInfo* record = svfgen::FindRecord(m_context, device);
        const bool bypass = IsBypassInst(operation.c_str()) != 0;
        if (family != nullptr && !family->IsSTAPLSupport() && !Equal(family->GetName(), "Generic JTAG Device") &&
            !bypass) {
            ShowAndLog(m_context, "\r\nDevice" + Position(device) + ": " + name +
                                      " is not supported in this version.\r\n\r\n");
            DisplayMessage(m_context, "\r\nBuild STAPL File Operation Failed.\r\n");
            return kStaplFailed;
        }
        if (!bypass && (IsFlashProgrammerDevice(device) || Equal(device->GetName(), "JTAG-SVF") ||
                        Equal(device->GetName(), "JTAG-STAPL") || svfgen::IsIscChainDevice(device))) {
            ShowAndLog(m_context, "\r\nDevice" + Position(device) + " " + name +
                                      ": the device cannot be written into a turbo chain STAPL file in this version.\r\n");
            Failed(m_context);
            return kStaplFailed;
        }
        if (!bypass && CannotCarry(operation)) {
            ShowAndLog(m_context, "\r\nDevice " + name + ": " + operation +
                                      " \r\nOperation is not supported in STAPL Turbo mode.\r\nDevice will be put in "
                                      "bypass mode.\r\n");
            device->SetOperation("Bypass");
            ++bypassed;
        } else if (!bypass && record != nullptr && record->GetDisableDeviceSTAPLSupport()) {
            ShowAndLog(m_context, "\r\nDevice " + name +
                                      ": is not supported in this version.\r\nDevice will be put in bypass mode.\r\n");
            device->SetOperation("Bypass");
            ++bypassed;
        } else if (!flashPhase && !bypass && IsFlashInst(operation.c_str())) {
            // A waiting flash operation raises both counts. For one SRAM device, one flash device
            // and one in bypass, the JTAG phase ends with a flash count of 1 and 2 bypassed; the
            // FLASH phase leaves the flash count alone and again finds 2 bypassed.
            ++m_nFlashCount;
            device->SetOperation("Bypass");
            ++bypassed;
        } else if (bypass || (flashPhase && !IsFlashInst(operation.c_str()))) {
            if (!bypass)
                device->SetOperation("Bypass");
            ++bypassed;
        }
    }
    return 0;
}

std::string CGenerateSTAPLDlg::TurboDeviceLines(XcfProject& copy, int chainIndex) const
{
    std::string text;
    const XcfChain* own = m_pProject->GetChain(chainIndex);
    const XcfChain* chain = copy.GetChain(chainIndex);
    for (int d = 0; d < chain->GetDeviceCount(); ++d) {
        const XcfChainDev* device = chain->GetDevice(d);
        // The operation is taken from the user's project, because in the copy the flash operations
        // of a JTAG phase already read "Bypass". The header so names the work of both phases.
        text += "' Device" + Position(device) + " " + Str(device->GetName()) + ":" +
                Str(own->GetDevice(d)->GetOperation()) + "\n";
        staplheader::DeviceNotes notes;
        notes.target = d + 1;
        notes.name = Str(device->GetName());
        notes.usercode = staplheader::UsercodeNote(Str(device->GetDeviceOption()->GetUSERCODE()));
        notes.hasChecksum = device->GetJedecChecksum() != nullptr;
        notes.checksum = staplheader::ChecksumNote(Str(device->GetJedecChecksum()));
        notes.idcode = device->GetDeviceID();
        notes.idcodeFirst = true;
        std::string group = staplheader::DeviceNoteGroup(notes);
        group.pop_back(); // the groups of a turbo file follow each other
        text += group;
    }
    return text;
}

// create starts a new file instead of adding to one, declarations writes the variables, and finish
// adds the quit list and the CRC. A file needs each of these once: a lone phase does all three,
// and with two phases the JTAG phase creates and declares while the FLASH phase finishes.
int CGenerateSTAPLDlg::RunTurboPhase(const char* path, bool create, const std::string& header, bool declarations,
                                     bool finish)
{
    SvpRunner runner;
    int rc = runner.Initialize(m_context.g_strStartDir.c_str());
    SvpPort port;
    runner.SetSvpPort(&port);
    runner.InitSvpPort(JTAG_1149_1);
    if (rc >= 0)
        rc = runner.WriteSTAPL(create ? 1 : 2, true, path, header.c_str());
    if (rc >= 0) {
        // One stream drives all devices of the chain together, so the runner is told of a single
        // program, number 0 of 1, however many devices there are.
        runner.setisSTAPLChainDevice(false);
        runner.setSTAPLChainFileItr(0);
        runner.setSTAPLTotNumFile(1);
        runner.setSTAPLOverRideMask(false);
        runner.setSTAPLMaskValue("F");
        runner.setSTAPLPrintDebug(m_bPrint != 0);
        runner.setSTAPLWriteACAFormat(m_bACA != 0);
        runner.setIsFullSTAPLFile(false);
        if (declarations)
            runner.WriteSTAPLVariableDeclarations(std::vector<std::string>{""});
        // The runner gets a plain pointer and m_pTurboProject remains the owner, so the project
        // must not be dropped until the run and the closing of the file are over.
        runner.SetTurboProject(m_pTurboProject.get());
        rc = runner.TurboExecute();
        runner.SetOperationGroupIndex(0);
        if (rc >= 0 && finish) {
            runner.WriteSTAPLQuitList("");
            rc = runner.WriteSTAPLCRC();
        }
        const int closed = runner.WriteSTAPL(0, false, nullptr, "");
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    // Dropped after success and failure alike, so a following FLASH phase has to build its own
    // project first.
    m_pTurboProject.reset();
    if (rc < 0) {
        ReportProcessorFailure(runner, path ? path : "");
        ReportFailed();
    }
    return rc;
}

int CGenerateSTAPLDlg::BuildTurboChainSTAPL(const char* path, unsigned char showResult)
{
    if (!m_pProject)
        return 0;
    // The turbo algorithms verify as they program: no device loses its
    // verify in a turbo file, whoever set the option.
    struct KeepVerify {
        // The flag is bound by reference and its old value copied, so the guard must be made
        // before the flag is cleared below. Its destructor puts the user's setting back on every
        // return of this function.
        int& flag;
        int saved;
        ~KeepVerify() { flag = saved; }
    } keep{m_bSkipVerify, m_bSkipVerify};
    m_bSkipVerify = 0;
    int chainIndex = 0;
    const int chains = FirstJtagChain(chainIndex);
    if (chains == 0)
        return 0;
    if (chains > 1) {
        // One stream drives one chain: the others would not be in the file.
        ShowAndLog(m_context, "\r\nThe project holds several chains; one turbo STAPL file can hold only one chain.\r\n");
        Failed(m_context);
        return kStaplFailed;
    }
    const std::time_t now = m_clock ? m_clock() : std::time(nullptr);
    const std::string banner = staplheader::Banner(HeaderName(path), now);
    const std::string notes = "\n" + staplheader::FileNotes(now, std::string("Tarkon System Version ") +
                                                                     tarkon::kProgramVersion) +
                              "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\n\n";
    m_nFlashCount = 0;
    int rc = 0;
    bool flashAlone = false;
    {
        // This copy ends with its flash operations in bypass. The FLASH phase needs them back and
        // therefore starts from a new copy of the project.
        XcfProject copy(m_pProject.get());
        int bypassed = 0;
        if ((rc = TurboAdmission(copy, chainIndex, false, bypassed)) < 0)
            return rc;
        const int devices = copy.GetChain(chainIndex)->GetDeviceCount();
        if (m_nFlashCount == 0 && bypassed == devices)
            return RefuseNothingToWrite(m_context);
        // True when no device is left for a JTAG phase. With one flash device and two in bypass,
        // all 3 devices are bypassed here, so the FLASH phase creates the file. With one SRAM and
        // one flash device, 1 of 2 is bypassed and both phases run.
        flashAlone = m_nFlashCount > 0 && (m_nFlashCount == devices || bypassed == devices);
        if (!flashAlone) {
            DisplayMessage(m_context, "\r\nBuild Turbo Chain STAPL File: Start\r\n");
            if ((rc = BuildTurboProject(copy, chainIndex, kFailedLog)) < 0) {
                m_pTurboProject.reset();
                Failed(m_context);
                return rc;
            }
            const std::string header = banner + TurboDeviceLines(copy, chainIndex) + notes;
            // The CRC may be written here only when no flash operation waits, since the FLASH
            // phase would otherwise add text after it.
            if ((rc = RunTurboPhase(path, true, header, true, m_nFlashCount == 0)) < 0)
                return rc;
        }
    }
    if (m_nFlashCount > 0) {
        XcfProject copy(m_pProject.get());
        int bypassed = 0;
        if ((rc = TurboAdmission(copy, chainIndex, true, bypassed)) < 0)
            return rc;
        DisplayMessage(m_context, "\r\nBuild FLASH Turbo Chain STAPL File: Start\r\n");
        if ((rc = BuildTurboProject(copy, chainIndex, kFailedLog)) < 0) {
            m_pTurboProject.reset();
            Failed(m_context);
            return rc;
        }
        // When the JTAG phase has run, the file already has its header and declarations, so this
        // phase passes neither and only appends.
        const std::string header = flashAlone ? banner + TurboDeviceLines(copy, chainIndex) + notes : "";
        if ((rc = RunTurboPhase(path, flashAlone, header, flashAlone, true)) < 0)
            return rc;
    }
    if (showResult)
        ShowResultBox("Build Turbo STAPL File: Successful.");
    DisplaySuccess(m_context, "\r\nBuild Turbo STAPL File: Successful.\r\n");
    return rc;
}

// Any negative result of the start becomes kStaplFailed and any other becomes 0, so callers do not
// see the stepper's own codes.
int CGenerateSTAPLDlg::OnDebug(const std::string& outputFile)
{
    // Linux names are case-sensitive and have no short form: the name is
    // used as it stands, trimmed. A missing stepper is told, not started.
    return svfgen::StartStepper(m_context, "staplstepper", svfgen::Trim(outputFile)) < 0 ? kStaplFailed : 0;
}
