/*
 * Builds the ordered label and value rows that describe one chosen device. The entry function
 * resolves the family and then the device in the database, and hands the list to a small builder
 * that appends rows by reference. Supply rows come first, then the access mode row, then the
 * register and identity rows, which differ between FPGA and other devices. Rows appear in the
 * order they are added, and the choice box is tied to its row by index, so nothing may later be
 * inserted ahead of that row. An unknown device or a pseudo device ends early with a single "Not
 * Available" row.
 */
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoRows.h"

#include <cstdio>
#include <string>

#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceList.h"
#include "devicedb/DeviceRegisterLists.h"
#include "devicedb/FamilyList.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/data/DataFileLoading.h"
#include "rules/FamilyRules.h"

namespace dialogs {

namespace {

// Building a std::string from a null pointer is undefined, so record texts that may be null pass
// through here and compare as empty.
std::string Text(const char* text)
{
    return text ? text : "";
}

// The text is cut at 31 characters by the buffer. With "0x%.8lX" a value of 0x1234 becomes
// "0x00001234".
std::string Number(const char* format, unsigned long value)
{
    char text[32];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

// Each entry ends with a bar, so entries can be joined into one option string without a separator
// being added.
struct Keyword {
    const char* keyword;
    const char* entry;
};

// The shared programming-mode keywords; "XSRAM" is told apart by kind.
constexpr Keyword kModes[] = {
    {"JTAG", "JTAG 1532 Mode|"},
    {"SRAM", "Static RAM Cell Mode|"},
    {"SERIAL", "Serial Mode|"},
    {"FLASH", "Flash Programming Mode|"},
    {"XFLASH", "Flash Background Mode|"},
    {"SPI", "SPI Flash Programming|"},
    {"SSPI Flash", "SSPI Flash Programming|"},
    {"SPI Background", "SPI Flash Background Programming|"},
    {"SPIm", "SPI2 Flash Programming|"},
    {"SSPIm", "SSPI2 Flash Programming|"},
    {"Advanced Flash", "Advanced Flash Programming|"},
    {"Parallel Flash", "Parallel Flash Programming|"},
    {"FPGA Loader", "FPGA Loader Programming|"},
    {"DUAL_BOOT", "Dual Boot SPI Flash Programming|"},
};

// Used when the family lists no mode keywords. The device's access text must equal the first field
// as a whole, and the preselected value is one of the options beside it.
struct AccessModes {
    const char* access;
    const char* options;
    const char* value;
};

constexpr AccessModes kAccessModes[] = {
    {"JTAG/SERIAL", "JTAG Mode|Serial Mode|", "JTAG Mode"},
    {"JTAG/BURST/SERIAL", "JTAG 1532 Mode|JTAG Fast Mode|Serial Mode|", "JTAG 1532 Mode"},
    {"JTAG/XSRAM/BURST/SERIAL", "JTAG 1532 Mode|JTAG Background Mode|JTAG Fast Mode|Serial Mode|", "JTAG 1532 Mode"},
    {"JTAG/XSRAM/SERIAL", "JTAG 1532 Mode|JTAG Background Mode|Serial Mode|", "JTAG 1532 Mode"},
    {"JTAG/XSRAM", "JTAG 1532 Mode|JTAG Background Mode|", "JTAG 1532 Mode"},
    {"FLASH/XFLASH/SRAM/XSRAM",
     "Flash Programming Mode|Flash Background Mode|Static RAM Cell Mode|Static RAM Cell Background Mode|",
     "Flash Programming Mode"},
    {"JTAG/BYTEWIDE", "Standard JTAG Mode|Adaptive JTAG Mode|Byte-wide Mode|", "Standard JTAG Mode"},
};

class Rows {
public:
    explicit Rows(DeviceInfoList& list) : m_list(list) {}
    void Add(const std::string& label, const std::string& value, int kind = kRowDisplay, const std::string& options = "")
    {
        m_list.rows.push_back({label, value, kind, options});
    }
    void AddIf(bool shown, const std::string& label, const char* format, unsigned long value)
    {
        if (shown)
            Add(label, Number(format, value));
    }
    // A zero length means that the record holds none, and the row is left out instead of showing
    // 0.
    void Length(const std::string& label, unsigned long value) { AddIf(value != 0, label, "%d", value); }

    // The device's own supply entries take precedence. The programmer setting is read when there
    // are none, and each entry adds its own rows, so a device with two supplies shows two "VCC
    // Voltage Supply" rows.
    void Supply(const DeviceInfo& info, const DeviceInfoRequest& request)
    {
        const std::vector<CControlVoltage>& supplies = info.GetControlVoltage();
        if (supplies.empty()) {
            // Fewer than four characters cannot hold the three-character code that is read below.
            if (!request.programmerSetting || *request.programmerSetting == "00000000" ||
                request.programmerSetting->size() < 4)
                return;
            static const std::pair<const char*, const char*> kVoltages[] = {
                {"000", "1.8V"}, {"001", "2.5V"}, {"010", "3.3V"}, {"011", "5.0V"}, {"100", "1.2V"}};
            // The code is the second to fourth character: "10100000" gives "010" and so "3.3V". A
            // code outside the table adds no row.
            const std::string code = request.programmerSetting->substr(1, 3);
            for (const auto& [bits, volts] : kVoltages)
                if (code == bits)
                    Add("VCC Voltage Supply", volts);
            return;
        }
        for (const CControlVoltage& supply : supplies) {
            Add("VCC Voltage Supply", supply.GetVCCCore());
            if (supply.GetVCCJ() == "Yes")
                Add("VCCJ Voltage Supply", "Yes");
            if (!supply.GetPinList().empty())
                Add("Programming Pins", supply.GetPinList(), kRowText);
        }
    }

    // Takes the modes from the first source that applies: the family's keyword list, the family's
    // operations when the access text is "JTAG/CPU", or the fixed table.
    void AccessModesRow(const FamilyList& family, const DeviceInfo& info, bool fpga,
                        const DeviceInfoRequest& request)
    {
        // Hidden until ChoiceRow shows it. An access text that matches nothing below therefore
        // leaves the list without a choice row and choiceRow at -1.
        m_list.choiceHidden = true;
        std::string options;
        std::string value;
        const std::vector<std::string>& keywords = family.GetListProgrammingModeControl();
        if (!keywords.empty()) {
            for (const std::string& k : keywords) {
                // The entry depends on the device kind, so this keyword cannot sit in the shared
                // table.
                if (k == "XSRAM")
                    options += fpga ? "Static RAM Cell Background Mode|" : "JTAG Background Mode|";
                for (const Keyword& mode : kModes)
                    if (k == mode.keyword)
                        options += mode.entry;
                // Compared as well as the shared table, not instead of it, so a keyword found in
                // both appends both entries.
                for (const auto& [keyword, entry] : request.extraModes)
                    if (k == keyword)
                        options += entry;
                // The last of these two keywords in the family's order decides the preselected
                // mode: JTAG followed by FLASH ends with "Flash Programming Mode". With neither,
                // the value stays empty while the options are still offered.
                if (k == "JTAG")
                    value = "JTAG 1532 Mode";
                else if (k == "FLASH")
                    value = "Flash Programming Mode";
            }
            ChoiceRow(value, options);
            return;
        }
        const std::string access = Text(info.GetAccess());
        if (access == "JTAG/CPU") {
            options = "EE Cell 1532 Mode|";
            for (int i = 0; i < family.GetOperationCount(); ++i) {
                const std::string op = Text(family.GetOperation(i));
                if (op.empty())
                    continue;
                // The order of the tests matters: "XSRAM" contains "SRAM", so testing the shorter
                // text first would list a background operation as the plain mode.
                const char* entry = op.find("XEE") != std::string::npos     ? "EE Cell Background Mode|"
                                    : op.find("XSRAM") != std::string::npos ? "Static RAM Cell Background Mode|"
                                    : op.find("SRAM") != std::string::npos  ? "Static RAM Cell Mode|"
                                    : op.find("PCM") != std::string::npos   ? "CPU Mode|"
                                                                            : nullptr;
                // Several operations can map to the same mode, so an entry already in the options
                // is not added again.
                if (entry && options.find(entry) == std::string::npos)
                    options += entry;
            }
            ChoiceRow("EE Cell 1532 Mode", options);
            return;
        }
        for (const AccessModes& modes : kAccessModes)
            if (access == modes.access)
                ChoiceRow(modes.value, modes.options);
    }

private:
    void ChoiceRow(const std::string& value, const std::string& options)
    {
        m_list.choiceHidden = false;
        // Taken before Add, while the row count still equals the index the new row will get.
        m_list.choiceRow = static_cast<int>(m_list.rows.size());
        Add("Program Access Modes", value, kRowChoice, options);
    }

    DeviceInfoList& m_list;
};

void PulseWidthRows(Rows& rows, const FamilyList& family, const DeviceInfo& info)
{
    const char* name = family.GetName();
    if (IsDunorFamily(name)) {
        if (IsDunor1Family(name)) {
            rows.Add("Maximum Erase Pulse Width (s)", "85");
            rows.Add("Maximum Program Pulse Width (ms)", "10");
        } else {
            // A stored erase time of 0 falls back to 85. Otherwise the time is divided by ten in
            // whole numbers, so 125 shows as 12.
            rows.Add("Maximum Erase Pulse Width (s)", std::to_string(info.GetEraseTime() == 0 ? 85 : info.GetEraseTime() / 10));
            rows.Add("Maximum Program Pulse Width (ms)",
                     std::to_string(info.GetProgramTime() == 0 ? 10 : info.GetProgramTime()));
        }
    }
    // This tests the device's own family text, not the name of the family it was found in, and is
    // independent of the block above.
    const std::string own = Text(info.GetFamily());
    if (own == "Tavrin" || own == "Tavrin-ES") {
        rows.Add("Maximum Erase Pulse Width (s)", "10");
        rows.Add("Maximum Program Pulse Width (ms)", "10");
    }
}

} // namespace

DeviceInfoList DeviceInfoRows(tarkon::ShellContext& context, const DeviceInfoRequest& request)
{
    DeviceInfoList list;
    Rows rows(list);
    // The caller's copy of the database wins over the program's. Each lookup below runs only if
    // the one before it succeeded, so a missing database, family or device all end in the same
    // null.
    const DeviceList* database = request.database ? request.database : context.g_pDeviceList.get();
    const FamilyList* family = database ? database->GetFamily(request.family.c_str()) : nullptr;
    const DeviceInfo* info = family ? family->GetDeviceWithCodeName(request.device.c_str()) : nullptr;
    if (!info) {
        rows.Add("Device Information", "Not Available");
        return list;
    }
    // These names can exist in the database, so they are filtered after the lookup. Unlike the
    // unknown device above, they also hide the choice box.
    for (const char* pseudo : {"JTAG-NOP", "JTAG-SVF", "JTAG-STAPL", "JTAG-ISC", "FPGA Loader"})
        if (request.device == pseudo) {
            list.choiceHidden = true;
            rows.Add("Device Information", "Not Available");
            return list;
        }
    const bool fpga = IsFPGADevice(context, info->GetFamily()) != 0;
    rows.Supply(*info, request);
    rows.AccessModesRow(*family, *info, fpga, request);
    if (fpga) {
        rows.Length("Address Register Length", info->GetAddressLength());
        rows.Length("Data Register Length", info->GetDataLength());
        rows.AddIf(true, "JTAG IDCODE", "0x%.8lX", info->GetjtagDeviceID());
        rows.AddIf(true, "JTAG IDCODE Mask", "0x%.8lX", info->GetDeviceIDMask());
        rows.Length("JTAG IDCODE Length", info->GetIDLength());
        rows.Length("Instruction Register Length", info->GetIRLength());
        rows.Length("USERCODE Register Length", info->GetPhysicalUESLength());
        rows.Length("Boundary Scan Register Length", info->GetBSCANLength());
        // The file is shown for devices that are not direct SPI ones, and only when a name is
        // recorded.
        if (!Text(info->GetSoftIPFile()).empty() && IsDirectSPIDevice(info->GetFamily()) == 0)
            rows.Add("Soft IP Template File", info->GetSoftIPFile());
        if (family->IsFPGALoaderSupport())
            rows.Add("Support FPGA Loader", "Yes");
        if (request.pulseWidthRows)
            PulseWidthRows(rows, *family, *info);
        return list;
    }
    rows.Length("Program Pulse Width (ms)", info->GetProgramTime());
    rows.Length("Erase Pulse Width (ms)", info->GetEraseTime());
    rows.Length("Address Register Length", info->GetAddressLength());
    rows.Length("Data Register Length", info->GetDataLength());
    // The interface text decides which identity rows appear. "ZEV" gets the short code, "JTAG" the
    // IDCODE and its mask, and any other text, an empty one included, gets both codes but no mask
    // row.
    const std::string comm = Text(info->GetComm());
    if (comm == "ZEV") {
        rows.AddIf(true, "Device ZEV ID Code", "0x%.2lX", info->GetqorDeviceID());
        rows.AddIf(true, "ZEV ID Length", "%d", info->GetIDLength());
    } else if (comm == "JTAG") {
        rows.Length("JTAG IDCODE Length", info->GetIDLength());
        rows.AddIf(true, "JTAG IDCODE", "0x%.8lX", info->GetjtagDeviceID());
        rows.AddIf(true, "JTAG IDCODE Mask", "0x%.8lX", info->GetDeviceIDMask());
    } else {
        rows.AddIf(true, "Device ZEV ID Code", "0x%.2lX", info->GetqorDeviceID());
        rows.AddIf(true, "ZEV ID Length", "%d", info->GetIDLength());
        rows.AddIf(true, "JTAG IDCODE", "0x%.8lX", info->GetjtagDeviceID());
        // The database keeps one ID length, the ZEV one; the JTAG IDCODE
        // register of a dual-interface part is the standard 32 bits.
        rows.Add("JTAG IDCODE Length", "32");
    }
    rows.Length("Instruction Register Length", info->GetIRLength());
    rows.Length("USERCODE Register Length", info->GetPhysicalUESLength());
    rows.Length("Boundary Scan Register Length", info->GetBSCANLength());
    // Bit value 4 selects "Odd": codes 4 to 7 give "Odd", 1 to 3 give "Even", and 0 adds no row.
    if (const unsigned code = info->GetBitMapTransformation(); code != 0)
        rows.Add("Bit Map Transformation", (code & 4) != 0 ? "Odd" : "Even");
    const bool flashFamily = request.family.find("Flash") != std::string::npos;
    if (flashFamily && !Text(info->GetVendor()).empty())
        rows.Add("Manufacturing Vendor", info->GetVendor());
    if (flashFamily && info->GetFuseNumber() != 0) {
        // 512 and 513 are special codes for 512 KBits and 512 MBits. Other numbers are the size
        // itself, so 64 shows as "64 MBits".
        const unsigned n = info->GetFuseNumber();
        rows.Add("Flash Size", n == 512   ? "512 KBits"
                               : n == 513 ? "512 MBits"
                                          : std::to_string(n) + " MBits");
    }
    return list;
}

} // namespace dialogs
