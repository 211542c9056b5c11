/*
 * Turns one or more device data files into a single STAPL program. The window's settings or the
 * command line fix an operation for the inputs; Generate copies path, device and operation into
 * m_members, and the later steps work from that list by index. For each member an algorithm file
 * is composed, the data is loaded into m_data, and a runner writes the member's part into one
 * staged file, which is copied to the target only after all parts succeed. Order matters: the
 * notes of later devices are collected first, because the first part carries the whole header, and
 * the last part adds the CRC.
 */
#include "programs/promwright/generators/CGenerateSTAPL.h"

#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "algorithm/SvpPort.h"
#include "algorithm/SvpReader.h"
#include "algorithm/runner/StaplHeader.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BByteBuffer.h"
#include "base/FileDoor.h"
#include "base/TextFormat.h"
#include "dataconv/bitstream/BitstreamCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/Clock.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/filewriter/AtomicFile.h"
#include "programs/promwright/app/CSADirRead.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "programs/promwright/generators/VectorPreparation.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using namespace promwright;

namespace {

// The cleanup guards in BuildSTAPL and Generate call this from their destructors, so the scratch
// files go on every return path.
void RemoveFile(const std::string& path)
{
    if (!path.empty())
        bkit::RemoveFile(path, {});
}

// Tells for which families the "Multiple Operation File" choice is withheld: three of the direct
// SPI kinds and three family names. A null family is compared as an empty string, so it matches
// none of the names. The window's choices and the command line both ask here, so they agree.
bool NoMultipleFile(const char* family)
{
    const int spi = IsDirectSPIDevice(family);
    const std::string f = family ? family : "";
    return spi == 1 || spi == 2 || spi == 4 || f == "BrenvokRovip" || f == "BrenvokRovik/Rovip" || f == "BrenvokRovik";
}

// Joins the field's rows, numbered from 1, into upper-case hex with two digits per byte and no
// separators: the bytes 0x01 and 0xAB give "01AB". A missing field gives an empty string and a
// null row adds nothing.
std::string RowsHex(SvpData& data, const char* field)
{
    SVFDataField* f = data.GetDataField(field);
    if (!f)
        return {};
    std::string text;
    for (int r = 1; r <= f->GetRowCount(); ++r) {
        BByteBuffer* row = f->GetRow(r);
        for (int i = 0; row && i < static_cast<int>(row->GetTotalSize()); ++i)
            text += base::FormatText("%.2X", static_cast<unsigned>(row->ReadData(i)));
    }
    return text;
}

const char* const kFailedStapl = "Failed to build STAPL file.";

// Whether the composed algorithm runs the operation in the list the STAPL
// run picks. An algorithm that cannot be loaded counts as holding it, so
// that the run says why it fails.
bool AlgorithmRuns(const std::string& startDirectory, const std::string& algorithm, const std::string& operation,
                   int group)
{
    // A runner of its own keeps this probe apart from the one that later writes the file.
    SvpRunner runner;
    SvpPort port;
    if (LoadAlgorithmFile(runner, port, startDirectory, algorithm) < 0)
        return true;
    // The group has to be set before the question, and to the same value WriteSTAPLFile uses, or
    // the answer would concern another list than the one that is run.
    runner.SetOperationGroupIndex(group);
    return runner.HasOperation(operation.c_str());
}

} // namespace

// The extensions must be in place before SetInputFileRules, which builds its rules from them.
// Virtual calls made in a constructor reach this class's own versions, not those of a derived
// class.
CGenerateSTAPL::CGenerateSTAPL(PromwrightMainWindow* owner) : CGenerateFile(owner)
{
    m_knownExtensions = {".jed", ".bit", ".rbt"};
    SetInputFileRules();
    SetOutputFileRules();
}

CGenerateSTAPL::~CGenerateSTAPL()
{
    DeleteDocuments();
}

// Finds one of the three settings by its label. Before CreateSettings has run the pointers are
// null and are skipped, so the result is nullptr. The label itself must not be null, since a
// std::string is built from it.
CSettings* CGenerateSTAPL::GetItem(const char* label) const
{
    const std::string l = label;
    for (CSettings* item : {m_skip, m_debug, m_aca})
        if (item && item->GetLabel() == l)
            return item;
    return nullptr;
}

