/*
 * Runs one operation of a device's algorithm with an SVF writer switched on, and puts the result
 * in the user's output file. Settings and file rules feed both entry points: the window calls
 * Generate, while RunCommandLine turns switches into the same settings first and then hands over
 * to the common run. Generate checks the choices and copies them into members, BuildSVF prepares
 * algorithm and data and settles the final operation, and WriteSVFFile executes it. Those members
 * are shared state, so the order matters: the header and the execution both read what the earlier
 * steps stored.
 */
#include "programs/promwright/generators/CGenerateSVF.h"

#include <ctime>
#include <filesystem>
#include <memory>
#include <system_error>

#include "algorithm/SvpPort.h"
#include "algorithm/runner/SvpRunner.h"
#include "base/BCString.h"
#include "base/FileDoor.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "devicedb/Package.h"
#include "fusedata/SvpData.h"
#include "platform/system/Clock.h"
#include "platform/system/PrivateTempFolder.h"
#include "platform/filewriter/AtomicFile.h"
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

void RemoveFile(const std::string& path)
{
    // An empty path means there is nothing to remove. The error sink is left empty, so a failed
    // removal is not reported from here, which suits the destructors that call this.
    if (!path.empty())
        bkit::RemoveFile(path, {});
}

// The device's database values come back however the run ends.
struct RestoreDevice {
    // Held by reference, so the device has to outlive the guard. Generate uses one for the
    // selected device and a second one for the device an encrypted file names.
    DeviceInfo& device;
    ~RestoreDevice() { device.RestoreDeviceBackupValue(); }
};

const char* const kFailedSvf = "Failed to build SVF file.";
// The operation item of a device whose algorithm runs none of the operations.
const char* const kNoOperation = "??????";

} // namespace

CGenerateSVF::CGenerateSVF(PromwrightMainWindow* owner) : CGenerateFile(owner)
{
    // The extensions have to be filled in before SetInputFileRules, which builds its file types
    // from this list. Both rule setters are virtual, but inside a constructor the versions of this
    // class run.
    m_knownExtensions = {".jed", ".isc"};
    SetInputFileRules();
    SetOutputFileRules();
}

CGenerateSVF::~CGenerateSVF()
{
    DeleteDocuments();
}

// Finds a setting by its visible label, compared exactly. The pointers stay null until
// CreateSettings has run, so the result is null before that as well as for an unknown label.
CSettings* CGenerateSVF::GetItem(const char* label) const
{
    const std::string l = label;
    for (CSettings* item : {m_reset, m_skip, m_revC, m_revD, m_comments})
        if (item && item->GetLabel() == l)
            return item;
    return nullptr;
}

void CGenerateSVF::CreateSettings()
{
    CSettings* root = m_owner->GetSettingsItem();
    m_reset = CSettings::Make(root, "Write RESET in SVF file", {"ON", "OFF"}, "OFF");
    m_skip = CSettings::Make(root, "Skip Verify", {"ON", "OFF"}, "OFF");
    m_revC = CSettings::Make(root, "RUNTEST from Rev C", {"ON", "OFF"}, "OFF");
    // Of the five items this is the one that reports its changes, and OnSettingChanged relies on
    // that to carry RESET along.
    m_revC->AddHandler(this);
    m_revD = CSettings::Make(root, "Rev D (Standard SVF File)", {"ON", "OFF"}, "ON");
    m_comments = CSettings::Make(root, "Write Headers and Comments", {"ON", "OFF"}, "ON");
}

// In the window, RUNTEST from Rev C pulls the RESET setting with it in both directions. While
// RunCommandLine holds m_readingCommandLine the link is cut, so "-c" without "-reset" leaves RESET
// at its own value.
void CGenerateSVF::OnSettingChanged(CSettings* item)
{
    if (item == m_revC && m_reset && !m_readingCommandLine)
        m_reset->SetValue(m_revC->IsOn() ? "ON" : "OFF");
}

void CGenerateSVF::SetInputFileRules()
{
    m_inputRules.Clear();
    for (const std::string& e : m_knownExtensions)
        m_inputRules.AddFileType(1, e.c_str());
    // One input file at most, which is why Generate looks at index 0 alone.
    m_inputRules.SetMaxFileCount(1);
}

