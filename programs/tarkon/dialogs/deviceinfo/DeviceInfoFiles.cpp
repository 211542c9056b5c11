// The Device Information dialog's files: the data file and the
// instruction register length, the BSDL and I/O vector files with the
// custom I/O vector, and the advanced settings.
#include <cstdio>
#include <cstdlib>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/chainview/ChainText.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/chainview/DeviceMenu.h"
#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using chainview::Has;
using chainview::LowerExtension;

namespace {

using deviceinfo::kZev;

// The browse handlers add their default extension only when this is false: "chain" becomes
// "chain.SVF", while "chain.txt" stays as it is.
bool HasAnyExtension(const std::string& path)
{
    return !LowerExtension(path).empty();
}

// The comparison is exact against a lowered extension, so the entries must be in lower case and
// include the dot, as in ".stp".
bool ExtensionIs(const std::string& path, std::initializer_list<const char*> lower)
{
    const std::string ext = LowerExtension(path);
    for (const char* e : lower)
        if (ext == e)
            return true;
    return false;
}

// The pin count of a package name: the number before its first "-".
int PinCountOf(const std::string& package)
{
    // atoi stops at the first character that is no digit: "256-ball" gives 256, while a name with
    // letters in front, such as "TQ144-x", gives 0. A name without a dash gives 0 too.
    const std::size_t dash = package.find('-');
    if (dash == std::string::npos)
        return 0;
    return std::atoi(package.substr(0, dash).c_str());
}

// The bytes of a bit buffer of length bits, one element per bit, element 0
// the lowest bit; byte 0 is read first, most significant bit first, after
// the spare high bits of byte 0.
std::vector<std::uint8_t> UnpackBits(const std::vector<std::uint8_t>& bytes, int length)
{
    std::vector<std::uint8_t> bits(static_cast<std::size_t>(length > 0 ? length : 0), 0);
    // With length 10 the buffer has 2 bytes and spare is 6: the first bit read is bit 1 of byte 0
    // and goes to element 9, and the last is bit 0 of byte 1 and goes to element 0. The outer
    // remainder turns 8 into 0 when the length is a multiple of 8.
    const int spare = (8 - length % 8) % 8;
    for (int i = 0; i < length; ++i) {
        const int at = spare + i; // position from the top of byte 0
        const std::size_t byte = static_cast<std::size_t>(at / 8);
        const int bit = 7 - at % 8;
        // A buffer shorter than the length is allowed: bits beyond its end keep the 0 they were
        // filled with.
        if (byte < bytes.size())
            bits[static_cast<std::size_t>(length - 1 - i)] = static_cast<std::uint8_t>(bytes[byte] >> bit & 1);
    }
    return bits;
}

// Mirrors a byte, bit 0 going to bit 7 and so on: 0x40 becomes 0x02 and 0x03 becomes 0xC0.
std::uint8_t Reversed(std::uint8_t b)
{
    std::uint8_t r = 0;
    for (int i = 0; i < 8; ++i)
        if (b >> i & 1)
            r = static_cast<std::uint8_t>(r | 1 << (7 - i));
    return r;
}

// The editor's packed result as the dialog keeps it: the last element gives
// byte 0, each element's bits in the reverse order.
std::vector<std::uint8_t> RepackResult(const std::vector<std::uint8_t>& result, int length)
{
    // For length 10 there are 2 bytes, and the result {0x03, 0x40} becomes {0x02, 0xC0}. Elements
    // beyond n are ignored; if the result is too short, the leading bytes stay 0. This is the
    // layout UnpackBits reads.
    const std::size_t n = static_cast<std::size_t>(length > 0 ? (length + 7) / 8 : 0);
    std::vector<std::uint8_t> bytes(n, 0);
    for (std::size_t k = 0; k < n && k < result.size(); ++k)
        bytes[n - 1 - k] = Reversed(result[k]);
    return bytes;
}

// Two digits are written for each byte, zeros included, so {0x02, 0xC0} gives "0x02C0". An empty
// buffer gives "0x" alone.
std::string HexText(const std::vector<std::uint8_t>& bytes)
{
    std::string text = "0x";
    char pair[3];
    for (std::uint8_t b : bytes) {
        std::snprintf(pair, sizeof pair, "%.2X", b);
        text += pair;
    }
    return text;
}

// Both callers test for a length below 1 first, so the empty text is never shown.
std::string IRLengthMessage(int length)
{
    return length < 1 ? "Failed to read the Instruction Length.\r\n" : "";
}

} // namespace

