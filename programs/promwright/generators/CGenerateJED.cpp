/*
 * Turns one ISC, bitstream or JEDEC input into a JEDEC file, with SvpData as the common form
 * between reading and writing. Which settings exist depends on the input and its device:
 * AcceptDevice makes or drops the encryption item, while InputFileAdded and OnSettingChanged
 * manage the USERCODE item and the overwrite item beneath it. Generate reads the input by document
 * type, cleans the comment, optionally encrypts, applies the USERCODE choice and writes. It
 * changes values on the device object for some of these steps and has to put them back.
 * RunCommandLine sets the same items from options before the shared run starts Generate.
 */
#include "programs/promwright/generators/CGenerateJED.h"

#include <filesystem>
#include <system_error>

#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPFrameModel.h"
#include "bitstream/XFPObjectFactory.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/FamilyList.h"
#include "fusedata/SvpData.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/Documents.h"
#include "programs/promwright/app/EncryptionKeys.h"
#include "programs/promwright/app/ExitCodes.h"
#include "programs/promwright/app/MessageSinks.h"
#include "programs/promwright/app/PromwrightMainWindow.h"
#include "programs/promwright/app/Settings.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"

using namespace promwright;

namespace {

// Status line, log and error: every caller ends the run with a failure.
void Report(const std::string& text)
{
    ShowStatusMessage(text.c_str());
    ErrorAndLog(text.c_str());
}

// A JEDEC file this program encrypted holds no fuse map to convert (its
// fuse count is the cipher's, no device's): said so, not looked up.
bool RefusedAsEncrypted(const std::string& path)
{
    // Only a result above zero counts as encrypted. Zero and negative results let the file go on
    // to the normal reading steps, which report their own errors.
    if (GetEncrytedFromFile(path.c_str()) <= 0)
        return false;
    Report("The file " + path + " is encrypted! Promwright cannot convert this file.");
    return true;
}

// Every "--" goes with the blanks and line ends right after it.
std::string CleanComment(std::string text)
{
    // The search starts again from the front after each removal, so runs of dashes go too: "----"
    // loses two characters, then the other two. "-- \n-- Name" becomes "-- Name" and then "Name".
    // Each pass removes at least two characters, so the loop ends.
    for (size_t at = text.find("--"); at != std::string::npos; at = text.find("--")) {
        size_t end = at + 2;
        while (end < text.size() && (text[end] == '\t' || text[end] == '\n' || text[end] == '\r' || text[end] == ' '))
            ++end;
        text.erase(at, end - at);
    }
    return text;
}

// One matching mode is enough. A device without a family object counts as having no security mode.
bool HasSecurityMode(DeviceInfo& device)
{
    FamilyList* family = device.GetFamilyObject();
    if (!family)
        return false;
    for (const std::string& mode : family->GetListProgrammingModeControl())
        if (mode == "SECURITY" || mode == "SECKEYS" || mode == "SECPRODUCT")
            return true;
    return false;
}

} // namespace

CGenerateJED::CGenerateJED(PromwrightMainWindow* owner) : CGenerateFile(owner)
{
    // Must be filled before SetInputFileRules, which makes one rule from each extension in this
    // list.
    m_knownExtensions = {".jed", ".isc", ".bit", ".rbt"};
    SetInputFileRules();
    SetOutputFileRules();
}

CGenerateJED::~CGenerateJED()
{
    DeleteDocuments();
    DeleteItems();
}

void CGenerateJED::DeleteItems()
{
    // The overwrite item was made beneath the USERCODE item, so it goes first, while its parent
    // still stands. The pointers are cleared because CreateOverwrite, InputFileAdded and
    // AcceptDevice use null to decide whether to make an item.
    delete m_overwrite;
    m_overwrite = nullptr;
    delete m_usercode;
    m_usercode = nullptr;
    delete m_encryption;
    m_encryption = nullptr;
}

void CGenerateJED::SetInputFileRules()
{
    // One input file of any kind the generator reads.
    m_inputRules.Clear();
    for (const std::string& e : m_knownExtensions)
        m_inputRules.AddFileType(1, e.c_str());
    // The rules above allow one file for each extension, which alone would admit a .jed beside a
    // .bit. This limit holds the total to one, and Generate relies on it by reading only input 0.
    m_inputRules.SetMaxFileCount(1);
}

void CGenerateJED::SetOutputFileRules()
{
    m_outputRules.Clear();
    m_outputRules.AddFileType(1, ".jed");
}