// The pointers are kept because RunOperation and WriteSTAPLFile read these items and
// RunCommandLine sets them. The labels are also the keys of GetItem.
void CGenerateSTAPL::CreateSettings()
{
    CSettings* root = m_owner->GetSettingsItem();
    m_skip = CSettings::Make(root, "Skip Verify", {"ON", "OFF"}, "OFF");
    m_debug = CSettings::Make(root, "Print Statements", {"ON", "OFF"}, "OFF");
    m_aca = CSettings::Make(root, "ACA Compression", {"OFF", "ON"}, "ON");
}

// Limits the input to one file. RunCommandLine raises the limit to 100 for chains, and calling
// this again afterwards would bring it back to one.
void CGenerateSTAPL::SetInputFileRules()
{
    m_inputRules.Clear();
    for (const std::string& e : m_knownExtensions)
        m_inputRules.AddFileType(10000, e.c_str());
    m_inputRules.SetMaxFileCount(1);
}

void CGenerateSTAPL::SetOutputFileRules()
{
    m_outputRules.Clear();
    m_outputRules.AddFileType(1, ".stp");
}

// Rebuilds two things together from the family's list: the choices of the item and
// m_familyOperations, which a "Multiple Operation File" run later writes in full. Since that list
// is one member for the whole generator, it reflects the device handled last. Without a family
// object it ends up empty.
void CGenerateSTAPL::OfferFamilyOperations(CSettings* item, DeviceInfo& device)
{
    item->ClearChoices();
    m_familyOperations.clear();
    FamilyList* family = device.GetFamilyObject();
    // This entry is a choice only. It stays out of m_familyOperations, whose names are handed to
    // the processor as operations to execute.
    if (!NoMultipleFile(device.GetFamily()))
        item->AddChoice("Multiple Operation File");
    bool first = true;
    for (int i = 0; family && i < family->GetOperationCount(); ++i) {
        const char* op = family->GetOperation(i);
        if (!op || !*op)
            continue;
        const std::string o = op;
        bool excluded = false;
        // The words are matched anywhere in the name and with case. "XFLASH Erase Only" is dropped
        // while "FLASH Erase Only" passes this test, and "Secure" is not caught by "Security".
        for (const char* word : {"Intelligent", "Byte-wide", "SPI", "Security", "SRAM", "XFLASH"})
            excluded = excluded || o.find(word) != std::string::npos;
        const bool kind = IsProgramInst(op) || IsProgramSecureInst(op) || IsBurstInst(op) || IsVerifyOnlyInst(op)
                          || IsEraseOnlyInst(op) || IsBypassInst(op);
        // An operation must be of one of the kinds above and also escape each exclusion, so a name
        // that counts as a program operation is still left out when it is an MDR, security or
        // protect one.
        if (excluded || !kind || IsMDRInst(op) || o == "Serial Program" || IsSecurityInst(op) || IsProtectInst(op))
            continue;
        m_familyOperations.push_back(o);
        item->AddChoice(op);
        // The first operation that passes becomes the item's value, ahead of "Multiple Operation
        // File" although that was added earlier. If none passes, no value is set here.
        if (first)
            item->SetValue(op);
        first = false;
    }
}

// Returns false to refuse the device, after a warning that says why. The tests run from the speed
// text through the access type to the database's own STAPL flag, and the operation list is
// refreshed only for a device that passed them.
bool CGenerateSTAPL::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    // An undetermined device is accepted with a warning so that the user can still choose one;
    // Generate stops with kExitNoDevice if that has not happened.
    if (!setting->HasDevice()) {
        WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
        return true;
    }
    DeviceInfo& device = *setting->GetDevice();
    const std::string code = device.GetCodeName() ? device.GetCodeName() : "";
    if (ToLower(device.GetComm() ? device.GetComm() : "") == "zev") {
        WarnAndLog("Cannot generate STAPL with ZEV devices.");
        return false;
    }
    if (device.GetAccess() && std::string(device.GetAccess()) == "JTAG") {
        WarnAndLog((code + "is not a supported device for STAPL.").c_str());
        return false;
    }
    if (device.GetDisableDeviceSTAPLSupport()) {
        WarnAndLog((code + "is not a supported device for STAPL generation.").c_str());
        return false;
    }
    // The operation item exists once InputFileAdded has made it. From then on a change of device
    // must rebuild its choices, or it would keep operations of the former family.
    if (device.GetFamilyObject())
        if (CSettings* item = CSettings::FindChild(setting, "SettingOperation"))
            OfferFamilyOperations(item, device);
    return true;
}

