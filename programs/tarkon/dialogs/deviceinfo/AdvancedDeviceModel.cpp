/*
 * Holds the logic of a dialog that shows, edits and stores the UES of a device, apart from any
 * drawing. OnInitDialog picks the display format, fills the controls from the shared fields or the
 * data file and then switches controls on or off; it has to run before the other handlers, which
 * depend on its format and on whether the device has a UES. The UES lives in the fields as
 * hexadecimal text, and Shown turns it into the chosen format. Typing passes through OnUesText and
 * stays in the control until OnUseOverrideUes or OnOK turns it back into hexadecimal.
 * OnWriteToDataFile sends the typed text straight to the file and leaves the fields alone.
 */
#include "programs/tarkon/dialogs/deviceinfo/AdvancedDeviceModel.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "dataconv/isc/IscCodec.h"
#include "dataconv/jedec/JedCodec.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/Package.h"
#include "programs/tarkon/chainview/DataFileSupport.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoSupport.h"
#include "programs/tarkon/dialogs/NumberFormat.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "programs/tarkon/shell/settings/SettingsStore.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

namespace dialogs {

using deviceinfo::Str;

namespace {

// Cap on the characters taken from the UES control. CompletedHex cuts first and pads afterwards,
// so a long UES can still end up with more digits than this.
constexpr std::size_t kMostTyped = 120;
constexpr const char* kUesCreator = "Tarkon(R) System Version 18.0.2";

// Entries that stand for a file or a no-operation instead of a real part; OnOK stores no UES for
// them.
bool IsPseudoDevice(const std::string& name)
{
    return name == "JTAG-NOP" || name == "JTAG-SVF" || name == "JTAG-ISC" || name == "JTAG-STAPL";
}

// The caller must pass a hexadecimal digit, since nothing is checked: 'a' and 'A' give 10, but 'G'
// would give 16.
int HexDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) ? c - '0' : std::toupper(static_cast<unsigned char>(c)) - 'A' + 10;
}

} // namespace

AdvancedDeviceModel::AdvancedDeviceModel(tarkon::ShellContext& context, AdvancedDeviceFields& fields)
    : m_context(context), m_fields(fields)
{
    for (int id : {kAdOk, kAdUseOverride, kAdBypass, kAdCompileToTarkon, kAdUseInterpreter, kAdUes, kAdAutoIncrement,
                   kAdSpin, kAdMaxDigits, kAdLoad, kAdHexLabel, kAdDecimalLabel, kAdAsciiLabel, kAdWrite})
        m_controls[id];
    m_controls[kAdUseOverride].text = "&Use override UES";
    m_controls[kAdLoad].text = "&Load from Data File";
    m_controls[kAdWrite].text = "&Write to Data File";
    m_controls[kAdCompileToTarkon].text = "Compile to Tarkon";
    m_controls[kAdUseInterpreter].text = "Use SVF Interpreter";
    m_controls[kAdHexLabel].text = "USERCODE/UES Field in Hexadecimal Format";
    m_controls[kAdDecimalLabel].text = "USERCODE/UES Field in Decimal Format";
    m_controls[kAdAsciiLabel].text = "USERCODE/UES Field in ASCII Format";
}

// Adds the line end itself, so callers pass the bare sentence.
void AdvancedDeviceModel::Box(const std::string& text) { DisplayMessageBox(m_context, text + "\r\n"); }

// Looked up again by name on each call, so no handler keeps a pointer between events. The result
// may be null and the callers test for it.
DeviceInfo* AdvancedDeviceModel::Device() const
{
    const DeviceList* db = m_context.g_pDeviceList.get();
    return db ? db->GetDeviceWithCodeName(m_fields.deviceName.c_str()) : nullptr;
}