// --- The data file and the instruction register length -------------------

void DeviceInfoModel::FillStaplActions(const std::string& path, bool browse)
{
    // Fills the operation list from the actions of a STAPL file. With browse set the file has just
    // been chosen, so the first action is selected. Otherwise the operation already held is looked
    // up, with the first entry as the fallback. If the file can't be opened, browsing reports it
    // and leaves the list alone, while the other case just adds "Bypass".
    bool opened = false;
    const std::vector<std::string> actions = chainview::StaplFileActionNames(path, opened);
    if (!opened) {
        if (browse) {
            BoxAndLog("Failed to read the Action List.\r\n");
            return;
        }
        AddItem(kDiOperation, "Bypass");
    } else {
        ResetList(kDiOperation);
        for (const std::string& a : actions)
            AddItem(kDiOperation, a);
        // "Bypass" is offered here, but index -1 selects no entry, so the user has to pick it
        // deliberately.
        if (browse && actions.empty()) {
            Box("File " + path + ": No Action detected.");
            AddItem(kDiOperation, "Bypass");
            SelectItem(kDiOperation, -1);
            return;
        }
        // "Bypass" goes in last so that the file's own first action is at index 0, the one
        // browsing selects.
        AddItem(kDiOperation, "Bypass");
    }
    if (browse) {
        SelectItem(kDiOperation, 0);
        return;
    }
    const int at = FindExact(kDiOperation, m_strOperation);
    SelectItem(kDiOperation, at >= 0 ? at : 0);
}