// Gives a new input its operation item. The item starts without choices and is filled at once when
// the device is known; otherwise AcceptDevice fills it when a device is chosen.
void CGenerateSTAPL::InputFileAdded(CTextDoc* doc)
{
    CSettingDevice* setting = doc->GetDeviceSetting();
    if (!setting)
        return;
    auto* item = new CSettingOperation(setting, {});
    if (setting->GetDevice() && setting->GetDevice()->GetFamilyObject())
        OfferFamilyOperations(item, *setting->GetDevice());
}

// Gives the operation to write for a document. With "Skip Verify" on, a program operation is
// replaced by a form without the verify step: "FLASH Erase,Program,Verify" becomes "FLASH
// Program". Other operations pass unchanged, and a document without an operation item gives an
// empty string.
std::string CGenerateSTAPL::RunOperation(CTextDoc& doc) const
{
    CSettings* item = CSettings::FindChild(doc.GetDeviceSetting(), "SettingOperation");
    std::string op = item ? item->GetValue() : "";
    // m_skip is null until CreateSettings has run; the operation is then used as chosen.
    if (m_skip && m_skip->IsOn() && (IsProgramInst(op.c_str()) || IsProgramSecureInst(op.c_str()))) {
        // "XFLASH" contains "FLASH", so it has to be tested first; the other way round an XFLASH
        // operation would turn into a FLASH one.
        if (op.find("XFLASH") != std::string::npos)
            op = "XFLASH Program";
        else if (op.find("FLASH") != std::string::npos)
            op = "FLASH Program";
        else if (op.find("SRAM") != std::string::npos)
            op = "SRAM Program Only";
        else
            op = "Program Only";
    }
    return op;
}

// Builds the NOTE statements of member n. Null data leaves out USERCODE and IDCODE but still gives
// the device and checksum. On the command line the name given with -device replaces the code name,
// for each member of a chain alike.
std::string CGenerateSTAPL::Notes(size_t n, SvpData* data) const
{
    const Member& m = m_members[n];
    std::string name = m.codeName;
    if (m_owner->IsCommandLineMode()) {
        std::string dev;
        m_owner->GetCommandLineValue(dev, "-device", "-dev");
        if (!dev.empty())
            name = dev;
    }
    std::string sum = ChecksumText(m.path);
    // Each search starts again from the beginning until no "0x" is left, so a text such as
    // "0x1A2B" is written as "1A2B".
    for (size_t at = sum.find("0x"); at != std::string::npos; at = sum.find("0x"))
        sum.erase(at, 2);
    std::string text;
    // The first device's MAX_FREQ and TARGET are already written by WriteSTAPLFile. Targets count
    // from 1, so index 1 gives TARGET "2".
    if (n > 0)
        text += "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\n" + base::FormatText("NOTE \"TARGET\" \"%d\";\n", static_cast<int>(n + 1));
    text += "NOTE \"DEVICE\" \"" + name + "\";\nNOTE \"CHECKSUM\" \"" + sum + "\";\n";
    if (data) {
        if (data->GetDataField("Usercode_TDI"))
            text += "NOTE \"USERCODE\" \"" + RowsHex(*data, "Usercode_TDI") + "\";\n";
        if (data->GetDataField("ID"))
            text += "NOTE \"IDCODE\" \"" + RowsHex(*data, "ID") + "\";\n";
    }
    return text;
}

std::string CGenerateSTAPL::LaterDeviceNotes()
{
    // A STAPL file holds its NOTE statements before its first procedure, so
    // the notes of every further device of a chain go into the header too.
    std::string text;
    // Index 0 is skipped because WriteSTAPLFile adds the first device's notes itself, from m_data.
    for (size_t d = 1; d < m_members.size(); ++d) {
        Member& m = m_members[d];
        std::unique_ptr<SvpData> data;
        const char* packageType = m.device->GetDevicePackage() && m.device->GetDevicePackage()->GetPackage(0)
                                      ? m.device->GetDevicePackage()->GetPackage(0)->GetType()
                                      : nullptr;
        // A file that cannot be read costs only its USERCODE and IDCODE notes here. BuildSTAPL
        // reads the same file again and makes the failure stop the run.
        if (OperationWithoutData(m.operation) || ReadDataFile(*m_owner, m.path, *m.device, packageType, data) < 0)
            data.reset();
        // The read was given the shared device object, so its backup values are restored after
        // each member, whether or not the read succeeded.
        m.device->RestoreDeviceBackupValue();
        text += Notes(d, data.get());
    }
    return text;
}

