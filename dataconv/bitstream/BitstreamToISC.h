#pragma once

#include <string>

#include "bitstream/XFPBitstreamModel.h"

class DeviceInfo;
class SvpData;

// Builds IEEE 1532 ISC data files, or fuse data, from the bitstreams of an
// FPGA: a configuration bitstream and optionally its readback and readback
// mask. The bitstream paths, the log path and the device are borrowed from
// the caller of Initialize, who keeps them alive until Generate is done.
// Copies share those borrowed texts and the device and own copies of the
// models.
class CBitstreamToISC {
public:
    CBitstreamToISC();
    CBitstreamToISC(const CBitstreamToISC& other);
    CBitstreamToISC& operator=(const CBitstreamToISC& other);
    virtual ~CBitstreamToISC();

    // Loads the models (mask, readback, configuration) for an ISC file at
    // iscPath: 0, -1 without an output or log path, or the factory's code.
    int Initialize(DeviceInfo& device, const char* iscPath, const char* logPath, const char* configPath,
                   const char* readbackPath, const char* maskPath);
    // Loads the models and adds their fuse data to the caller's set. Leaves
    // no output path, so that a later Generate writes over no older file.
    int Initialize(DeviceInfo& device, SvpData* data, const char* logPath, const char* configPath,
                   const char* readbackPath, const char* maskPath);
    // Writes the ISC file of the last file-form Initialize: the result of
    // SVFPlus2ISC, or -1.
    int Generate(const char* entity, const char* creator, int checksumAsUsercode, const char* headerSource);

    const XFPBitstreamModel& GetConfigModel() const { return m_configModel; }
    XFPBitstreamModel& GetConfigModel() { return m_configModel; }
    const XFPBitstreamModel& GetReadBackModel() const { return m_readbackModel; }
    const XFPBitstreamModel& GetReadBackMaskModel() const { return m_maskModel; }
    const char* GetConfigPath() const { return m_configPath; }
    DeviceInfo* GetDevice() const { return m_device; }
    const std::string& GetISCPath() const { return m_iscPath; }

private:
    int Load(DeviceInfo& device, SvpData* data, const char* logPath, const char* configPath, const char* readbackPath,
             const char* maskPath);

    const char* m_configPath = nullptr;
    const char* m_readbackPath = nullptr;
    const char* m_maskPath = nullptr;
    const char* m_logPath = nullptr;
    DeviceInfo* m_device = nullptr;
    std::string m_iscPath;
    std::string m_second;
    XFPBitstreamModel m_configModel;
    XFPBitstreamModel m_readbackModel;
    XFPBitstreamModel m_maskModel;
};

// A bitstream into an ISC data file in one call; with usercodeFromCrc the
// USERCODE becomes the data CRC of the bitstream. The arguments the reader
// does not read are passed through as they stand.
int RBT2ISC(const char* path, DeviceInfo* device, int unused, const char* unused1, const char* unused2,
            const char* unused3, const char* unused4, const char* entity, const char* iscPath, int usercodeFromCrc,
            const char* creator);
int BIT2ISC(const char* path, DeviceInfo* device, int unused, const char* unused1, const char* unused2,
            const char* unused3, const char* unused4, const char* entity, const char* iscPath, int usercodeFromCrc,
            const char* creator);