// Returns the UES length in bits and sets jtag to 0 or 1, the flag that the file readers and
// writers take. The flag is set before the Halvek return so that it is valid on both ways out.
int AdvancedDeviceModel::LogicalLength(const DeviceInfo& device, int& jtag) const
{
    const std::string comm = Str(device.GetComm());
    // The device's own comm decides first; the interface chosen in the fields counts when comm is
    // neither the older type nor "JTAG".
    const bool older = comm == deviceinfo::kZev || (comm != "JTAG" && m_fields.interface == deviceinfo::kZev);
    jtag = older ? 0 : 1;
    if (IsHalvek())
        return 64;
    return static_cast<int>(older ? device.GetqorLogicalUESLength() : device.GetjtagLogicalUESLength());
}

bool AdvancedDeviceModel::IsBitstreamOrIsc() const
{
    return chainview::KindOfDataFile(m_fields.dataFile) != chainview::DataFileKind::Jedec;
}

std::string AdvancedDeviceModel::Shown(const std::string& hex, int format)
{
    // Two digits make one byte, and a byte that cannot be printed shows as a dot: "41420000" gives
    // "AB..". An odd last digit is dropped.
    if (format == kUesAscii) {
        std::string text;
        for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
            const int b = HexDigit(hex[i]) << 4 | HexDigit(hex[i + 1]);
            text += b >= 0x20 && b <= 0x7E && b != '.' ? static_cast<char>(b) : '.';
        }
        return text;
    }
    if (format == kUesDecimal) {
        // The number is 32 bits wide, so the last eight digits count: "FF0000000A" is cut to
        // "0000000A" and shows as 10.
        const std::string last = hex.size() > 8 ? hex.substr(hex.size() - 8) : hex;
        return CNumberFormat(static_cast<std::uint32_t>(std::strtoul(last.c_str(), nullptr, 16))).Format(0);
    }
    return hex;
}

std::string AdvancedDeviceModel::HexOfAscii(const std::string& text)
{
    std::string hex;
    char pair[3];
    for (char c : text) {
        // Taken as unsigned because a negative char would be widened and print more than the two
        // digits that pair has room for.
        const unsigned char u = static_cast<unsigned char>(c);
        // A dot stands for an unprintable byte and is stored as FF, so "A." becomes "41FF".
        if (u < 0x20 || u >= 0x7F || c == '.') {
            hex += "FF";
            continue;
        }
        std::snprintf(pair, sizeof pair, "%.2X", u);
        hex += pair;
    }
    return hex;
}

// Shows bits and digits as "32/8" for a 32-bit UES in hexadecimal and "32/4" in ASCII. The digit
// count also goes to m_limit, which OnOK holds a decimal entry against.
void AdvancedDeviceModel::ShowLimits(int length)
{
    // A decimal UES is the value of its last 32 bits: up to ten digits.
    const int digits = IsHalvek() ? 16 : m_format == kUesAscii ? length / 8 : m_format == kUesDecimal ? 10 : length / 4;
    m_limit = digits;
    m_controls[kAdMaxDigits].text = std::to_string(length) + "/" + std::to_string(digits);
}

void AdvancedDeviceModel::ShowUes() { m_controls[kAdUes].text = Shown(m_fields.ues, m_format); }

void AdvancedDeviceModel::ClearUes()
{
    m_controls[kAdMaxDigits].text = "0/0";
    m_controls[kAdUes].text.clear();
    m_fields.ues.clear();
}