void DeviceInfoModel::OnBrowseDataFile()
{
    // The read-back and mask files belong to the data file they were chosen with, so each branch
    // clears them once it has stored a new path.
    const auto clearReadBack = [this] {
        m_strReadBackFile.clear();
        m_strMaskFile.clear();
        SetText(kDiReadBackFile, "");
        SetText(kDiMaskFile, "");
    };
    // The kind decides the handling: 1 is SVF, 2 is STAPL, and for other kinds the file request
    // depends on the access mode, cable, operation and family.
    if (m_nDataFileKind == 1) {
        const std::optional<std::string> chosen =
            m_requests.ChooseFile({"Open  SVF  File", "SVF (*.svf)|*.svf|ALL (*.*)|*.*||", "SVF", false, true, false});
        if (!chosen)
            return;
        std::string path = Trimmed(*chosen);
        if (!HasAnyExtension(path))
            path += ".SVF";
        PutText(kDiDataFile, path);
        clearReadBack();
        // The path is kept even if no length can be read from the file; only the length field then
        // stays unchanged.
        const int n = GetSvfIRLength(path);
        if (n < 1)
            BoxAndLog(IRLengthMessage(n));
        else
            SetIRLengthText(static_cast<unsigned>(n));
        return;
    }
    if (m_nDataFileKind == 2) {
        const std::optional<std::string> chosen =
            m_requests.ChooseFile({"Open  STAPL  File", "STAPL (*.stp;*.jam)|*.stp;*.jam||", "STP", false, true, false});
        if (!chosen)
            return;
        const std::string path = Trimmed(*chosen);
        // A name typed with another extension is dropped silently, before the path or the other
        // file fields have been changed.
        if (path.empty() || !ExtensionIs(path, {".stp", ".jam"}))
            return;
        PutText(kDiDataFile, path);
        clearReadBack();
        const int n = GetStaplIRLength(path);
        // The length is only a convenience here: if it can't be read, the field and its import
        // button are enabled for manual entry, and the actions are still listed below.
        if (n > 0) {
            SetIRLengthText(static_cast<unsigned>(n));
        } else {
            BoxAndLog("Failed to read the Instruction Length.\r\nPlease Enter the Instruction Length for this "
                      "device.\r\n");
            Enable({kDiIRLength, kDiImportIRLength}, true);
        }
        FillStaplActions(path, true);
        return;
    }

    // The operation is taken from the control first because the choice between opening and saving
    // a file depends on it.
    m_strOperation = Text(kDiOperation);
    const char* op = m_strOperation.c_str();
    const char* family = m_strFamily.c_str();
    const bool readAndSave = IsReadandSaveInst(op) != 0;
    const DeviceList* db = m_context.g_pDeviceList.get();
    const std::string extension = db ? deviceinfo::Str(db->GetExtensionwfamilyName(family)) : "";
    const std::string& mode = m_strAccessMode;
    const bool sram = mode == "SRAM" || mode == "X-SRAM";
    FileRequest r;
    // The two helpers differ in the saving flag, which comes fourth. A file to be saved never has
    // to exist, while for opening each case decides that itself.
    const auto open = [&](const char* filter, const char* ext, bool mustExist, const char* title) {
        r = {title, filter, ext, false, mustExist, false};
    };
    const auto save = [&](const char* filter, const char* ext, const char* title) {
        r = {title, filter, ext, true, false, false};
    };
    // The first match wins, so the order counts. The flash modes come before the read-and-save
    // tests and open a file whatever the operation. The read-and-save cases then run from the
    // narrow to the general, and the last of them catches the rest, so the branches after it deal
    // only with files to be opened.
    if (mode == "SPI Flash Programming" || mode == "SPI2 Flash Programming" || mode == "SSPI Flash Programming" ||
        mode == "SSPI2 Flash Programming" || mode == "Parallel Flash Programming") {
        open("Bitstream (*.bit)|*.bit||", "Data File", false, "Open Data File");
    } else if (mode == "Dual Boot SPI Flash Programming") {
        open("PROM File (*.hex;*.mcs;*.exo;*.xtek)|*.hex;*.mcs;*.exo;*.xtek||", "Data File", false, "Open Data File");
    } else if (readAndSave && m_strCableType == "NARV Serial") {
        save("ReadBack (*.xxx)|*.xxx||", "Data File", "Save as Data File");
    } else if (readAndSave && IsJuvo2Family(family)) {
        save(sram ? "Data File (*.isc)|*.isc||" : "JED (*.jed)|*.jed||", "Read Back File", "Save as Data File");
    } else if (readAndSave && (IsNarvFamily(family) || deviceinfo::ContainsNoCase(m_strFamily, "BrenvokWembo"))) {
        save("Read Back File (*.rbka;*.rbk)|*.rbka;*.rbk||", "Read Back File", "Save as Data File");
    } else if (readAndSave && IsRovip3Family(family) && mode == "Slave SPI Interface Programming") {
        save("Read Back File (*.isc;*.rbka;*.rbk)|*.isc;*.rbka;*.rbk||", "Read Back File", "Save as Data File");
    } else if (readAndSave && IsFPGADevice(m_context, family) && Has(m_strFamily, "RAM Only")) {
        save("Read Back File (*.rbk;*.bit;*.rbka;*.rbt)|*.rbk;*.bit;*.rbka;*.rbt||", "Read Back File",
             "Save as Data File");
    } else if (readAndSave && !extension.empty()) {
        // A family pattern with both "*.jed" and "*.isc" offers both, one with "*.isc" alone
        // offers just that, and any other pattern falls back to JED.
        const bool isc = Has(extension, "*.isc");
        const char* filter = isc && Has(extension, "*.jed") ? "Data File (*.jed;*.isc)|*.jed;*.isc||"
                             : isc                           ? "Data File (*.isc)|*.isc||"
                                                             : "JED (*.jed)|*.jed||";
        save(filter, "Data File", "Save as Data File");
    } else if (readAndSave) {
        save("JED (*.jed)|*.jed||", "JED", "Save as JED File");
    } else if (m_strCableType == "NARV Serial") {
        open("Data File (*.bit;*.rbt)|*.bit;*.rbt||", "Data File", true, "Open Data File");
    } else if (IsNarvFamily(family) && IsVerifyOnlyInst(op)) {
        open("Read Back File (*.msk)|*.msk||", "Read Back File", false, "Open Data File");
    } else if (IsBurstInst(op)) {
        open("Data File (*.bit;*.rbt)|*.bit;*.rbt||", "Data File", true, "Open Data File");
    } else if (IsJuvo2Family(family) && sram) {
        open("Data File (*.bit;*.rbt)|*.bit;*.rbt||", "Data File", true, "Open Data File");
    } else if (!extension.empty()) {
        // The family's pattern serves as both label and filter: "*.jed;*.isc" gives "Data File
        // (*.jed;*.isc)|*.jed;*.isc||".
        const std::string filter = "Data File (" + extension + ")|" + extension + "||";
        r = {"Open Data File", filter, "Data File", false, true, false};
    } else {
        open("JED (*.jed)|*.jed||", "JED", true, "Open JED File");
    }
    const std::optional<std::string> chosen = m_requests.ChooseFile(r);
    if (!chosen)
        return;
    PutText(kDiDataFile, Trimmed(*chosen));
    clearReadBack();
}