// Writes member n's part into the staged file. The first call starts the file with the complete
// header and later calls pass an empty one, so the calls must come with n rising from 0 and the
// same staged path. Returns a negative value on failure, after reporting the runner's errors.
int CGenerateSTAPL::WriteSTAPLFile(const std::string& algorithm, const std::string& staged, size_t n)
{
    const size_t total = m_members.empty() ? 1 : m_members.size();
    // The header names the file the user asked for, not the private copy
    // the program is written into first.
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::string header = staplheader::Banner(m_output, now);
    // These comment lines count devices from 0, while the TARGET notes count from 1: the device
    // listed as Device0 is TARGET "1".
    for (size_t d = 0; d < m_members.size(); ++d)
        header += "' Device" + std::to_string(d) + ": " + m_members[d].codeName + " " + m_members[d].operation + " "
                  + m_members[d].path + "\n";
    header += "\n" + staplheader::FileNotes(now, PromwrightMainWindow::GetTitle());
    header += "NOTE \"MAX_FREQ\" \"25000000\"; '25MHz\nNOTE \"TARGET\" \"1\";\n";

    SvpRunner runner;
    SvpPort port;
    int rc = LoadAlgorithmFile(runner, port, m_owner->GetStartDirectory(), algorithm);
    if (rc >= 0) {
        // The runner gets a plain pointer while m_data stays the owner, so m_data must not be
        // reset before the runner is finished.
        runner.SetExternalSVPData(m_data.get());
        if (n == 0) {
            // The header can be given only with the first part, which is why m_laterNotes must
            // already hold the notes of all further devices.
            header += Notes(n, m_data.get()) + m_laterNotes;
            rc = runner.WriteSTAPL(1, true, staged.c_str(), header.c_str());
        } else {
            rc = runner.WriteSTAPL(2, true, staged.c_str(), "");
        }
    }
    if (rc >= 0) {
        // The group follows the family of the first member for the whole chain, not that of member
        // n. BuildSTAPL applies the same rule in its check of the operation, so the two must
        // change together.
        DeviceInfo* first = m_members.front().device;
        const int group = first && IsJuvo2Family(first->GetFamily()) ? 1 : 0;
        runner.SetOperationGroupIndex(group);
        runner.setisSTAPLChainDevice(m_chain);
        runner.setSTAPLChainFileItr(static_cast<int>(n));
        runner.setSTAPLTotNumFile(static_cast<int>(total));
        runner.setSTAPLOverRideMask(m_maskOverride);
        runner.setSTAPLMaskValue(m_mask.c_str());
        runner.setSTAPLPrintDebug(m_debug && m_debug->IsOn());
        runner.setSTAPLWriteACAFormat(m_aca && m_aca->IsOn());
        const std::string& op = m_members[n].operation;
        // A multiple operation file declares and executes the whole of m_familyOperations;
        // otherwise just the member's one operation is executed.
        if (op == "Multiple Operation File") {
            runner.setIsFullSTAPLFile(true);
            runner.WriteSTAPLVariableDeclarations(m_familyOperations);
            rc = runner.ExecuteSTAPL(m_familyOperations);
        } else {
            runner.setIsFullSTAPLFile(false);
            runner.WriteSTAPLVariableDeclarations(total > 1 ? std::vector<std::string>{""} : std::vector<std::string>{op});
            rc = runner.ExecuteSTAPL(std::vector<std::string>{op});
            runner.SetOperationGroupIndex(group);
        }
        // The CRC belongs after the last part: in a chain of three it is written at n = 2 only. A
        // failed run gets none.
        if (rc >= 0 && n + 1 == total)
            rc = runner.WriteSTAPLCRC();
        // This closing call is made even when the run failed. Its result counts only if nothing
        // went wrong before, so the first error is the one returned.
        const int closed = runner.WriteSTAPL(0, false, nullptr, header.c_str());
        if (rc >= 0 && closed < 0)
            rc = closed;
    }
    if (rc < 0)
        ReportProcessorErrors(runner);
    return rc;
}