void AdvancedDeviceModel::OnInitDialog()
{
    m_fields.overrideUes = true;
    m_format = kUesHex;
    struct Key {
        const char* name;
        int format;
    };
    // The keys are read in this order and a later one overrides an earlier one. An empty value
    // resets to hexadecimal: with ASCII "TRUE", a Decimal of "FALSE" keeps ASCII, but an empty
    // Decimal gives hexadecimal.
    for (const Key& k : {Key{"HexaDecimal", kUesHex}, Key{"ASCII", kUesAscii}, Key{"Decimal", kUesDecimal}}) {
        const std::string value = tarkon::ReadSetting(m_context, "DisplayUES Options", k.name);
        if (value.empty())
            m_format = kUesHex;
        else if (value == "TRUE")
            m_format = k.format;
    }
    m_controls[kAdHexLabel].shown = m_format == kUesHex;
    m_controls[kAdAsciiLabel].shown = m_format == kUesAscii;
    m_controls[kAdDecimalLabel].shown = m_format == kUesDecimal;
    m_controls[kAdCompileToTarkon].checked = m_fields.svfProcessor == "Tarkon";
    m_controls[kAdUseInterpreter].checked = m_fields.svfProcessor == "SVF Processor";
    m_controls[kAdLoad].enabled = !m_fields.dataFile.empty();
    m_controls[kAdAutoIncrement].text = std::to_string(m_fields.autoIncrement);

    DeviceInfo* device = Device();
    if (device)
        device->RestoreDeviceBackupValue();
    // The physical length decides whether there is a UES at all; the logical length, from
    // LogicalLength, sets how many digits it has.
    m_hasUes = device && device->GetPhysicalUESLength() != 0;
    // A UES already in the fields goes before the one in the data file, so opening the dialog does
    // not overwrite an earlier entry.
    if (!m_fields.ues.empty() && m_hasUes) {
        int jtag = 1;
        ShowLimits(LogicalLength(*device, jtag));
        // Sixteen digits are the 64 bits that LogicalLength reports for Halvek.
        if (IsHalvek() && m_fields.ues.size() > 16)
            m_fields.ues.resize(16);
        ShowUes();
    } else if (!m_fields.dataFile.empty() && m_hasUes) {
        OnLoadFromDataFile();
    } else {
        ClearUes();
    }
    m_controls[kAdBypass].text = m_fields.bypassPattern;

    const std::string& name = m_fields.deviceName;
    const std::string family = device ? Str(device->GetFamily()) : "";
    const auto enable = [this](std::initializer_list<int> ids, bool on) {
        for (int id : ids)
            m_controls[id].enabled = on;
    };
    // The order of the cases matters: the NARV test comes before the one for ordinary devices,
    // which would otherwise take those families too. What reaches the last branch is "JTAG-SVF" or
    // "JTAG-ISC" outside the Custom family.
    if (IsNarvFamily(family.c_str())) {
        enable({kAdCompileToTarkon, kAdUseInterpreter, kAdLoad, kAdAutoIncrement}, false);
    } else if (!IsPseudoDevice(name) && family != "Custom") {
        enable({kAdCompileToTarkon, kAdUseInterpreter}, false);
        enable({kAdUes, kAdAutoIncrement}, m_hasUes);
        if (!m_hasUes)
            enable({kAdLoad}, false);
    } else if (name == "JTAG-NOP" || name == "JTAG-STAPL" || family == "Custom") {
        enable({kAdCompileToTarkon, kAdUseInterpreter, kAdUes, kAdAutoIncrement, kAdLoad}, false);
    } else {
        const bool standard = m_fields.svfVendor == "JTAG STANDARD" || m_fields.svfVendor == "BRENVOK";
        if (standard) {
            enable({kAdCompileToTarkon}, true);
        } else {
            // Files of other vendors can't be compiled here, so the interpreter is ticked and the
            // other choice is cleared and locked.
            m_controls[kAdUseInterpreter].checked = true;
            m_controls[kAdCompileToTarkon].checked = false;
            enable({kAdCompileToTarkon}, false);
        }
        enable({kAdUseInterpreter}, true);
        enable({kAdUes, kAdAutoIncrement}, false);
    }
    // Runs after the family cases because it takes away what they enabled: the UES can be edited
    // with a programming operation or with none chosen, but not with a burst operation.
    const char* op = m_fields.operation.c_str();
    if ((!m_fields.operation.empty() && !IsProgramInst(op) && !IsProgramSecureInst(op)) || IsBurstInst(op))
        enable({kAdUes, kAdAutoIncrement, kAdLoad}, false);
    // Both buttons start disabled; typing in hexadecimal format enables them in OnUesText.
    enable({kAdUseOverride, kAdWrite}, false);
}