void DeviceInfoModel::OnUpdateDataFile()
{
    // The path as the user chose it: a case change would name another file.
    m_strDataFile = Trimmed(Text(kDiDataFile));
    // Both values describe the contents of the previous file, so they are dropped on every update,
    // before it is known whether the new path can be read.
    m_strUsercode.clear();
    m_strChecksum.clear();
    // An unreadable path ends here without a message, so the failure box below appears only for an
    // SVF file that can be read but yields no length.
    if (LowerExtension(m_strDataFile) != ".svf" || !IsFileReadable(m_strDataFile.c_str()))
        return;
    const int n = GetSvfIRLength(m_strDataFile);
    if (n > 0) {
        // The old bypass pattern was made for another register length. Once it is empty,
        // OnAdvanced builds a new one from the length set here.
        m_strBypassInstr.clear();
        SetIRLengthText(static_cast<unsigned>(n));
    } else {
        BoxAndLog("Failed to read the Instruction Length!\r\n");
    }
}

void DeviceInfoModel::OnImportIRLength()
{
    const std::optional<std::string> chosen = m_requests.ChooseFile(
        {"Open  BSM,BSD or SVF File", "BSM (*.bsm)|*.bsm|BSD (*.bsd)|*.bsd|SVF (*.svf)|*.svf|ALL (*.*)|*.*||", "BSM",
         false, true, false});
    if (!chosen)
        return;
    const std::string path = Trimmed(*chosen);
    // Both ends are allowed. For an SVF file a length below 1 counts as a failed read and gets the
    // other message, so 0 reports the failure and 300 reports the range.
    const std::string range = "Instruction bit length should be within the boundary of 1 to 256.\r\n";
    if (LowerExtension(path) == ".svf") {
        const int n = GetSvfIRLength(path);
        if (n < 1)
            BoxAndLog(IRLengthMessage(n));
        else if (n > 256)
            BoxAndLog(range);
        else
            SetIRLengthText(static_cast<unsigned>(n));
        return;
    }
    const std::string t = GetBsdlAttribute(path, "INSTRUCTION_LENGTH");
    // The lookup returns either the value or a message in the same string. These words mark a
    // message, which is shown as it stands.
    if (Has(t, "INSTRUCTION_LENGTH") || Has(t, "Syntax") || Has(t, "File")) {
        BoxAndLog(t + "\r\n");
        return;
    }
    // Text that doesn't start with a number converts to 0 and is caught by the lower limit.
    const long n = std::strtol(t.c_str(), nullptr, 10);
    if (n > 256 || n < 1)
        BoxAndLog(range);
    else
        SetIRLengthText(static_cast<unsigned>(n));
}