bool CGenerateJED::IsValidKey(const char* key, bool hexForm)
{
    return key && IsValidKeyText(key, hexForm);
}

// Refuses nothing but a null setting. Its main work is to keep the encryption item in step with
// the device: present for a security-capable device outside the Juvo2 family, gone otherwise.
bool CGenerateJED::AcceptDevice(CSettingDevice* setting)
{
    if (!setting)
        return false;
    if (!setting->HasDevice()) {
        WarnAndLog("Failed to determine the device from the data file.  Please select the device.");
        return true;
    }
    DeviceInfo* device = setting->GetDevice();
    if (HasSecurityMode(*device))
        m_security = true;
    if (m_security && !IsJuvo2Family(device->GetFamily())) {
        // An existing item is kept, so a key or ON state already entered is not lost when a device
        // is accepted again.
        if (!m_encryption) {
            m_encryption = new CSettingDunor2Encryption(m_owner->GetSettingsItem(), "Encryption");
            m_encryption->SetPartName(device->GetName());
        }
        return true;
    }
    // Reached without a security mode or for a Juvo2 family device. The pointer must become null,
    // since Generate and RunCommandLine take a non-null item as leave to encrypt or to read the
    // key options.
    delete m_encryption;
    m_encryption = nullptr;
    return true;
}

// Can be called at any time: it does nothing when the item exists or when there is no USERCODE
// item to hang it on. A new item starts at OFF.
void CGenerateJED::CreateOverwrite()
{
    if (m_overwrite || !m_usercode)
        return;
    m_overwrite = CSettings::Make(m_usercode, "Overwrite USERCODE with Checksum", {"ON", "OFF"}, "OFF");
}

void CGenerateJED::InputFileAdded(CTextDoc* doc)
{
    const std::string& type = doc->GetDocumentType();
    CSettingDevice* device = doc->GetDeviceSetting();
    // An ISC input offers no USERCODE, overwrite or encryption choice, so items left from an
    // earlier input are removed. Generate then finds null pointers and treats all three as not
    // asked for.
    if (type == "ISC Document") {
        m_package = device ? new CSettingPackage(device, *m_owner) : nullptr;
        DeleteItems();
        return;
    }
    if (type != "BIT Document" && type != "RBT Document" && type != "JED Document")
        return;
    if (device) {
        // A bitstream uses the package item already beneath its device setting, or null when there
        // is none of that type. A JEDEC file gets a new one. DeleteItems does not touch the
        // package item, which hangs under the device.
        m_package = dynamic_cast<CSettingPackage*>(CSettings::FindChild(device, "SettingPackage"));
        if (type == "JED Document")
            m_package = new CSettingPackage(device, *m_owner);
    }
    if (!m_usercode) {
        m_usercode = CSettings::Make(m_owner->GetSettingsItem(), "USERCODE", {"ON", "OFF"}, "ON");
        // Registered so that OnSettingChanged hears when USERCODE is switched and can add or
        // remove the overwrite item.
        m_usercode->AddHandler(this);
    }
    CreateOverwrite();
}

// Overwriting makes sense only while a USERCODE is written, so the item exists only while USERCODE
// is ON. Switching OFF and ON again gives a fresh item at its OFF default, not the earlier choice.
void CGenerateJED::OnSettingChanged(CSettings* item)
{
    if (!item || item != m_usercode)
        return;
    if (item->GetValue() == "ON") {
        CreateOverwrite();
    } else {
        delete m_overwrite;
        m_overwrite = nullptr;
    }
}