// Replaces the UES in the fields with the one in the data file. An empty file name or a failed
// read clears it, while an unknown device leaves everything as it was.
void AdvancedDeviceModel::OnLoadFromDataFile()
{
    if (m_fields.dataFile.empty()) {
        ClearUes();
        return;
    }
    DeviceInfo* device = Device();
    if (!device)
        return;
    int jtag = 1;
    const int length = LogicalLength(*device, jtag);
    std::string buffer;
    int rc = 0;
    if (!IsBitstreamOrIsc()) {
        rc = ReadUESInfo(m_fields.dataFile.c_str(), device, jtag, buffer);
    } else {
        // The first package may be missing; the reader then gets an empty package type.
        const Package* first = device->GetDevicePackage()->GetPackage(0);
        rc = ISCReadUESInfo(m_fields.dataFile.c_str(), device, jtag, buffer, m_context.g_strStartDir.c_str(),
                            m_context.g_strWorkingDir.c_str(), first ? first->GetType() : "",
                            m_context.g_strDatabaseDir.c_str(), m_context.g_strLogFileName.c_str());
    }
    if (rc != 0) {
        ClearUes();
        return;
    }
    ShowLimits(length);
    if (IsHalvek() && buffer.size() > 16)
        buffer.resize(16);
    m_fields.ues = buffer;
    ShowUes();
}

void AdvancedDeviceModel::OnUesText(const std::string& typed)
{
    // The field takes capitals only.
    std::string text = deviceinfo::Upper(typed);
    std::size_t cut = text.size();
    // The first character that does not fit the format ends the text, and the rest is dropped with
    // it: "12G4" in hexadecimal leaves "12". Setting cut also stops the loop.
    for (std::size_t i = 0; i < text.size() && cut == text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (m_format == kUesDecimal ? !std::isdigit(c)
            : m_format == kUesAscii ? (c < 0x20 || c == 0x7F)
                                    : !std::isxdigit(c))
            cut = i;
    }
    // Limited to hexadecimal because both buttons use the control's text as it stands, without
    // converting it from decimal or ASCII.
    if (m_format == kUesHex)
        m_controls[kAdUseOverride].enabled = m_controls[kAdWrite].enabled = true;
    m_controls[kAdUes].text = text.substr(0, cut);
}

// Fills a short hexadecimal text on the right up to the device's length: "12AB" for 32 bits
// becomes "12ABFFFF", and Halvek parts are filled with '0'. Longer text is not cut to the device's
// length, and without a device there is no filling.
std::string AdvancedDeviceModel::CompletedHex(const std::string& typed) const
{
    std::string text = typed.substr(0, kMostTyped);
    DeviceInfo* device = Device();
    if (!device)
        return text;
    int jtag = 1;
    // Rounds up, so that 30 bits still get eight digits.
    const std::size_t digits = static_cast<std::size_t>((LogicalLength(*device, jtag) + 3) / 4);
    const char fill = IsHalvek() ? '0' : 'F';
    if (text.size() < digits)
        text.append(digits - text.size(), fill);
    return text;
}

void AdvancedDeviceModel::OnUseOverrideUes()
{
    m_fields.ues = CompletedHex(m_controls[kAdUes].text);
    m_controls[kAdUes].text = m_fields.ues;
    // The text now equals the stored UES, so the buttons stay off until the next typing.
    m_controls[kAdUseOverride].enabled = m_controls[kAdWrite].enabled = false;
    m_fields.overrideUes = false;
}