// --- The BSDL and I/O vector files ----------------------------------------

void DeviceInfoModel::OnBrowseBsdl()
{
    const std::optional<std::string> chosen = m_requests.ChooseFile(
        {"Open  BSDL  File", "BSDL (*.bsm;*bsd)|*.bsm;*.bsd|ALL (*.*)|*.*||", "BSDL", false, true, false});
    if (!chosen)
        return;
    m_strBsdlFile = *chosen;
    SetText(kDiBsdlFile, m_strBsdlFile);
}

void DeviceInfoModel::OnBrowseIOVector()
{
    const std::optional<std::string> chosen =
        m_requests.ChooseFile({"Open  IOV  File", "IOV (*.iov)|*.iov|ALL (*.*)|*.*||", "IOV", false, true, false});
    if (!chosen)
        return;
    std::string path = Trimmed(*chosen);
    if (!HasAnyExtension(path))
        path += ".IOV";
    SetText(kDiIOVectorFile, path);
    m_strIOVectorFile = path;
    // A vector file names the BSDL file it was made for, and that name replaces the one in the
    // dialog. If the head can't be read, the present BSDL file stays.
    if (const std::optional<IovHead> head = IovCodec::ReadHead(path)) {
        m_strBsdlFile = head->bsdlFile;
        SetText(kDiBsdlFile, m_strBsdlFile);
    }
}

