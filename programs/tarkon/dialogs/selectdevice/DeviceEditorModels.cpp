#include "programs/tarkon/dialogs/selectdevice/DeviceEditorModels.h"

#include <strings.h>
#include <sys/stat.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "ieee1532/ScanUnit.h"
#include "iscmodel/IscModel.h"
#include "programs/tarkon/dialogs/ChoiceBox.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/OperationRules.h"

namespace dialogs {

namespace {

bool Contains(const std::string& text, const char* part)
{
    return text.find(part) != std::string::npos;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The text between the first "(" after the first word and the next ")".
std::string Parenthesised(const std::string& text, const char* word)
{
    const std::size_t at = text.find(word);
    if (at == std::string::npos)
        return {};
    const std::size_t open = text.find('(', at);
    if (open == std::string::npos)
        return {};
    const std::size_t close = text.find(')', open + 1);
    return Trimmed(text.substr(open + 1, close == std::string::npos ? std::string::npos : close - open - 1));
}

std::string Format(const char* format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// A box's text as a number: digits only, a "0x" prefix accepted in hexadecimal.
std::uint32_t Hex(const std::string& text)
{
    return static_cast<std::uint32_t>(std::strtoul(Trimmed(text).c_str(), nullptr, 16));
}

unsigned long Unsigned(const std::string& text)
{
    return std::strtoul(Trimmed(text).c_str(), nullptr, 10);
}

bool Report(tarkon::ShellContext& context, const std::string& text)
{
    DisplayMessageBox(context, text + "\r\n");
    DisplayMessage(context, text + "\r\n");
    return false;
}

} // namespace

std::string BitStringToHex(const std::string& bitString, int bits)
{
    static const char kDigits[] = "0123456789ABCDEF";
    const int rest = bits > 0 ? bits % 8 : 0;
    int counter = rest != 0 ? 8 - rest : 0;
    unsigned accumulator = 0;
    bool first = true;
    std::string hex;
    for (char c : bitString) {
        ++counter;
        accumulator = ((accumulator << 1) | (c == '1' ? 1u : 0u)) & 0xFF;
        if (counter % 8 != 0)
            continue;
        if (!(first && rest >= 1 && rest <= 4))
            hex += kDigits[accumulator >> 4];
        hex += kDigits[accumulator & 0xF];
        accumulator = 0;
        first = false;
    }
    return hex;
}

const std::vector<std::string>& CustomDeviceModel::Operations()
{
    static const std::vector<std::string> ops = {"Bypass"};
    return ops;
}

const std::vector<std::string>& CustomDeviceModel::Interfaces()
{
    static const std::vector<std::string> comms = {"JTAG", "ZEV"};
    return comms;
}

const CustomDeviceVariant& TarkonCustomDevice()
{
    static const CustomDeviceVariant variant{
        {CustomDeviceStep::kProgramIcon, CustomDeviceStep::kCompactLayout, CustomDeviceStep::kIrLengthRange,
         CustomDeviceStep::kOperationList, CustomDeviceStep::kInterfaceList},
        0,
        1000,
        CustomDeviceModel::Operations(),
        CustomDeviceModel::Interfaces(),
        [](const std::string& path, const std::string& item) { return GetBsdlAttribute(path, item); }};
    return variant;
}

int CustomDeviceModel::InitialInterface() const
{
    for (std::size_t i = 0; i < m_variant.interfaces.size(); ++i)
        if (::strcasecmp(m_variant.interfaces[i].c_str(), Trimmed(fields.interface).c_str()) == 0)
            return static_cast<int>(i);
    return 0;
}

bool CustomDeviceModel::Fail(const std::string& text)
{
    return Report(m_context, text);
}

int CustomDeviceModel::OnUpdateBsdlFile(const std::string& text)
{
    // The path stays as typed: only the extension test ignores case.
    fields.bsdlFile = Trimmed(text);
    const std::string lower = Lower(fields.bsdlFile);
    if (!Contains(lower, ".bsm") && !Contains(lower, ".bsd"))
        return -1;
    return ScanBsdlFile(fields.bsdlFile);
}

int CustomDeviceModel::ScanBsdlFile(const std::string& path)
{
    CustomDeviceFields& f = fields;
    f.name.clear(), f.package.clear(), f.id.clear(), f.idMask.clear();
    f.bypassPattern.clear(), f.readIdInstruction.clear();
    f.idLength = 0, f.irLength = 0;
    const auto read = [&](const char* name) { return m_variant.bsdlItem(path, name); };
    // A reader that answers with messages fills no field with one.
    const auto item = [&](const char* name) {
        std::string value = read(name);
        const bool message = Contains(value, "not found") || value.rfind("Syntax Error at row ", 0) == 0;
        return message ? std::string() : value;
    };
    if (const std::string name = item("NAME"); !name.empty())
        f.name = Trimmed(name);
    if (const std::string pins = item("PHYSICAL_PIN_MAP"); !pins.empty())
        f.package = Trimmed(pins);
    if (const std::string idcode = item("IDCODE_REGISTER"); !idcode.empty()) {
        const int n = static_cast<int>(idcode.size());
        f.idLength = n;
        std::string mask = idcode;
        for (char& c : mask)
            c = c == 'x' || c == 'X' ? '0' : '1';
        f.id = "0x" + BitStringToHex(idcode, n);
        f.idMask = "0x" + BitStringToHex(mask, n);
    }
    const std::string lengthText = read("INSTRUCTION_LENGTH");
    if (Contains(lengthText, "INSTRUCTION_LENGTH") || Contains(lengthText, "Syntax") || Contains(lengthText, "File")) {
        Fail(lengthText);
        return 0;
    }
    const long length = std::strtol(lengthText.c_str(), nullptr, 10);
    if (length > 256 || length < 1) {
        Fail("Instruction bit length should be within the boundary of 1 to 256.");
        return 0;
    }
    if (const std::string opcodes = Upper(item("INSTRUCTION_OPCODE")); !opcodes.empty()) {
        f.readIdInstruction = opcodes;
        std::string bypass = Parenthesised(opcodes, "BYPASS");
        for (char& c : bypass)
            if (c == 'X')
                c = '1';
        f.bypassPattern = bypass.substr(0, bypass.find(','));
        f.irLength = static_cast<int>(length);
        if (Contains(opcodes, "IDCODE"))
            f.readIdInstruction = "0x" + BitStringToHex(Parenthesised(opcodes, "IDCODE"), static_cast<int>(length));
    }
    return 1;
}

bool CustomDeviceModel::OnOK(const std::string& operationText, const std::string& interfaceText)
{
    const CustomDeviceFields& f = fields;
    if (f.name.empty())
        return Fail("Please Enter Device Name.");
    if (f.id.empty())
        return Fail("Please Enter Device ID.");
    if (f.idMask.empty())
        return Fail("Please Enter Device ID Mask.");
    if (f.readIdInstruction.empty())
        return Fail("Please Enter Device Read ID Instruction.");
    if (f.idLength <= 0)
        return Fail("Please Enter Device ID Length.");
    if (f.irLength <= 0)
        return Fail("Please Enter Device IR Length.");
    if (f.bypassPattern.empty())
        return Fail("Please Enter Device BYPASS Pattern.");
    const auto find = [](const std::vector<std::string>& entries, const std::string& text) -> const std::string* {
        for (const std::string& e : entries)
            if (::strcasecmp(e.c_str(), Trimmed(text).c_str()) == 0)
                return &e;
        return nullptr;
    };
    const std::string* operation = find(m_variant.operations, operationText);
    if (!operation)
        return Fail("Operation is not Valid.");
    const std::string* comm = find(m_variant.interfaces, interfaceText);
    if (!comm)
        return Fail("Comm is not Valid.");
    fields.operation = *operation;
    fields.operations = m_variant.operations;
    fields.interface = *comm;
    return true;
}

Ieee1532DeviceModel::Ieee1532DeviceModel(tarkon::ShellContext& context) : m_context(context) {}

Ieee1532DeviceModel::~Ieee1532DeviceModel() = default;

bool Ieee1532DeviceModel::Fail(const std::string& text)
{
    return Report(m_context, text);
}

void Ieee1532DeviceModel::OnInitDialog()
{
    Ieee1532DeviceFields& f = fields;
    Texts& t = texts;
    t.name = f.name;
    t.description = f.description;
    f.idLength = 32;
    t.idLength = "32";
    const auto shown = [](std::uint32_t v, const char* format) { return v != 0 ? Format(format, v) : std::string(); };
    t.id = shown(f.idCode, "0x%.8lX");
    t.idMask = shown(f.idMask, "0x%.8lX");
    t.idInstruction = shown(f.idInstruction, "0x%lX");
    t.irLength = f.irLength != 0 ? Format("%lu", static_cast<unsigned>(f.irLength)) : std::string();
    t.bypassInstruction = shown(f.bypassInstruction, "0x%lX");
    t.bypassLength = f.bypassLength != 0 ? Format("%lu", static_cast<unsigned>(f.bypassLength)) : std::string();
    t.usercodeInstruction = shown(f.usercodeInstruction, "0x%lX");
    t.usercodeMask = shown(f.usercodeMask, "0x%.8lX");
    t.bypassValue = f.bypassValue != 0 ? Format("0x%lX", f.bypassValue) : "0x00";
    t.package = f.package;
    if (!f.bsdlFile.empty()) {
        // A preset file is parsed only when it changed since it was stored.
        const std::string file = f.bsdlFile;
        t.bsdlFile = file;
        OnBsdlFileChanged(file);
    }
}

std::string Ieee1532DeviceModel::FileTime(const std::string& path)
{
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return {};
    std::tm local{};
    ::localtime_r(&st.st_mtime, &local);
    char text[32];
    std::strftime(text, sizeof text, "%m/%d/%y %H:%M:%S", &local);
    return text;
}

int Ieee1532DeviceModel::OnBsdlFileChanged(const std::string& text)
{
    const std::string file = Trimmed(text);
    const std::string time = FileTime(file);
    const bool named =
        Contains(file, ".bsm") || Contains(file, ".bsd") || Contains(file, ".BSD") || Contains(file, ".BSM");
    if (!named || (file == fields.bsdlFile && time == fields.bsdlFileTime))
        return 1;
    const int rc = Parse(file);
    if (rc < 0 || !m_model) {
        fields.bsdlFile.clear();
        fields.bsdlFileTime.clear();
        texts.bsdlFile.clear();
        fields.name = "JTAG-NOP";
        texts.name = fields.name;
        return rc;
    }
    fields.bsdlFile = file;
    fields.bsdlFileTime = time;
    return rc;
}

int Ieee1532DeviceModel::OnBrowse(const std::string& path)
{
    fields.bsdlFile.clear();
    fields.bsdlFileTime.clear();
    texts.bsdlFile = path;
    return OnBsdlFileChanged(path);
}

void Ieee1532DeviceModel::ResetDefaults()
{
    const std::string name = texts.name, description = texts.description, ir = texts.irLength;
    fields = Ieee1532DeviceFields{};
    texts = Texts{};
    texts.name = name, texts.description = description, texts.irLength = ir;
    texts.idMask = texts.usercodeMask = "0xFFFFFFFF";
    texts.idLength = texts.bypassLength = "0";
}

int Ieee1532DeviceModel::Parse(const std::string& path)
{
    m_model = std::make_unique<IscUserInterface>();
    const int rc = ParseBsdl(path.c_str(), m_model.get(), m_context.g_strLogFileName.c_str());
    if (rc < 0) {
        m_model.reset();
        ResetDefaults();
        const std::string text =
            "File: " + path + " \r\nError parsing BSDL file. Defaulting to Bypass\r\n(see log file for more details)";
        DisplayMessageBox(m_context, text + "\r\n");
        DisplayMessage(m_context, text + "\r\n");
        return rc;
    }
    const IscUserInterface& m = *m_model;
    if (const char* entity = m.GetEntityName(); entity && *entity)
        texts.name = fields.name = Trimmed(entity);
    if (const char* pkg = m.GetPackageName(); pkg && *pkg)
        texts.package = fields.package = Trimmed(pkg);
    if (static_cast<int>(m.instructionLength) >= 0) {
        fields.irLength = static_cast<int>(m.instructionLength);
        texts.irLength = Format("%lu", m.instructionLength);
    }
    for (int i = 0; i < m.GetInstructionCount(); ++i) {
        const char* name = m.GetInstructionName(i);
        if (!name)
            continue;
        std::uint32_t opcode = 0;
        for (int v = 0; v < m.GetOpcodeCount(i) && opcode == 0; ++v) {
            const std::uint32_t o = m.GetInstructionOpcode(name, v);
            opcode = o == 0xFFFFFFFF ? 0 : o;
        }
        if (opcode == 0)
            continue;
        const std::string lower = Lower(name);
        const std::string shown = Format("0x%lX", opcode);
        if (lower == "idcode")
            fields.idInstruction = opcode, texts.idInstruction = shown;
        else if (lower == "usercode")
            fields.usercodeInstruction = opcode, texts.usercodeInstruction = shown;
        else if (IsBypassInst(lower.c_str()))
            fields.bypassInstruction = opcode, texts.bypassInstruction = shown;
    }
    fields.idLength = 32;
    texts.idLength = "32";
    if (m.idcodeValue != 0)
        fields.idCode = m.idcodeValue, texts.id = Format("0x%.8lX", m.idcodeValue);
    if (m.idcodeMask != 0)
        fields.idMask = m.idcodeMask, texts.idMask = Format("0x%.8lX", m.idcodeMask);
    return rc;
}

bool Ieee1532DeviceModel::OnOK()
{
    Ieee1532DeviceFields& f = fields;
    const Texts& t = texts;
    f.name = t.name;
    if (f.name.empty())
        return Fail("Please Enter Device Name.");
    if (t.id.empty())
        return Fail("Please Enter Device ID.");
    f.idCode = Hex(t.id);
    f.idMask = Hex(t.idMask);
    f.idInstruction = Hex(t.idInstruction);
    f.idLength = static_cast<int>(Unsigned(t.idLength));
    f.irLength = static_cast<int>(Unsigned(t.irLength));
    if (f.irLength == 0)
        return Fail("Please Enter Device IR Length.");
    f.bypassLength = static_cast<int>(Unsigned(t.bypassLength));
    f.bypassInstruction = Hex(t.bypassInstruction);
    f.bypassValue = Hex(t.bypassValue);
    f.bsdlFile = t.bsdlFile;
    f.usercodeInstruction = Hex(t.usercodeInstruction);
    f.usercodeMask = Hex(t.usercodeMask);
    f.description = t.description;
    f.package = t.package;
    return true;
}

const std::vector<std::string>& CustomSpiFlashModel::Vendors()
{
    static const std::vector<std::string> v = {"ATMEL",   "Macronix", "NexFlash", "SPANSION", "SSTI",
                                               "STMicro", "WinBond",  "AMIC",     "INTEL"};
    return v;
}

const std::vector<std::string>& CustomSpiFlashModel::Densities()
{
    static const std::vector<std::string> d = {"512 KBits", "1 MBits",   "2 Mbits",  "4 Mbits",
                                               "8 Mbits",   "16 Mbits",  "32 Mbits", "64 Mbits",
                                               "128 Mbits", "256 Mbits", "512 Mbits"};
    return d;
}

const std::vector<std::string>& CustomSpiFlashModel::SectorSizes()
{
    static const std::vector<std::string> s = {"Unknown", "65536", "32768"};
    return s;
}

bool CustomSpiFlashModel::Fail(const std::string& text)
{
    return Report(m_context, text);
}

std::string CustomSpiFlashModel::DensityText(int density)
{
    if (density == 512)
        return "512 KBits";
    if (density == 513)
        return "512 Mbits";
    return Format("%lu Mbits", static_cast<unsigned long>(density));
}

void CustomSpiFlashModel::OnInitDialog()
{
    texts = Texts{};
    texts.density = Densities()[0];
    texts.vendor = Vendors()[0];
    texts.sectorSize = SectorSizes()[1];
    const CustomSpiFlashFields& f = fields;
    if (!f.name.empty())
        texts.name = f.name;
    if (!f.deviceId.empty())
        texts.id = f.deviceId;
    if (!f.vendor.empty())
        texts.vendor = f.vendor;
    if (!f.description.empty())
        texts.description = f.description;
    if (!f.package.empty())
        texts.package = f.package;
    if (f.density != 0)
        texts.density = DensityText(f.density);
}

bool CustomSpiFlashModel::OnOK()
{
    CustomSpiFlashFields& f = fields;
    f.name = texts.name;
    if (f.name.empty())
        return Fail("Please Enter Device Name.");
    f.deviceId = texts.id;
    if (f.deviceId.empty())
        return Fail("Please Enter Device ID.");
    f.vendor = texts.vendor;
    if (f.vendor.empty())
        return Fail("Please Enter Device Vendor.");
    f.description = texts.description;
    f.package = texts.package;
    f.density = texts.density == "512 Mbits" ? 513 : std::atoi(texts.density.c_str());
    f.sectorSize = texts.sectorSize == "65536" ? 65536 : 0;
    return true;
}

} // namespace dialogs