void CGenerateSVF::SetOutputFileRules()
{
    m_outputRules.Clear();
    m_outputRules.AddFileType(1, ".svf");
}

// Returns whether the file may stay with this device. A file whose device is not settled yet is
// accepted with a warning, since the user can still select one and Generate checks again. A null
// device setting and the "zev" devices are refused.
bool CGenerateSVF::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    if (!setting->HasDevice()) {
        WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
        return true;
    }
    // A missing comm text counts as empty, because a std::string must not be built from a null
    // pointer. The comparison ignores case.
    if (ToLower(setting->GetDevice()->GetComm() ? setting->GetDevice()->GetComm() : "") == "zev") {
        WarnAndLog("Cannot generate SVF with ZEV devices.");
        return false;
    }
    // Another device may run other operations.
    if (CSettings* item = CSettings::FindChild(setting, "SettingOperation"))
        OfferOperations(item, setting->GetDevice());
    return true;
}

void CGenerateSVF::GetOperationList(std::vector<std::string>& list)
{
    for (const char* op :
         {"Erase,Program,Verify", "Verify Only", "Erase,Program,Verify,Secure", "Erase Only", "Verify ID"})
        list.push_back(op);
}

// Rebuilds the item's choices for a device in three steps: list the wanted operations, ask the
// algorithm which of them it holds, then keep the current choice if it survived. The plain list
// comes from GetOperationList, and the XFLASH forms are added when the family has that programming
// mode.
void CGenerateSVF::OfferOperations(CSettings* item, DeviceInfo* device)
{
    std::vector<std::string> wanted;
    GetOperationList(wanted);
    FamilyList* family = device ? device->GetFamilyObject() : nullptr;
    bool xflash = false;
    if (family)
        for (const std::string& mode : family->GetListProgrammingModeControl())
            xflash = xflash || mode == "XFLASH";
    // Taken before the XFLASH forms are appended, so the fallback below is the plain operations
    // even for an XFLASH family.
    const size_t plain = wanted.size();
    if (xflash)
        for (const char* op : {"XFLASH Erase,Program,Verify", "XFLASH Erase,Program,Verify,Secure",
                               "XFLASH Erase,Program,Secure", "XFLASH Verify Only", "XFLASH Erase Only"})
            wanted.push_back(op);
    // Offered is what the device's algorithm runs in the list the run picks,
    // whichever revision is chosen later; an algorithm that cannot be read
    // keeps the plain operations, so that the run says why it fails.
    std::vector<std::string> offered(wanted.begin(), wanted.begin() + static_cast<long>(plain));
    if (device) {
        const std::string name = device->GetFamily() ? device->GetFamily() : "";
        const bool standard = IsDunorFamily(name.c_str()) || name == "Tavrin" || name == "Tavrin-ES";
        // The groups asked about are those WriteSVFFile can select: 4 for these families under Rev
        // D, otherwise 1. No result keeps the plain fallback, whereas an empty list is a real
        // answer and leads to kNoOperation.
        const auto held = OperationsInAlgorithm(*m_owner, *device, wanted,
                                                standard ? std::vector<int>{1, 4} : std::vector<int>{1});
        if (held)
            offered = *held;
    }
    // Read before the choices are replaced, so that a selection the new device also runs is not
    // lost.
    const std::string current = item->GetValue();
    item->ClearChoices();
    for (const std::string& op : offered)
        item->AddChoice(op.c_str());
    bool kept = false;
    for (const std::string& op : offered)
        kept = kept || op == current;
    // With "Verify Only" selected and still offered, it stays. If it is no longer offered, the
    // first offered operation takes its place, and with nothing offered the item shows
    // kNoOperation, which Generate refuses.
    item->SetValue(kept ? current.c_str() : offered.empty() ? kNoOperation : offered.front().c_str());
}