int CGenerateJED::Generate()
{
    BusyCursor busy;
    CTextDoc* input = GetInputFile(0);
    if (!input) {
        WarnAndLog("Please select an input file.");
        return kExitFileMissing;
    }
    if (!GetOutputFile(0)) {
        WarnAndLog("Please select an output file.");
        return kExitFileMissing;
    }
    // A missing key is caught before the user is asked about overwriting and before any conversion
    // work. CheckKeyGiven is reached only with encryption ON and a key item present.
    if (m_encryption && m_encryption->IsOn() && m_encryption->GetKeyItem()
        && !promwright::CheckKeyGiven(m_encryption->GetKeyItem()->GetKeyText()))
        return kExitWrongArgument;
    const std::string output = GetOutputFile(0)->GetName();
    if (!ConfirmOverwrite(output.c_str()))
        return kExitOverwriteRefused;
    if (!CheckWriteLocation(output.c_str()))
        return kExitWorkingDirectory;
    CSettingDevice* item = input->GetDeviceSetting();
    if (!item || ToLower(item->GetValue()) == "??????" || !item->GetDevice()) {
        WarnAndLog(("Please select device for input file " + input->GetName() + ".").c_str());
        return m_lever ? kExitDeviceUnsettled : kExitNoDevice;
    }
    DeviceInfo* device = item->GetDevice();
    // Starts from the device's backup values, so changes left on the shared device object by
    // earlier work do not affect this run.
    device->RestoreDeviceBackupValue();
    if (RefusedAsEncrypted(input->GetName()))
        return kExitInvalidFile;
    // A device with no communication type counts as not JTAG. The flag goes to the codecs and also
    // selects which of the two UES lengths is changed and restored below.
    const bool jtag = ToLower(device->GetComm() ? device->GetComm() : "") == "jtag";
    StatusAndLog("Generating JEDEC.....");
    SvpData data;
    std::string comment;
    // Stays false for an ISC input; only the bitstream and JEDEC branches read the overwrite
    // setting.
    bool overwrite = false;
    const std::string start = m_owner->GetStartDirectory();
    const std::string work = m_owner->GetWorkingDirectory();
    const std::string dbDir = m_owner->GetDatabaseDirectory();
    const std::string& type = input->GetDocumentType();
    // The JEDEC writer replaces a file only when it is complete, so a failed
    // run leaves an older file of that name as it was: nothing to delete.
    const std::string failed = "Failed to generate file " + output + ".\n";
    if (type == "ISC Document") {
        if (ISC2SVFPlus(input->GetName().c_str(), device, jtag, &data, start.c_str(), work.c_str(), nullptr,
                        dbDir.c_str(), static_cast<BObjList*>(nullptr), nullptr, nullptr)
            < 0) {
            Report(failed);
            return kExitJedecWriter;
        }
        comment = CleanComment(data.GetComment());
    } else if (type == "BIT Document" || type == "RBT Document") {
        FamilyList* family = device->GetFamilyObject();
        const char* tpl = family ? family->GetBitstreamModelTemplate() : nullptr;
        // The template decides how the frames are modelled, so a device with none, an empty one or
        // an unknown one cannot be converted from a bitstream.
        if (!tpl || !*tpl || std::string(tpl) == "Unknown Template") {
            Report(std::string("The device ") + device->GetCodeName() + " does not support conversion to JEDEC.\n");
            return kExitJedecWriter;
        }
        XFPBitstreamModel model;
        // A bitstream that gives no model gives no fuse data either.
        if (XFPObjectFactory::CreateConfigBitstreamModel(model, *device, m_owner->GetLogFile(), input->GetName().c_str())
            < 0) {
            Report(failed);
            return kExitModelResult;
        }
        comment = model.GetComment();
        if (std::string(tpl) == "Juvo2 Template") {
            if (model.Compress(eCompressOn, true) < 0) {
                Report("Failed to compress file " + output + ".\n");
                return kExitModelResult;
            }
            // Both frames are turned into no-operations where they exist; a missing frame is
            // skipped. The CRC is worked out again after each change, because the old value no
            // longer fits the altered frames.
            for (const char* name : {"Verify ID Frame", "Program Security Frame"})
                if (XFPFrameModel* frame = model.GetFrame(name)) {
                    frame->SetNOOP();
                    if (model.AutoCalculateCRC() < 0)
                        return kExitOverwriteRefused;
                }
        }
        if (!model.GetSvpData(data)) {
            Report(failed);
            return kExitModelResult;
        }
        overwrite = m_overwrite && m_overwrite->IsOn();
    } else if (type == "JED Document") {
        std::string header;
        // For a JEDEC input the comment is not taken from the fuse data but from header text built
        // for the input's path. CleanComment then strips its "--" marks.
        BuildISCHeader(header, nullptr, 0, nullptr, input->GetName().c_str(), 0, nullptr);
        if (JEDEC2SVFPlus(input->GetName().c_str(), device, jtag, &data, start.c_str(), work.c_str(), nullptr,
                          dbDir.c_str())
            < 0) {
            Report(failed);
            return kExitJedecWriter;
        }
        comment = CleanComment(header);
        overwrite = m_overwrite && m_overwrite->IsOn();
    } else {
        Report("The file " + input->GetName() + " is not a supported input file type.");
        return kExitInvalidFile;
    }
    // In a JEDEC file an asterisk ends a field, so one inside the comment would cut it short and
    // the rest would be read as further fields. "rev*2" becomes "rev 2".
    for (char& c : comment)
        if (c == '*')
            c = ' ';
    const bool encrypt = m_encryption && m_encryption->IsOn();
    // Runs after the comment is cleaned and before SetComment, because the comment is handed over
    // by pointer and may be changed by the encryption.
    if (encrypt && XFPObjectFactory::Dunor2Encrypt(&data, m_encryption->GetKey(), &comment, device,
                                                   m_owner->GetLogFile())
                       < 0) {
        // A fuse set that could not be encrypted is never written as if it were.
        device->RestoreDeviceBackupValue();
        Report(failed);
        return kExitModelResult;
    }
    data.SetComment(comment.c_str());
    bool lengthChanged = false;
    unsigned savedLength = 0;
    // Encryption takes precedence: the checksum overwrite is forced off and the USERCODE setting
    // is not looked at.
    if (encrypt) {
        overwrite = false;
    } else if (m_usercode && !m_usercode->IsOn()) {
        // With USERCODE off, both sources of the field are removed: the data field itself and the
        // length the device declares. A length of 32, for example, is saved, set to 0 while the
        // file is written, and set to 32 again afterwards.
        if (data.GetDataField("Usercode_TDI"))
            data.DeleteDataField("Usercode_TDI");
        savedLength = jtag ? device->GetjtagLogicalUESLength() : device->GetqorLogicalUESLength();
        if (jtag)
            device->SetjtagLogicalUESLength(0);
        else
            device->SetqorLogicalUESLength(0);
        lengthChanged = true;
        overwrite = false;
    }
    const char* package = m_package ? m_package->GetPackageType() : nullptr;
    const int rc = SVFPlus2JEDEC(output.c_str(), device, jtag, &data, start.c_str(), work.c_str(), package,
                                 dbDir.c_str(), PromwrightMainWindow::GetTitle(),
                                 m_commentFile.empty() ? nullptr : m_commentFile.c_str(), overwrite);
    // Both restores come before the result is tested, so a failed write cannot leave the device
    // with altered values or a zero UES length.
    if (encrypt)
        device->RestoreDeviceBackupValue();
    if (lengthChanged) {
        // Must take the same branch as the saving code above, or the saved length would land in
        // the other field.
        if (jtag)
            device->SetjtagLogicalUESLength(savedLength);
        else
            device->SetqorLogicalUESLength(savedLength);
    }
    if (rc < 0) {
        Report(failed);
        return kExitJedecWriter;
    }
    const std::string done = "File " + output + " generated successfully.";
    ShowStatusMessage(done.c_str());
    InformAndLog(done.c_str());
    return kExitOk;
}