// Takes member n from device record to written part: size the device, compose the algorithm with
// the chain's bypass bits, load the data, settle the operation, check it, then write. The device
// object is altered on the way, so each exit first restores its backup values. Returns 0, or -1
// after an error has been shown.
int CGenerateSTAPL::BuildSTAPL(const std::string& staged, size_t n)
{
    Member& m = m_members[n];
    DeviceInfo& device = *m.device;
    const std::string algorithm = platform::PrivateTempFolder() + "/" + m.codeName + "0";
    // WriteSTAPLFile loads the algorithm from this path, so the guard lives to the end of the
    // function and deletes the file there, on failure as well.
    struct Remove {
        std::string path;
        ~Remove() { RemoveFile(path); }
    } cleanup{algorithm};
    if (IsBurstInst(m.operation.c_str()) && m_owner->GetDeviceList().GetFPGADevicewfamilyName(device.GetFamily())) {
        // A burst writes the whole file as one row.
        std::error_code ec;
        // The fuse count comes from the file instead of the device: a file of 1000 bytes gives an
        // address length of 1 and 8000 fuses. The error code overload does not throw; an
        // unreadable size counts as 0.
        const auto bytes = std::filesystem::file_size(m.path, ec);
        unsigned long count = ec ? 0 : static_cast<unsigned long>(bytes);
        // For .rbt the size on disk is not used; the count comes from the bits RBTCheck finds,
        // rounded down to whole bytes, so 8004 bits give 1000 bytes.
        if (ToLower(m.path).ends_with(".rbt")) {
            unsigned long bits = 0;
            RBTCheck(m.path.c_str(), bits);
            count = bits / 8;
        }
        device.SetAddressLength(1);
        if (device.GetFuseNumber() != count * 8)
            device.SetFuseNumber(static_cast<uint32_t>(count * 8));
    } else {
        device.RestoreDeviceBackupValue();
    }
    // The devices around this one in the chain: their bypass bits, one
    // bypass data bit each.
    std::vector<rules::BypassMember> chain;
    // Bypass bits need the instruction length of each member, this one included. One negative
    // length ends the loop and fails the build, as the position of the others could not be worked
    // out.
    bool lengths = true;
    for (const Member& other : m_members) {
        const int length = MemberInstructionLength(*other.device, other.path);
        if (length < 0) {
            lengths = false;
            break;
        }
        chain.push_back({length, other.bypass, 1, "0"});
    }
    rules::HeaderTrailerBits bypass;
    // The order of these tests matters: the bypass bits must be computed before ComposeAlgorithm
    // receives them, and a failure in one step keeps the next from running.
    if (!lengths || !rules::ComputeBypassBits(chain, static_cast<int>(n), bypass)
        || !ComposeAlgorithm(*m_owner, device, algorithm, bypass)) {
        device.RestoreDeviceBackupValue();
        ErrorAndLog(kFailedStapl);
        return -1;
    }
    const char* packageType = device.GetDevicePackage() && device.GetDevicePackage()->GetPackage(0)
                                  ? device.GetDevicePackage()->GetPackage(0)->GetType()
                                  : nullptr;
    // The former member's data is dropped before this one's is loaded, so a failed load cannot
    // leave it in place. Operations that need no data file have their data prepared from the
    // device instead.
    m_data.reset();
    if (OperationWithoutData(m.operation) ? PrepareIniErase(*m_owner, device, packageType, m.operation, m_data) < 0
                                          : ReadDataFile(*m_owner, m.path, device, packageType, m_data) < 0) {
        device.RestoreDeviceBackupValue();
        ErrorAndLog(kFailedStapl);
        return -1;
    }
    // A secured file turns an erase, program and verify operation into its secure form: "FLASH
    // Erase,Program,Verify" becomes "FLASH Erase,Program,Verify,Secure". Operations without that
    // text, such as "FLASH Program", stay as they are, and so do those that already secure.
    if (m_data && m_data->GetSecurity() && m.operation.find("Secure") == std::string::npos
        && m.operation.find("Erase,Program,Verify") != std::string::npos) {
        m.operation = m.operation.find("XFLASH") != std::string::npos ? "XFLASH Erase,Program,Verify,Secure"
                                                                       : "FLASH Erase,Program,Verify,Secure";
        // The secure default belongs to this device's own item.
        if (CTextDoc* doc = GetInputFile(static_cast<int>(n)))
            if (CSettings* item = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation"))
                item->SetValue(m.operation.c_str());
        const char* text = "JEDEC file is secured, Promwright will default operation to use secure.\n";
        ShowStatusMessage(text);
        WarnAndLog(text);
    }
    // The data and the algorithm are both ready by now, so the device can be restored once for all
    // the exits below.
    device.RestoreDeviceBackupValue();
    // An operation the device's algorithm does not list (a command-line code
    // the family does not offer, the secure form of a secured file) is said
    // as such, before the processor is asked to write it.
    if (m.operation != "Multiple Operation File") {
        DeviceInfo* first = m_members.front().device;
        const int group = first && IsJuvo2Family(first->GetFamily()) ? 1 : 0;
        if (!AlgorithmRuns(m_owner->GetStartDirectory(), algorithm, m.operation, group)) {
            const std::string family = device.GetFamily() ? device.GetFamily() : "";
            ErrorAndLog(("The operation " + m.operation + " is not offered for the device of the file " + m.path
                         + ": the STAPL algorithm of " + m.codeName + " (family " + family + ") cannot run it.")
                            .c_str());
            ShowStatusMessage("Failed to build STAPL file.\n");
            ErrorAndLog("Failed to build STAPL file.\n");
            return -1;
        }
    }
    if (WriteSTAPLFile(algorithm, staged, n) < 0) {
        ShowStatusMessage("Failed to build STAPL file.\n");
        ErrorAndLog("Failed to build STAPL file.\n");
        return -1;
    }
    if (n + 1 == m_members.size()) {
        const std::string done = "\nThe following file was generated successfully: \n" + m_output + "\n";
        ShowStatusMessage(done.c_str());
        InformAndLog(done.c_str());
    }
    return 0;
}

// Returns one of the exit codes. All inputs are checked and gathered before anything is built, and
// the first failure ends the run.
int CGenerateSTAPL::Generate()
{
    m_data.reset();
    BusyCursor busy;
    if (GetInputFileCount() == 0) {
        WarnAndLog("Please select an input file.");
        return kExitWrongArgument;
    }
    // Members of an earlier run from the same window must go, or they would be built again as part
    // of a chain.
    m_members.clear();
    m_chain = false;
    for (int i = 0; i < GetInputFileCount(); ++i) {
        CTextDoc* doc = GetInputFile(i);
        CSettingDevice* item = doc->GetDeviceSetting();
        if (!item || item->GetValue() == "??????" || !item->GetDevice()) {
            WarnAndLog(("Please select device for input file " + doc->GetName() + ".").c_str());
            return kExitNoDevice;
        }
        DeviceInfo* device = item->GetDevice();
        FamilyList* family = device->GetFamilyObject();
        if (family && !family->IsSTAPLSupport()) {
            ErrorAndLog((std::string(family->GetName()) + " is not a supported family for STAPL.").c_str());
            return kExitStaplBuild;
        }
        // Without a bypass pattern in the device record the bits are all ones over the instruction
        // length, the standard JTAG BYPASS code: a length of 8 gives "11111111".
        std::string bypass = device->GetInstructionBypassPattern() ? device->GetInstructionBypassPattern() : "";
        if (bypass.empty())
            bypass = std::string(device->GetIRLength(), '1');
        m_members.push_back({doc->GetName(), device->GetCodeName(), RunOperation(*doc), device, bypass});
        // The output is checked and the overwrite question asked once, on the first pass, not once
        // for each input.
        if (i == 0) {
            if (!GetOutputFile(0)) {
                WarnAndLog("Please select an output file.");
                return kExitWrongArgument;
            }
            m_output = GetOutputFile(0)->GetName();
            if (!ConfirmOverwrite(m_output.c_str()))
                return kExitOverwriteRefused;
            if (!CheckWriteLocation(m_output.c_str()))
                return kExitOutputLocation;
            StatusAndLog("Generating STAPL File.....");
        }
    }
    if (m_members.size() > 1) {
        m_chain = true;
        InformAndLog("Multiple files detected. Generating chain STAPL file.");
    }
    // Every device's part goes into a private file first; it replaces the
    // target once, after the last CRC, so a failure leaves the older file.
    const std::string staged = platform::PrivateTempFolder() + "/chain.stp";
    struct Remove {
        std::string path;
        ~Remove() { RemoveFile(path); }
    } cleanup{staged};
    if (platform::PrivateTempFolder().empty())
        return kExitStaplBuild;
    // This has to come before the loop, since the part of member 0 already writes these notes into
    // the header.
    m_laterNotes = LaterDeviceNotes();
    for (size_t n = 0; n < m_members.size(); ++n) {
        StatusAndLog(("Processing " + m_members[n].path).c_str());
        if (BuildSTAPL(staged, n) < 0)
            return kExitStaplBuild;
    }
    platform::AtomicFile out;
    // A step that fails skips the rest, so Commit runs only after the staged file was opened for
    // the target and copied completely.
    if (!out.Open(m_output) || !out.CopyFrom(staged) || !out.Commit()) {
        ErrorAndLog(("Cannot write file to location " + m_output + ".  Please select a different location.").c_str());
        return kExitStaplBuild;
    }
    return kExitOk;
}

// Translates the options into the same settings the window uses, then runs the common generation.
// A missing or unknown operation returns before anything is generated, while a wrong value for
// -debug, -compress, -verify or -mask is only reported. CreateSettings must have run, because the
// option table uses the items without a null check.
void CGenerateSTAPL::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    InformAndLog("Generating STAPL.....");
    const std::string dev = CommandLineDevice();
    std::vector<CCommandLineFile> records;
    if (!CommandLineRecords(records))
        return;
    // The limit must be raised before the inputs are opened, or a chain would exceed the single
    // file the window allows.
    m_inputRules.SetMaxFileCount(100);
    for (const CCommandLineFile& r : records)
        if (!OpenCommandLineInput(r.GetInputFile(), false))
            return;
    if (!AddCommandLineOutput(records.back().GetInputFile(), ".stp"))
        return;
    std::string code;
    w.GetCommandLineValue(code, "-operation", "-op");
    if (code.empty()) {
        CommandLineError("Missing operation", kExitWrongArgument);
        return;
    }
    // Codes are compared in lower case, so "FJPV" works like "fjpv". The names must be spelled
    // exactly as the algorithms list them, because they travel through the item to the runner,
    // which looks them up as text.
    static const std::pair<const char*, const char*> operations[] = {
        {"fjpv", "FLASH Erase,Program,Verify"},
        {"fjep", "FLASH Erase,Program"},
        {"fjv", "FLASH Verify Only"},
        {"fjvs", "FLASH Verify,Secure"},
        {"fjpvs", "FLASH Erase,Program,Verify,Secure"},
        {"fjvid", "FLASH Verify ID"},
        {"fje", "FLASH Erase Only"},
        {"xfjpv", "XFLASH Erase,Program,Verify"},
        {"xfjpvs", "XFLASH Erase,Program,Verify,Secure"},
        {"xfjps", "XFLASH Erase,Program,Secure"},
        {"xfjv", "XFLASH Verify Only"},
        {"xfje", "XFLASH Erase Only"},
        {"jpv", "Erase,Program,Verify"},
        {"jep", "Erase,Program"},
        {"jv", "Verify Only"},
        {"jvs", "Verify,Secure"},
        {"jpvs", "Erase,Program,Verify,Secure"},
        {"je", "Erase Only"},
        {"jvid", "Verify ID"},
        {"js", "Secure Device"},
    };
    // The operation code is applied to the first input's item. The item may be null, and the value
    // is then not set.
    CTextDoc* first = GetInputFile(0);
    CSettings* item = CSettings::FindChild(first->GetDeviceSetting(), "SettingOperation");
    const std::string lower = ToLower(code);
    if (lower == "multiple") {
        DeviceInfo* d = first->GetDeviceSetting() ? first->GetDeviceSetting()->GetDevice() : nullptr;
        if (d) {
            // Refuses on the command line what OfferFamilyOperations does not offer in the window
            // for the same families.
            if (NoMultipleFile(d->GetFamily())) {
                CommandLineError(code + " is an unrecognized operation or not supported for this device.",
                                 kExitWrongArgument);
                return;
            }
            if (item)
                item->SetValue("Multiple Operation File");
            InformAndLog("Operation: Multiple Operation File");
        }
    } else {
        const char* operation = nullptr;
        for (const auto& [c, op] : operations)
            if (lower == c)
                operation = op;
        if (!operation) {
            CommandLineError(code + " is an unrecognized operation.", kExitWrongArgument);
            return;
        }
        if (item)
            item->SetValue(operation);
        InformAndLog((std::string("Operation: ") + operation).c_str());
    }
    struct Choice {
        const char* option;
        CSettings* item;
        const char* onValue;  // the item's value for "ON"
        const char* offValue; // for "OFF"
        const char* fallback; // for no value or another value
        const char* announceOn;
        const char* announceOff;
        const char* unknown;
    };
    // The -verify row is crossed over because its item is "Skip Verify": "-verify ON" has to set
    // that item to "OFF", and "-verify OFF" to "ON".
    const Choice choices[] = {
        {"-debug", m_debug, "ON", "OFF", "OFF", "Print Debug: ON", "Print Debug: OFF",
         " is an unrecognized debug option, defaulting to OFF."},
        {"-compress", m_aca, "ON", "OFF", "ON", "ACA Compression: ON", "ACA Compression: OFF",
         " is an unrecognized compression option, defaulting to ON."},
        {"-verify", m_skip, "OFF", "ON", "OFF", "Verification: ON", "Verification: OFF",
         " is an unrecognized verification option, defaulting to OFF."},
    };
    for (const Choice& c : choices) {
        // An option that was not given leaves its item as CreateSettings or the user set it.
        if (!w.HasCommandLineOption(c.option))
            continue;
        std::string value;
        w.GetCommandLineValue(value, c.option, nullptr);
        const std::string v = ToLower(value);
        if (v == "on") {
            c.item->SetValue(c.onValue);
            InformAndLog(c.announceOn);
        } else if (v == "off") {
            c.item->SetValue(c.offValue);
            InformAndLog(c.announceOff);
        } else {
            // An option without a value takes the fallback silently: a bare "-compress" gives ON.
            // Any other text, such as "-compress fast", gives the same value and an error message,
            // and the run goes on.
            c.item->SetValue(c.fallback);
            if (!value.empty())
                ErrorAndLog((value + c.unknown).c_str());
        }
    }
    if (w.HasCommandLineOption("-mask")) {
        std::string value;
        w.GetCommandLineValue(value, "-mask", nullptr);
        const std::string v = ToLower(value);
        // Any value given switches the override on, even one that is not recognized: "-mask 0"
        // gives override and "0", "-mask x" gives override, "F" and an error message, and a bare
        // "-mask" gives "F" without override.
        m_maskOverride = !value.empty();
        m_mask = v == "0" ? "0" : "F";
        if (v == "0" || v == "f")
            InformAndLog(("Mask Value: " + m_mask).c_str());
        else if (!value.empty())
            ErrorAndLog((value + " is an unrecognized mask value. Defaulting to F.").c_str());
    }
    // With -device given, the first input must fit that device; otherwise only the exit code is
    // set and no file is written.
    if (!dev.empty() && !first->CheckDevice(dev.c_str())) {
        w.SetExitCode(kExitDeviceMismatch);
        return;
    }
    GenerateForCommandLine();
}