// Runs the vector editor for a custom or dynamic I/O state. It returns -1 after telling the user
// what is missing or doesn't match, and 0 otherwise. Since 0 also covers other states and a
// cancelled editor, m_bIOVectorSet is what tells whether a new vector arrived; it is cleared first
// so that an earlier success doesn't linger.
int DeviceInfoModel::EditCustomIOVector()
{
    m_bIOVectorSet = false;
    m_strIOState = Trimmed(Text(kDiIOState));
    const bool dynamic = m_strIOState == "Dynamic IO";
    if (m_strIOState != "Custom" && !dynamic)
        return 0;
    m_strPON = Text(kDiFullName);
    m_strPackage = Text(kDiPackage);
    // The editor needs a pin count, which can only come from one specific package name.
    if (m_strPackage.empty() || m_strPackage == "All") {
        Box("Please select specific package for current device.\r\n");
        return -1;
    }
    m_strPackage = Trimmed(m_strPackage);
    const int pins = PinCountOf(m_strPackage);
    if (m_strBsdlFile.empty()) {
        Box("Please enter the BSDL file.\r\n");
        return -1;
    }

    const std::string r = GetBsdlAttribute(m_strBsdlFile, "IDCODE_REGISTER");
    // A file without an ID register entry skips the whole comparison, and editing goes on.
    if (!r.empty() && !Has(r, "not found")) {
        const std::string digits = BitStringToHex(r, static_cast<int>(r.size()));
        std::uint32_t f = static_cast<std::uint32_t>(std::strtoul(digits.c_str(), nullptr, 16));
        std::string fileDigits = digits;
        // If the device isn't found, the ID the model already holds is compared with the file's
        // unmasked digits.
        if (const DeviceInfo* device = Device(m_strDeviceName)) {
            m_strComm = deviceinfo::Str(device->GetComm());
            const std::uint32_t mask = device->GetDeviceIDMask();
            std::uint32_t e = 0;
            bool chosen = true;
            // The device's own interface decides first, then the chain's, provided the device has
            // an ID for it. Otherwise the JTAG ID is used if it isn't 0.
            if (m_strComm == kZev)
                e = device->GetqorDeviceID();
            else if (m_strChainComm == kZev && device->GetqorDeviceID() != 0)
                e = device->GetqorDeviceID();
            else if (device->GetjtagDeviceID() != 0)
                e = device->GetjtagDeviceID();
            else
                chosen = false;
            // The mask goes on both sides, so bits it leaves out can't cause a mismatch. With mask
            // 0x0FFFFFFF, an ID of 0x21234043 in the file and an expected 0x01234043 both become
            // 01234043.
            if (mask != 0 && chosen) {
                e &= mask;
                f &= mask;
                char text[16];
                std::snprintf(text, sizeof text, "%.8X", static_cast<unsigned>(f));
                fileDigits = text;
            }
            // The model takes this ID before the comparison and keeps it even if the file is then
            // refused.
            m_dwDeviceID = e;
        }
        char expected[16];
        std::snprintf(expected, sizeof expected, "%.8X", static_cast<unsigned>(m_dwDeviceID));
        // The IDs are compared as text, so the file's digits must have the same form as the
        // expected ones: eight digits, letters in upper case.
        if (fileDigits != expected) {
            Box("The BSDL file is not valid for selected device.\r\nDevice ID Expected:0x" + std::string(expected) +
                " in File:0x" + fileDigits + "\r\n");
            return -1;
        }
    }

    IoVectorEdit edit;
    edit.pinCount = pins;
    edit.bsdlFile = m_strBsdlFile;
    edit.ioState = m_strIOState;
    m_strIOVectorFile = Text(kDiIOVectorFile);
    edit.ioVectorFile = m_strIOVectorFile;
    edit.fromOk = m_bInOK;
    // Mode 2 is used when no vector is held yet, mode 3 when the editor gets the present one along
    // with its length.
    if (m_ioVectorStream.empty()) {
        edit.mode = 2;
    } else {
        edit.mode = 3;
        edit.length = m_nBoundaryScanLength;
        // The editor works on one element per bit, while the model keeps packed bytes;
        // RepackResult makes the way back.
        edit.vector = UnpackBits(m_ioVectorStream, m_nBoundaryScanLength);
        // Vector and mask must have the same number of elements, so a missing mask is replaced by
        // zeros of the vector's size.
        if (dynamic)
            edit.mask = m_ioMaskStream.empty() ? std::vector<std::uint8_t>(edit.vector.size(), 0)
                                               : UnpackBits(m_ioMaskStream, m_nBoundaryScanLength);
    }
    // Cancelling takes nothing from the edit, though the state, package and file texts read from
    // the controls above stay updated.
    if (!m_requests.EditIoVector(edit))
        return 0;
    m_pIOVectorBits = edit.result;
    m_nBoundaryScanLength = edit.resultLength;
    m_strBsdlFile = edit.bsdlFile;
    m_strIOVectorFile = edit.ioVectorFile;
    SetText(kDiIOVectorFile, m_strIOVectorFile);
    if (edit.result) {
        // The hex text and the stream are made from the same repacked buffer, so a later edit can
        // unpack what the text shows.
        const std::vector<std::uint8_t> bytes = RepackResult(*edit.result, edit.resultLength);
        m_strIOVector = HexText(bytes);
        m_bIOVectorSet = true;
        if (edit.resultLength > 0) {
            m_ioVectorStream = bytes;
            m_ioVectorBits = edit.resultLength;
        }
    }
    // The LVDS text and the mask are taken over for dynamic I/O only. An empty LVDS text or a
    // missing mask keeps the earlier value.
    if (dynamic) {
        if (!edit.lvds.empty())
            m_strIOLVDS = edit.lvds;
        if (edit.resultMask) {
            const std::vector<std::uint8_t> bytes = RepackResult(*edit.resultMask, edit.resultLength);
            m_strIOVectorMask = HexText(bytes);
            m_ioMaskStream = bytes;
            m_ioMaskBits = edit.resultLength;
        }
    }
    return 0;
}

// --- The advanced settings and the SVF vendor -----------------------------