void AdvancedDeviceModel::OnWriteToDataFile()
{
    DeviceInfo* device = Device();
    if (!device)
        return;
    int jtag = 1;
    // Called for the jtag flag; the length is not used here.
    LogicalLength(*device, jtag);
    const std::string& path = m_fields.dataFile;
    // The file is checked before the questions, so the user is not asked to confirm a write that
    // cannot happen.
    const chainview::FileState state = chainview::StateOf(path);
    if (state == chainview::FileState::Missing) {
        Box("Data file cannot be found.");
        return;
    }
    if (state == chainview::FileState::Directory) {
        Box("File name given is a directory.");
        return;
    }
    if (::access(path.c_str(), W_OK) != 0) {
        Box("File is read only.!");
        return;
    }
    const std::string text = m_controls[kAdUes].text.substr(0, kMostTyped);
    // An empty text means clearing the UES and takes two confirmations, this one and the overwrite
    // question below.
    if (text.empty()) {
        const bool zeros = m_fields.deviceName == "Halvek 22V10" || m_fields.deviceName == "Halvek 22LV10";
        if (!DisplayYesNoBox(m_context, std::string("Clear UESField?\nThe UES field will be filled with all ") +
                                            (zeros ? "0's" : "1's")))
            return;
    }
    if (!DisplayYesNoBox(m_context, "Overwrite the Data file?\r\n"))
        return;
    if (!IsBitstreamOrIsc()) {
        if (WriteUESInfo(path.c_str(), device, jtag, text.c_str(), nullptr) != 0) {
            Box("Cannot write UES to file.");
            return;
        }
    } else {
        const Package* first = device->GetDevicePackage()->GetPackage(0);
        const int rc = ISCWriteUESInfo(path.c_str(), device, jtag, text.c_str(), m_context.g_strStartDir.c_str(),
                                       m_context.g_strWorkingDir.c_str(), first ? first->GetType() : "",
                                       m_context.g_strDatabaseDir.c_str(), kUesCreator,
                                       m_context.g_strLogFileName.c_str());
        // Has to come before the general test, which would also catch -19 and show the less exact
        // message. On this path a result of zero or above counts as success, whereas the JEDEC
        // writer must return zero.
        if (rc == -19) {
            DisplayMessageBox(m_context, "The file: " + path + " is encrypted.\r\nCannot write to file.\r\n");
            return;
        }
        if (rc < 0) {
            Box("Cannot write UES to file.");
            return;
        }
    }
    // Reached after a successful write; the early returns leave the buttons enabled for another
    // try.
    m_controls[kAdUseOverride].enabled = m_controls[kAdWrite].enabled = false;
}

// Moves the controls back into the fields; false means a decimal UES was refused after a message.
// The processor choice is stored before that check, so it changes even then, while the UES,
// increment and bypass pattern keep their old values.
bool AdvancedDeviceModel::OnOK()
{
    m_fields.svfProcessor = m_controls[kAdCompileToTarkon].checked ? "Tarkon" : "SVF Processor";
    if (!IsPseudoDevice(m_fields.deviceName) && m_hasUes) {
        const std::string typed = m_controls[kAdUes].text.substr(0, kMostTyped);
        if (m_format == kUesDecimal) {
            // strtoull gives its largest value when the number overflows, so an overlong entry
            // fails the range test as well. An empty text reads as 0.
            const unsigned long long value = std::strtoull(typed.c_str(), nullptr, 10);
            if (value > 4294967295ull) {
                Box("UES exceeds 32 bit maximum integer.");
                return false;
            }
            // Catches what the range test lets through, such as the value 1 written with so many
            // leading zeros that it passes the limit.
            if (static_cast<int>(typed.size()) > m_limit) {
                Box("UES exceeds maximum number of digits.");
                return false;
            }
            char digits[16];
            std::snprintf(digits, sizeof digits, "%.8X", static_cast<unsigned>(value));
            std::string& ues = m_fields.ues;
            // Keeps the stored length and zeroes the digits above the low 32 bits: with sixteen
            // digits stored, 10 becomes "000000000000000A". A stored UES shorter than eight digits
            // grows to eight.
            ues = ues.size() < 8 ? std::string(digits) : std::string(ues.size() - 8, '0') + digits;
        } else if (m_format == kUesAscii) {
            m_fields.ues = HexOfAscii(typed);
        } else {
            m_fields.ues = CompletedHex(typed);
        }
        m_fields.autoIncrement =
            static_cast<unsigned>(std::strtoul(m_controls[kAdAutoIncrement].text.c_str(), nullptr, 10));
    } else {
        // Without a UES, or for a pseudo device, an older value must not stay behind in the
        // fields.
        m_fields.ues.clear();
    }
    m_fields.bypassPattern = m_controls[kAdBypass].text;
    return true;
}

} // namespace dialogs
