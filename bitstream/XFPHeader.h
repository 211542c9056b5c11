#pragma once

#include <string>

#include "bitstream/XFPTypes.h"

class BCString;
class DeviceInfo;

// The header in front of every bitstream file the suite writes: the design,
// the device and the settings of the bitstream, as NUL-separated fields
// (binary files; the last byte marks the operation: 0xFF "Program", 0xFE
// "Read", 0xFD "Read_Mask") or as aligned text lines (text files). The date
// comes from the platform clock.
class XFPHeader {
public:
    XFPHeader() = default;
    virtual ~XFPHeader();

    void SetBitstreamFormat(int format) { m_format = format; }
    void SetVersion(const char* text) { m_version = text != nullptr ? text : ""; }
    void SetDesignName(const char* text) { m_design = text != nullptr ? text : ""; }
    void SetOperation(const char* text) { m_operation = text != nullptr ? text : ""; }
    void SetUsercode(const char* text) { m_usercode = text != nullptr ? text : ""; }
    void SetReadBack(bool on) { m_readback = on; }
    void SetSecurity(eSecure security) { m_security = security; }
    void SetTransmissionCRC(unsigned short crc) { m_crc = crc; }
    void SetConfigMode(eConfigMode mode) { m_configMode = mode; }
    void SetCRCMode(eCRCMode mode) { m_crcMode = mode; }
    void EnableReadBackComment(bool on) { m_readbackLine = on; }
    void EnableSecurityComment(bool on) { m_securityLine = on; }
    void EnableFormatComment(bool on) { m_formatLine = on; }
    void EnableTransmissionCRCComment(bool on) { m_crcLine = on; }
    // Rows, columns, bits, the device name and the part (the package text,
    // else the first package's part-order number, else the device name).
    void SetDeviceProperties(DeviceInfo& device, const char* package);

    // Replaces out by the rendered header.
    void GetHeader(BCString& out) const;

private:
    void GetTextHeader(std::string& out) const;
    void GetBinaryHeader(std::string& out) const;

    int m_format = 0;
    std::string m_version;
    std::string m_design;
    std::string m_device;
    std::string m_part;
    int m_rows = 0;
    int m_columns = 0;
    int m_bits = 0;
    bool m_readback = false;
    eSecure m_security = eSecureOff;
    unsigned short m_crc = 0;
    std::string m_operation;
    bool m_readbackLine = true;
    bool m_securityLine = true;
    bool m_formatLine = true;
    bool m_crcLine = true;
    std::string m_usercode;
    eConfigMode m_configMode = eConfigNone;
    eCRCMode m_crcMode = eCRCModeNone;
};