// The caller makes sure m_encryption exists. The options form a chain in which each value names
// the next option: "-encryption" gives "-key", "-key" gives "-hex" or "-ascii", and that one gives
// the key text. Without "-encryption" it returns true and changes nothing.
bool CGenerateJED::ReadEncryptionOptions()
{
    PromwrightMainWindow& w = *m_owner;
    std::string value;
    w.GetCommandLineValue(value, "-encryption", nullptr);
    if (value.empty())
        return true;
    if (ToLower(value) != "-key")
        return CommandLineError(value + " is an invalid Encryption syntax.", kExitWrongArgument);
    m_encryption->SetValue("ON");
    InformAndLog("Encryption: ON");
    w.GetCommandLineValue(value, "-key", nullptr);
    const std::string form = ToLower(value);
    if (form != "-hex" && form != "-ascii")
        return CommandLineError(value + " is an invalid Encryption syntax.", kExitWrongArgument);
    const bool hex = form == "-hex";
    std::string key;
    w.GetCommandLineValue(key, hex ? "-hex" : "-ascii", nullptr);
    // The key is checked in the form it was given in before it is stored. Messages show
    // MaskedKey() in its place, so the key text does not reach the log.
    if (!IsValidKey(key.c_str(), hex))
        return CommandLineError(std::string(MaskedKey())
                                    + (hex ? " is not valid a HEX encryption key." : " is not valid a ASCII encryption key."),
                                kExitWrongArgument);
    m_encryption->SetKey(key, hex);
    InformAndLog((std::string("KEY: ") + MaskedKey()).c_str());
    return true;
}

