#include "bitstream/CSectorCommand.h"

#include "bitstream/XFPBitstreamFile.h"

CSectorCommand::CSectorCommand(unsigned address, const char* file)
    : m_address(address), m_file(file != nullptr ? file : "")
{
    Measure();
}

CSectorCommand::CSectorCommand(unsigned address, const char* file, short spiMode, unsigned multibootAddress,
                               DeviceInfo* device)
    : m_address(address), m_file(file != nullptr ? file : ""), m_device(device), m_spiMode(spiMode),
      m_multibootAddress(multibootAddress)
{
    Measure();
}

CSectorCommand::CSectorCommand(unsigned address, unsigned jumpAddress)
    : m_address(address), m_jumpAddress(jumpAddress), m_sectors(1)
{
}

CSectorCommand::~CSectorCommand() = default;

void CSectorCommand::Measure()
{
    XFPBitstreamFile file;
    const int size = file.GetSize(m_file.c_str());
    if (size > 0)
        m_sectors = static_cast<int>((static_cast<long>(size) + 65535) / 65536);
}