void CGenerateSVF::InputFileAdded(CTextDoc* doc)
{
    CSettingDevice* device = doc->GetDeviceSetting();
    if (!device)
        return;
    std::vector<std::string> ops;
    GetOperationList(ops);
    // The item starts with the plain operations. It is narrowed at once when the file already
    // names a device, and otherwise when AcceptDevice gets one.
    auto* item = new CSettingOperation(device, ops);
    if (device->GetDevice())
        OfferOperations(item, device->GetDevice());
}

// Builds the comment block passed to the SVF writer. It reads m_output, m_codeName, m_operation,
// m_input and m_checksum, so it is correct only after Generate has filled them and BuildSVF has
// finished changing the operation.
std::string CGenerateSVF::Header() const
{
    std::string h = "! Brenvok\r\n! Serial Vector Format (.SVF) File.\r\n! User information:\r\n";
    h += "! File name: " + m_output + "\r\n";
    h += std::string("! CREATED BY:    ") + PromwrightMainWindow::GetTitle() + "\r\n";
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    char date[64] = {};
    std::tm local{};
    ::localtime_r(&now, &local);
    std::strftime(date, sizeof date, "%a %b %e %H:%M:%S %Y\n", &local);
    h += std::string("! CREATION DATE: ") + date + "\r\n";
    h += "! Device: " + m_codeName + " " + m_operation + " " + m_input + "\r\n\r\n";
    std::string name = m_codeName;
    // In command line mode the note carries the device name as the user typed it, while the "!
    // Device:" line above keeps the database's code name.
    if (m_owner->IsCommandLineMode()) {
        std::string dev;
        m_owner->GetCommandLineValue(dev, "-device", "-dev");
        if (!dev.empty())
            name = dev;
    }
    h += "! BRENVOK_NOTE \"Device\" \"" + name + "\"\r\n";
    std::string sum = m_checksum;
    // The search restarts from the front after each removal and ends because the text gets two
    // characters shorter every time.
    for (size_t at = sum.find("0x"); at != std::string::npos; at = sum.find("0x"))
        sum.erase(at, 2);
    // The label follows from the length without prefixes: "0x1A2B3C4D" becomes eight digits and is
    // called CRC, while "0x1A2B" becomes four and gets the general label.
    h += (sum.size() == 8 ? "! BRENVOK_NOTE \"CRC\" \"" : "! BRENVOK_NOTE \"Checksum/CRC\" \"") + sum + "\"\r\n";
    const bool revD = m_revD && m_revD->IsOn();
    const bool revC = m_revC && m_revC->IsOn();
    if (revD)
        h += "! SVF Revision: D Format\r\n";
    if (revC)
        h += "! SVF Revision: RUNTEST from SVF Rev C\r\n! TCK Frequency = 1MHz\r\n";
    // The two revision settings are independent, so both lines above can appear together. The
    // notice about LOOP statements is written when neither is on.
    if (!revD && !revC)
        h += "! SVF Revision: Brenvok Extended Serial Vector Format.\r\n"
             "! This file does not comply with the SVF Standard.\r\n\r\n"
             "! This file might contain the LOOP and ENDLOOP statements, which do not comply with the SVF "
             "standard.\r\n"
             "! The Brenvok SVF processor will process and repeat the statements in-between the LOOP statement "
             "and\r\n"
             "! the ENDLOOP statement loop_count number of times.\r\n"
             "!\r\n! Syntax:\r\n! LOOP loop_count;\r\n! ENDLOOP;\r\n!\r\n! Example:\r\n! LOOP 85 ;\r\n"
             "!  SIR  8   TDI  (52);\r\n!  RUNTEST  IDLE  10 TCK  1.00E+000 SEC;\r\n!  SDR  1   TDI  (0)\r\n"
             "!           TDO  (1);\r\n! ENDLOOP ;\r\n";
    return h;
}

