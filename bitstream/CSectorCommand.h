#pragma once

#include <string>

class DeviceInfo;

// One entry of a PROM or SPI flash layout: a bitstream file at an address,
// a bitstream that is a multiboot image (with the settings its loader
// needs), or a JUMP command that sends the configuring device elsewhere.
// The size of a file command is measured in 64 KB sectors when the command
// is made (-1 when the file cannot be measured); no file is kept open.
class CSectorCommand {
public:
    static constexpr unsigned kNoJump = 0xFFFFFFFFu;

    CSectorCommand(unsigned address, const char* file);
    CSectorCommand(unsigned address, const char* file, short spiMode, unsigned multibootAddress, DeviceInfo* device);
    CSectorCommand(unsigned address, unsigned jumpAddress);
    CSectorCommand(const CSectorCommand&) = default;
    CSectorCommand& operator=(const CSectorCommand&) = default;
    virtual ~CSectorCommand();

    unsigned getCurrentAddress() const { return m_address; }
    unsigned getJUMPAddress() const { return m_jumpAddress; }
    const char* getBitstreamFile() const { return m_file.c_str(); }
    short getMultibootSPI() const { return m_spiMode; }
    unsigned getMultibootAddr() const { return m_multibootAddress; }
    DeviceInfo* getMultibootDeviceInfo() const { return m_device; }
    unsigned getJUMPPageAddr() const { return m_jumpPage; }
    int getSectorCommandSize() const { return m_sectors; }

    void setMultibootSPI(short mode) { m_spiMode = mode; }
    void setMultibootAddr(unsigned address) { m_multibootAddress = address; }
    void setJUMPPageAddr(unsigned address) { m_jumpPage = address; }

    bool isJUMPCommand() const { return m_jumpAddress != kNoJump; }
    bool isMultibootCommand() const { return m_spiMode != 0; }

private:
    void Measure();

    unsigned m_address;
    unsigned m_jumpAddress = kNoJump;
    std::string m_file;
    DeviceInfo* m_device = nullptr;
    short m_spiMode = 0;
    unsigned m_multibootAddress = 0;
    unsigned m_jumpPage = 0;
    int m_sectors = -1;
};