void DeviceInfoModel::OnAdvanced()
{
    // Brings the device, operation, register length and bypass pattern up to date, then passes
    // them to the advanced settings. The pattern has to be settled before the request is filled,
    // since the settings start from it. Cancelling them doesn't undo what was updated on the way.
    m_strDeviceName = Trimmed(Text(kDiDeviceName));
    m_strOperation = Text(kDiOperation);
    DeviceInfo* device = Device(m_strDeviceName);
    if (!device) {
        BoxAndLog("Please Select Device.\r\n");
        return;
    }
    // Besides returning the count, this stores the length in m_nIRLength. Text without a number
    // gives 0, and the returned size never goes below 0, so it can be used directly as a string
    // length.
    const auto readLength = [this] {
        m_nIRLength = static_cast<int>(std::strtoul(Text(kDiIRLength).c_str(), nullptr, 10));
        return static_cast<std::size_t>(m_nIRLength > 0 ? m_nIRLength : 0);
    };
    const char* op = m_strOperation.c_str();
    // A pattern already present is kept, with one exception: for a bypass operation, "010001" is
    // replaced by ones over the full register, "11111111" for length 8. In JTAG an instruction of
    // all ones selects bypass whatever the register's length.
    if (!m_strBypassInstr.empty()) {
        const std::size_t n = readLength();
        if (IsBypassInst(op) && m_strBypassInstr == "010001")
            m_strBypassInstr.assign(n, '1');
    } else if (!m_strDeviceName.empty()) {
        const std::size_t n = readLength();
        const char* familyBypass = m_context.g_pDeviceList->GetBypassInstwfamilyName(device->GetFamily());
        // The family's pattern is used only if there is one and the operation isn't a bypass;
        // otherwise the register is filled with ones.
        if (!familyBypass || IsBypassInst(op))
            m_strBypassInstr.assign(n, '1');
        else
            m_strBypassInstr = familyBypass;
    }
    // For this family the device's own pattern overrides whatever was settled above. readLength is
    // called just to store the length, its return value being unused.
    if (deviceinfo::Str(device->GetFamily()) == "Custom") {
        readLength();
        m_strBypassInstr = deviceinfo::Str(device->GetInstructionBypassPattern());
    }
    // A read-back's file is the one the run writes: it need not exist yet.
    if (!m_strDataFile.empty() && !IsBypassDevice(device, 6) && !IsFlashBehindFpgaMode(m_strAccessMode) &&
        IsReadandSaveInst(op) == 0 && CheckDataFile() < 0)
        return;
    AdvancedDeviceFields fields;
    fields.deviceName = m_strDeviceName;
    fields.dataFile = m_strDataFile;
    fields.operation = m_strOperation;
    fields.interface = m_strChainComm;
    fields.bypassPattern = m_strBypassInstr;
    fields.svfProcessor = m_strSvfProcessor;
    fields.svfVendor = m_strSvfVendor;
    fields.ues = m_strUsercode;
    fields.overrideUes = m_bOverrideUES;
    fields.autoIncrement = static_cast<unsigned>(m_nAutoIncrement);
    if (!m_requests.AdvancedDeviceInfo(fields))
        return;
    // Only the settings edited there come back. The vendor is passed in for information, and the
    // model's copy changes through OnSelchangeSvfVendor.
    m_strSvfProcessor = fields.svfProcessor;
    m_strUsercode = fields.ues;
    m_bOverrideUES = fields.overrideUes;
    m_nAutoIncrement = static_cast<int>(fields.autoIncrement);
    m_strBypassInstr = fields.bypassPattern;
}

void DeviceInfoModel::OnSelchangeSvfVendor()
{
    // Without a selection the vendor and the frequency both stay as they are.
    if (!Box(kDiSvfVendor).HasSelection())
        return;
    m_strSvfVendor = Box(kDiSvfVendor).SelectedText();
    // Each choice of a vendor puts the frequency back to "1", so a frequency entered earlier is
    // lost and has to be set after the vendor.
    SetText(kDiTckFrequency, "1");
}

} // namespace dialogs