// The text ends in "> |", so it reads as one alternative in a longer synopsis and needs another
// one after it.
std::string GetStaplUsageSynopsis()
{
    return "                          < -stp [ -of \"<Data File Path>\" ]\r\n"
           "                                 [-compress ON/OFF] [-debug ON/OFF] [-verify ON/OFF] [ -reset ] [ -lever ] "
           "[-mask ]\r\n"
           "                          > |\r\n";
}

// The defaults named here for -compress, -debug and -mask repeat those of CreateSettings, m_mask
// and the fallbacks in RunCommandLine, so a change to one has to be made in all of them.
std::string GetStaplOptionHelp()
{
    return "          -stp:\t \t   Generate STAPL file.\r\n"
           "               -of \"<Data File Path>\":\tIndicates the output file path.  If the file path includes "
           "spaces, \r\n"
           "\t\t\t   enclose the path in quotes.  Optional. Default file name is the same name as \r\n"
           "\t\t\t   the input file. STAPL files should end with the *.stp extension.\r\n"
           "               -compress:\t Generates a compress or uncompress STAPL file. Default is ON.\r\n"
           "               -debug:\t Generates a STAPL file with all the comment statements. Default is OFF.\r\n"
           "               -verify:\t Generates a STAPL file without the verify portion. Optional.\r\n"
           "               -reset:     Write RESET in STAPL file. Optional.\r\n"
           "               -lever:     This option should only be called by qorLEVER to return a value of 5 if the "
           "device name is\r\n"
           "\t\t\t   not found in the database.  Without this option, the return code will be -23. Optional.\r\n"
           "               -mask < F | 0 >:     Writes either Fs or 0s in the mask.  Default is F.\r\n";
}