// Executes the algorithm with the SVF writer on and returns a negative code on failure. The order
// is fixed: load the algorithm, attach the data, start the writer, set up the port, execute, then
// end the writer. Processor errors are reported here while the runner still exists, and BuildSVF
// adds the general message.
int CGenerateSVF::WriteSVFFile(const std::string& algorithm, const std::string& staged)
{
    SvpRunner runner;
    SvpPort port;
    int rc = LoadAlgorithmFile(runner, port, m_owner->GetStartDirectory(), algorithm);
    if (rc >= 0) {
        // The runner gets a plain pointer and m_data stays the owner. The data must therefore not
        // be reset while the runner is in use.
        runner.SetExternalSVPData(m_data.get());
        const bool revC = m_revC && m_revC->IsOn();
        const bool comments = m_comments && m_comments->IsOn();
        const std::string header = Header();
        rc = runner.WriteSVF(1, true, revC, staged.c_str(), header.c_str(), comments);
        if (rc >= 0) {
            const bool reset = m_reset && m_reset->IsOn();
            // The opening and the closing RESET belong together. Both test the same local value,
            // so a file gets both calls or neither.
            if (reset)
                port.InitState(RESET);
            if (m_revD && m_revD->IsOn())
                port.SetSVFRevD(true);
            const bool revD = m_revD && m_revD->IsOn();
            // Rev D output of the families listed here is taken from operation group 4, all other
            // output from group 1. OfferOperations asks the algorithm about these same groups, so
            // a change here needs one there, or the menu offers operations that cannot run.
            const int group =
                revD && (IsDunorFamily(m_family.c_str()) || m_family == "Tavrin" || m_family == "Tavrin-ES") ? 4 : 1;
            runner.SetOperationGroupIndex(group);
            rc = runner.Execute(m_operation.c_str());
            runner.SetOperationGroupIndex(0);
            if (reset)
                port.WrapState(RESET);
            // Reached even when Execute failed, so a started writer is ended too.
            const int closed = runner.WriteSVF(0, false, revC, nullptr, header.c_str(), comments);
            // The first failure wins: an error from ending the writer counts only if the execution
            // itself succeeded.
            if (rc >= 0 && closed < 0)
                rc = closed;
        }
    }
    if (rc < 0)
        ReportProcessorErrors(runner);
    return rc;
}

// Turns the checked choices into the finished output file, returning 0 or -1. The item is passed
// along because a secured data file can change the operation, and the window should then show the
// change. It may be null.
int CGenerateSVF::BuildSVF(DeviceInfo& device, CSettings* operationItem)
{
    // The algorithm file is the run's own: composed in the private folder
    // and removed however the run ends.
    const std::string algorithm = platform::PrivateTempFolder() + "/" + m_codeName + "0";
    struct Remove {
        std::string path;
        ~Remove() { RemoveFile(path); }
    } cleanup{algorithm};
    // The tests run from left to right, so the algorithm is composed only with a private folder at
    // hand and a member instruction length that is not negative.
    if (platform::PrivateTempFolder().empty() || MemberInstructionLength(device, m_input) < 0
        || !ComposeAlgorithm(*m_owner, device, algorithm)) {
        ErrorAndLog(kFailedSvf);
        return -1;
    }
    const char* packageType = m_packageType.empty() ? nullptr : m_packageType.c_str();
    // An operation that needs no data gets its prepared from the device alone, and the rest read
    // the input file. Both ways fill m_data, which WriteSVFFile hands to the runner.
    if (OperationWithoutData(m_operation) ? PrepareIniErase(*m_owner, device, packageType, m_operation, m_data) < 0
                                          : ReadDataFile(*m_owner, m_input, device, packageType, m_data) < 0) {
        ErrorAndLog(kFailedSvf);
        return -1;
    }
    // Changes the member but not the item, so the user's selection still stands for the next run.
    if ((IsProgramInst(m_operation.c_str()) || IsProgramSecureInst(m_operation.c_str())) && m_skip && m_skip->IsOn())
        m_operation = "Program Only";
    // Security is known only once the data has been read, so this cannot move further up. It has
    // to come before WriteSVFFile, because the header and Execute take the operation from
    // m_operation. An operation that already names Secure is left alone, and an XFLASH operation
    // stays an XFLASH one.
    if (m_data && m_data->GetSecurity() && m_operation.find("Secure") == std::string::npos) {
        if (m_operation.find("XFLASH") != std::string::npos) {
            m_operation = "XFLASH Erase,Program,Verify,Secure";
            if (operationItem)
                operationItem->SetValue(m_operation.c_str());
        } else {
            if (operationItem)
                operationItem->SetValue("Flash Erase,Program,Verify,Secure");
            m_operation = "Erase,Program,Verify,Secure";
        }
        const char* text = "JEDEC file is secured, Promwright will default operation to use secure.\n";
        ShowStatusMessage(text);
        WarnAndLog(text);
    }
    // The SVF is written privately and replaces the target only when it is
    // complete: a failed run leaves an older file as it was.
    const std::string staged = platform::PrivateTempFolder() + "/output.svf";
    struct RemoveStaged {
        std::string path;
        ~RemoveStaged() { RemoveFile(path); }
    } staging{staged};
    platform::AtomicFile out;
    // The chain stops at the first failure, so the target is not opened until the staged SVF has
    // been written in full, and nothing replaces it before Commit.
    if (WriteSVFFile(algorithm, staged) < 0 || !out.Open(m_output) || !out.CopyFrom(staged) || !out.Commit()) {
        // An output the system refused says why.
        const std::string text = "Failed to build SVF file.\n" + (out.GetError().empty() ? "" : out.GetError() + "\n");
        ShowStatusMessage(text.c_str());
        ErrorAndLog(text.c_str());
        return -1;
    }
    const std::string done = "The following file was generated successfully: \n" + m_output + "\n";
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return 0;
}