void CGenerateJED::RunCommandLine()
{
    PromwrightMainWindow& w = *m_owner;
    InformAndLog("Generating JED.....");
    CommandLineDevice();
    std::string input;
    w.GetCommandLineValue(input, "-if", "-infile");
    if (input.empty()) {
        CommandLineError("Input data file was not specified.", kExitWrongArgument);
        return;
    }
    InformAndLog(("Reading Input File: " + input).c_str());
    // Readability is tested first so that a missing file goes on to OpenCommandLineInput, which
    // reports it. An encrypted file stops here, before its fuse count is used to look for a
    // device.
    if (IsFileReadable(input.c_str()) && RefusedAsEncrypted(input)) {
        w.SetExitCode(kExitInvalidFile);
        return;
    }
    // The input was announced above, so the helper is told not to do it again. The order matters:
    // opening the input creates the setting items that the options below change.
    if (!OpenCommandLineInput(input, false) || !AddCommandLineOutput(input, ".jed"))
        return;
    std::string value;
    w.GetCommandLineValue(m_commentFile, "-comment", nullptr);
    if (!m_commentFile.empty()) {
        if (!IsFileReadable(m_commentFile.c_str())) {
            CommandLineError("Comment file " + m_commentFile + " does not exists.", kExitFileMissing);
            return;
        }
        InformAndLog(("Comment File: " + m_commentFile).c_str());
    }
    // Must be set before the run starts, because Generate uses it to choose the exit code for an
    // input whose device is not settled.
    m_lever = w.FindCommandLineOption("-lever") > 0;
    if (m_lever)
        InformAndLog("qorLEVER: ON");
    // Both items exist only after a bitstream or JEDEC input, so the option is not read for an ISC
    // input. When it is absent, the defaults of USERCODE ON and overwrite OFF remain, the same
    // state that "off" sets.
    if (m_usercode && m_overwrite) {
        w.GetCommandLineValue(value, "-overwriteues", nullptr);
        const std::string v = ToLower(value);
        if (v == "on") {
            // USERCODE is set before the overwrite item, which depends on it. The "disable" branch
            // sets only USERCODE, since Generate forces the overwrite off whenever USERCODE is
            // off.
            m_usercode->SetValue("ON");
            m_overwrite->SetValue("ON");
            InformAndLog("Overwrite UES: ON");
        } else if (v == "off") {
            m_usercode->SetValue("ON");
            m_overwrite->SetValue("OFF");
            InformAndLog("Overwrite UES: OFF");
        } else if (v == "disable") {
            m_usercode->SetValue("OFF");
            InformAndLog("Overwrite UES: DISABLE");
        } else if (!v.empty()) {
            CommandLineError(value + " is an invalid Overwrite UES value.", kExitWrongArgument);
            return;
        }
    }
    // Comes after the input is opened, since the encryption item depends on the device. Without
    // that item the encryption options are not read.
    if (m_encryption && !ReadEncryptionOptions())
        return;
    GenerateForCommandLine();
}

std::string GetJedUsageSynopsis()
{
    return "                          < -jed [ -of \"< Data File Path >\" ]\r\n"
           "                                 [ -overwriteues < on | off | disable > ]\r\n"
           "                                 [ -comment \"<Arguement File Path>\" ]\r\n"
           "                                 [ -lever ]\r\n"
           "                          > |\r\n";
}

std::string GetJedOptionHelp()
{
    return "          -jed:            Generate JEDEC file.\r\n"
           "               -of \"<Data File Path>\":  Indicates the output file path. If the file path includes "
           "spaces,\r\n"
           "                           enclose the path in quotes. Optional. Default file name is the same name as the "
           "input file.\r\n"
           "               -overwriteues:  \"Off\" generates a JEDEC file with the usercode from the input file, and "
           "must be\r\n"
           "                           used if the qorLEVER \"Use Checksum as USERCODE default\" global is not "
           "selected.\r\n"
           "                           This is the default if the -overwriteues option is not included in the command "
           "line.\r\n"
           "                           \"On\" generates a JEDEC file with the usercode overwritten with the JEDEC'sfuse "
           "checksum,\r\n"
           "                           and must be used if the qorLEVER \"User Checksum as USERCODE default\" is "
           "selected.\r\n"
           "                           \"Disable\" generates a JEDEC file without a U field (usercode) in the JEDEC "
           "file,\r\n"
           "                           and must be used if the qorLEVER \"USERCODE Disabled\" is selected.\r\n"
           "               -comment \"<Arguement File Path>\": NOTE: For internal use only. Indicates the arguement "
           "list file path\r\n"
           "                           from qorLEVER. If the file path includes spaces, enclose the patch in quotes. "
           "Used only with\r\n"
           "                           bitstream (.bit or .rbt) in put data files.\r\n"
           "               -lever:     This option should only be called by qorLEVER to return a value of 5 if the "
           "device name is not\r\n"
           "                           found in the database. Without this option, the return code will be -23. "
           "Optional.\r\n";
}
