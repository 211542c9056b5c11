#include "bitstream/XFPHeader.h"

#include <ctime>

#include "base/BCString.h"
#include "base/BString.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/Package.h"
#include "platform/system/Clock.h"

namespace {

std::string Now()
{
    const std::time_t seconds = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    localtime_r(&seconds, &local);
    return base::AscTimeStamp(local);
}

std::string ConfigModeName(eConfigMode mode)
{
    static const char* const kNames[] = {"", "SPI", "SPIM", "MASTER_PARALLEL", "SLAVE_PARALLEL",
                                         "MASTER_SERIAL", "SLAVE_SERIAL", "JTAG", "SSPI"};
    return (mode >= 1 && mode <= 8) ? kNames[mode] : "";
}

std::string CRCModeName(eCRCMode mode)
{
    static const char* const kNames[] = {"", "Default", "Off", "Global CRC Only", "Global CRC Only with error"};
    return (mode >= 1 && mode <= 4) ? kNames[mode] : "";
}

} // namespace

XFPHeader::~XFPHeader() = default;

void XFPHeader::SetDeviceProperties(DeviceInfo& device, const char* package)
{
    m_columns = device.GetBitstreamColWidth();
    m_rows = static_cast<int>(device.GetBackupAddressLength());
    m_bits = m_columns * m_rows;
    m_device = device.GetName() != nullptr ? device.GetName() : "";
    if (package != nullptr) {
        m_part = package;
        return;
    }
    const PackageList* list = device.GetDevicePackage();
    const Package* first = list != nullptr ? list->GetPackage(0) : nullptr;
    m_part = (first != nullptr && first->GetPON() != nullptr) ? first->GetPON() : m_device;
}

void XFPHeader::GetHeader(BCString& out) const
{
    std::string text;
    if (m_format == eBitstreamHexText) {
        text = "Brenvok Hex Bitstream\n";
        GetTextHeader(text);
    } else if (m_format == eBitstreamASCII) {
        text = "Brenvok ASCII Bitstream\n";
        GetTextHeader(text);
    } else {
        GetBinaryHeader(text);
    }
    out = BCString(text);
}

void XFPHeader::GetTextHeader(std::string& out) const
{
    auto line = [&out](const char* name, const std::string& value) {
        out += xfp::Format("%-17s", name) + value + "\n";
    };
    line("Version:", m_version);
    line("Design name:", m_design);
    line("Architecture:", m_device);
    line("Part:", m_part);
    line("Date:", Now());
    line("Rows:", std::to_string(m_rows));
    line("Cols:", std::to_string(m_columns));
    line("Bits:", std::to_string(m_bits));
    if (m_readbackLine)
        line("Readback:", m_readback ? "On" : "Off");
    if (m_securityLine)
        line("Security:", m_security == eSecureOn ? "On" : "Off");
    if (m_crcLine)
        line("Bitstream CRC:", xfp::Format("0x%.4X", m_crc));
    if (!m_usercode.empty())
        line("Usercode:", "0x" + m_usercode);
    if (m_configMode != eConfigNone)
        line("Config Mode:", ConfigModeName(m_configMode));
    if (m_crcMode != eCRCModeNone)
        out += "CRC Calculation Mode: " + CRCModeName(m_crcMode) + "\n";
    if (m_formatLine) {
        if (m_operation == "Program")
            line("File Format:", "Bitstream");
        else if (m_operation == "Read")
            line("File Format:", "Readback File");
        else if (m_operation == "Read_Mask")
            line("File Format:", "Mask File");
        else
            out += "\n";
    }
    out += "\n";
}

void XFPHeader::GetBinaryHeader(std::string& out) const
{
    const char nul = '\0';
    out.push_back(static_cast<char>(0xFF));
    out.push_back(nul);
    out += "Brenvok Bitstream";
    out.push_back(nul);
    const std::string fields[] = {
        "Version: " + m_version, "Design name: " + m_design, "Architecture: " + m_device, "Part: " + m_part,
        "Date: " + Now(), "Rows: " + std::to_string(m_rows), "Cols: " + std::to_string(m_columns),
    };
    for (const std::string& f : fields) {
        out += f;
        out.push_back(nul);
    }
    out += "Bits: " + std::to_string(m_bits);
    auto field = [&out, nul](const std::string& text) {
        out.push_back(nul);
        out += text;
    };
    if (m_readbackLine)
        field(std::string("Readback: ") + (m_readback ? "On" : "Off"));
    if (m_securityLine)
        field(std::string("Security: ") + (m_security == eSecureOn ? "On" : "Off"));
    if (m_crcLine)
        field(xfp::Format("Bitstream CRC: 0x%.4X", m_crc));
    if (!m_usercode.empty())
        field("Usercode: 0x" + m_usercode);
    if (m_configMode != eConfigNone)
        field("Config Mode: " + ConfigModeName(m_configMode));
    if (m_crcMode != eCRCModeNone)
        field("CRC Calculation Mode: " + CRCModeName(m_crcMode));
    if (m_formatLine) {
        out.push_back(nul);
        if (m_operation == "Program")
            out.push_back(static_cast<char>(0xFF));
        else if (m_operation == "Read")
            out.push_back(static_cast<char>(0xFE));
        else if (m_operation == "Read_Mask")
            out.push_back(static_cast<char>(0xFD));
    }
}