// Checks the choices one by one, each failure with its own message and exit code, then copies them
// into members for BuildSVF. The members outlive a run, so what an earlier run left has to be
// cleared or overwritten here.
int CGenerateSVF::Generate()
{
    m_data.reset();
    BusyCursor busy;
    CTextDoc* input = GetInputFile(0);
    if (!input) {
        WarnAndLog("Please select an input file.");
        return kExitWrongArgument;
    }
    m_input = input->GetName();
    CSettingDevice* item = input->GetDeviceSetting();
    if (!item || item->GetValue() == "??????" || !item->GetDevice()) {
        WarnAndLog(("Please select device for input file " + input->GetName() + ".").c_str());
        // The -lever switch changes the exit code alone, not the message. It is set by
        // RunCommandLine and stays false for the window.
        return m_lever ? kExitDeviceUnsettled : kExitNoDevice;
    }
    DeviceInfo& device = *item->GetDevice();
    // Placed before the later returns, so that whichever of them is taken, the device gets its
    // values back.
    RestoreDevice restore{device};
    m_codeName = device.GetCodeName() ? device.GetCodeName() : "";
    m_family = device.GetFamily() ? device.GetFamily() : "";
    // An encrypted ISC file's fuse count is its cipher's: the device it
    // names takes that count for this run, and its own back afterwards.
    std::unique_ptr<RestoreDevice> restoreNamed;
    // The extension is tested first, so the file is examined for encryption only if it is an ISC
    // file.
    if (LowerFileExtension(m_input) == ".isc" && GetEncrytedFromFile(m_input.c_str()) > 0) {
        BCString fileName;
        GetDeviceNameFromFile(fileName, m_input.c_str());
        std::string name = fileName.c_str() ? fileName.c_str() : "";
        if (DeviceInfo* named = name.empty() ? nullptr : EncryptedFileDevice(m_owner->GetDeviceList(), name)) {
            const unsigned long fuses = GetISCFuseCountByFilename(m_input.c_str());
            // The guard must exist before the fuse count is changed. It lives outside this block
            // because the changed values are needed until BuildSVF has returned.
            restoreNamed.reset(new RestoreDevice{*named});
            named->SetFuseNumber(static_cast<uint32_t>(fuses));
            // The test prevents a division by zero. A count of 100000 with an address length of
            // 500 gives a data length of 200, and a remainder would be dropped.
            if (named->GetAddressLength() != 0)
                named->SetDataLength(static_cast<uint32_t>(fuses / named->GetAddressLength()));
        }
    }
    m_packageType.clear();
    // The first package stands for the device. Without one the text stays empty, and BuildSVF
    // passes a null type on.
    if (device.GetDevicePackage() && device.GetDevicePackage()->GetPackage(0))
        m_packageType = device.GetDevicePackage()->GetPackage(0)->GetType();
    CSettings* operationItem = CSettings::FindChild(item, "SettingOperation");
    m_operation = operationItem ? operationItem->GetValue() : "";
    if (operationItem && (m_operation.empty() || m_operation == kNoOperation)) {
        WarnAndLog(("The algorithm of the device " + m_codeName + " runs none of the SVF operations.").c_str());
        return kExitWrongArgument;
    }
    if (!GetOutputFile(0)) {
        WarnAndLog("Please select an output file.");
        return kExitWrongArgument;
    }
    m_output = GetOutputFile(0)->GetName();
    // The question and the location check come before any building, so a refusal costs no work and
    // leaves the existing output as it is.
    if (!ConfirmOverwrite(m_output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(m_output.c_str()))
        return kExitOutputLocation;
    StatusAndLog("Generating SVF File.....");
    m_checksum = ChecksumText(m_input);
    return BuildSVF(device, operationItem) < 0 ? kExitSvfBuild : kExitOk;
}

// Reads one ON or OFF switch into its setting. Returns true when the switch is absent, leaving the
// setting untouched, and otherwise reports a missing or unknown value as a command line error.
// Case is ignored. The value goes in front of the text in invalid, so "maybe" gives "maybe is an
// invalid -comment option."
bool CGenerateSVF::OnOffOption(const char* option, CSettings* item, const char* missing, const char* invalid,
                               const char* announce)
{
    PromwrightMainWindow& w = *m_owner;
    if (!w.HasCommandLineOption(option))
        return true;
    std::string value;
    w.GetCommandLineValue(value, option, nullptr);
    const std::string v = ToLower(value);
    if (value.empty())
        return CommandLineError(missing, kExitWrongArgument);
    if (v != "on" && v != "off")
        return CommandLineError(value + invalid, kExitWrongArgument);
    item->SetValue(v == "on" ? "ON" : "OFF");
    InformAndLog((std::string(announce) + (v == "on" ? "ON" : "OFF")).c_str());
    return true;
}

// Works through the command line in stages: open the input, add the output, settle the operation,
// set the switches, check the device, then run. A stage that fails returns at once, so nothing is
// generated from half-read options.
void CGenerateSVF::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    InformAndLog("Generating SVF.....");
    const std::string dev = CommandLineDevice();
    std::string input;
    w.GetCommandLineValue(input, "-if", "-infile");
    if (input.empty()) {
        CommandLineError("Input data file was not specified.", kExitWrongArgument);
        return;
    }
    CTextDoc* doc = OpenCommandLineInput(input, true);
    if (!doc || !AddCommandLineOutput(input, ".svf"))
        return;
    std::string code;
    w.GetCommandLineValue(code, "-operation", "-op");
    if (code.empty()) {
        CommandLineError("Missing operation", kExitWrongArgument);
        return;
    }
    static const std::pair<const char*, const char*> operations[] = {
        {"jpv", "Erase,Program,Verify"},
        {"jv", "Verify Only"},
        {"jpvs", "Erase,Program,Verify,Secure"},
        {"jvid", "Verify ID"},
        {"je", "Erase Only"},
        {"xflash jpv", "XFLASH Erase,Program,Verify"},
        {"xflash jpvs", "XFLASH Erase,Program,Verify,Secure"},
        {"xflash jps", "XFLASH Erase,Program,Secure"},
        {"xflash jv", "XFLASH Verify Only"},
        {"xflash je", "XFLASH Erase Only"},
    };
    // Stays null if no code matches. The typed code is compared in lower case, so the codes in the
    // table must be lower case too. An XFLASH code contains a space and has to arrive as one
    // value.
    const char* operation = nullptr;
    for (const auto& [c, op] : operations)
        if (ToLower(code) == c)
            operation = op;
    if (!operation) {
        CommandLineError(code + " is an unrecognized operation.", kExitWrongArgument);
        return;
    }
    if (CSettings* item = CSettings::FindChild(doc->GetDeviceSetting(), "SettingOperation")) {
        // The item offers what the device's family can run (XFLASH forms only
        // for XFLASH families); anything else would fail inside the run.
        bool offered = false;
        for (int i = 0; !offered && i < item->GetChoiceCount(); ++i)
            offered = std::string(item->GetChoice(i)) == operation;
        if (!offered) {
            DeviceInfo* device = doc->GetDeviceSetting()->GetDevice();
            const std::string name = device && device->GetCodeName() ? device->GetCodeName() : "";
            const std::string family = device && device->GetFamily() ? device->GetFamily() : "";
            CommandLineError(std::string("The operation ") + operation + " is not offered for the device of the file "
                                 + input
                                 + (name.empty() ? std::string(".")
                                                 : ": the SVF algorithm of " + name + " (family " + family
                                                       + ") cannot run it."),
                             kExitWrongArgument);
            return;
        }
        item->SetValue(operation);
    }
    InformAndLog((std::string("Operation: ") + operation).c_str());

    // The guard clears the flag on every return below, including the one after the run. If it
    // stayed set, the RESET setting would no longer follow Rev C.
    m_readingCommandLine = true;
    struct Done {
        bool& flag;
        ~Done() { flag = false; }
    } done{m_readingCommandLine};
    if (w.FindCommandLineOption("-skip") > 0) {
        m_skip->SetValue("ON");
        InformAndLog("Skip Verify: ON");
    }
    if (w.FindCommandLineOption("-c") > 0) {
        m_revC->SetValue("ON");
        InformAndLog("Revision C: ON");
    }
    if (w.FindCommandLineOption("-reset") > 0) {
        m_reset->SetValue("ON");
        InformAndLog("Write RESET: ON");
    }
    if (!OnOffOption("-comment", m_comments, "Missing Comment value.", " is an invalid -comment option.",
                     "Write Comments: "))
        return;
    // Assigned in both cases, so no earlier value lingers, and set before the device check and the
    // run because both choose their exit code by it.
    m_lever = w.FindCommandLineOption("-lever") > 0;
    if (m_lever)
        InformAndLog("qorLEVER: ON");
    if (!OnOffOption("-rev_d", m_revD, "Missing Revision D value.", " is an invalid Revision D value.",
                     "Revision D: "))
        return;
    // A device given on the command line must agree with the one of the opened file. Without the
    // option the file's own device is used.
    if (!dev.empty() && !doc->CheckDevice(dev.c_str())) {
        w.SetExitCode(m_lever ? kExitDeviceUnsettled : kExitDeviceMismatch);
        return;
    }
    GenerateForCommandLine();
}

// One alternative of a longer usage text: the closing "> |" leads on to the next, so the layout
// and the line ends have to fit its neighbours.
std::string GetSvfUsageSynopsis()
{
    return "                          < -svf [ -of \"<Data File Path>\" ]\r\n"
           "                                 [ -skip ] [ -c ] [ -reset ] [ -lever ] [-rev_d]\r\n"
           "                          > |\r\n";
}

// The return codes in this text are typed in by hand and not built from the exit code constants,
// so a change to those constants needs one here.
std::string GetSvfOptionHelp()
{
    return "          -svf:\t \t   Generate SVF file.\r\n"
           "               -of \"<Data File Path>\":\tIndicates the output file path.  If the file path includes "
           "spaces, \r\n"
           "\t\t\t   enclose the path in quotes.  Optional. Default file name is the same name as \r\n"
           "\t\t\t   the input file. SVF files should end with the *.svf extension.\r\n"
           "               -comment:\t < ON | OFF >  Generates an SVF with or without the headers and comments. "
           "Optional.\r\n"
           "               -skip:\t   Generates an SVF without the verify portion. Optional.\r\n"
           "               -c:\t   Uses RUNTEST format from SVF revsion C. Optional.Default is revision D SVF "
           "file.\r\n"
           "               -reset:     Write RESET in SVF file. Optional.\r\n"
           "               -lever:     This option should only be called by qorLEVER to return a value of 5 if the "
           "device name is\r\n"
           "\t\t\t   not found in the database.  Without this option, the return code will be -23. Optional.\r\n";
}
