#pragma once

#include <string>

#include "programs/promwright/formats/CFormat.h"

class CSettings;
class CTextDoc;
class DeviceInfo;
class XFPBitstreamModel;

// The shared part of the Rubo1 and Glimbo single formats: the "Operation"
// item, the ".isc" (Rubo1) or ".jed"/".isc" (Glimbo) input rule, and the
// bitstream model built from the input's fuse data for that operation.
class CFormatRubo1Model : public CFormat {
public:
    CFormatRubo1Model(CBitstreamDevice* handler, const char* name);
    ~CFormatRubo1Model() override;

    bool IsSameKind(const std::string& formatName) const override;
    CSettings* GetOperationItem() const { return m_operation; }

protected:
    void SetInputRules();
    // "-op": false after the message and exit status -24.
    bool ApplyOperation();
    // The checks, the fuse data and the model: 0, or the exit status after
    // the message. statusFirst is reported before the fuse data is read;
    // withPackage gives the reader the device's first package type.
    int BuildModel(XFPBitstreamModel& model, std::string& output, std::string& input, const char* statusFirst,
                   bool withPackage);
    void Succeeded(const std::string& output);
    int Failed(const std::string& output);

    CSettings* m_operation;
};

// "Intel Hex", "Motorola Hex", "Extended Tektronix Hex" of the Rubo1 and
// Glimbo families: the model as a PROM hex file.
class CFormatSingleHexRubo1 : public CFormatRubo1Model {
public:
    CFormatSingleHexRubo1(CBitstreamDevice* handler, const char* name);
    ~CFormatSingleHexRubo1() override;

    int Generate() override;
    void SetFileRules() override;
    void ApplyCommandLine() override;
    void CopySettings(CFormat& previous) override;

    CSettings* GetMirroringItem() const { return m_mirror; }

private:
    enum HexKind { kIntel = 100, kMotorola = 101, kTektronix = 102 };
    HexKind m_kind;
    CSettings* m_mirror;
};

// "PCM Binary" and "PCM Hex" of the Rubo1 and Glimbo families: the model as
// a PCM bitstream file with its header.
class CFormatSinglePCM : public CFormatRubo1Model {
public:
    CFormatSinglePCM(CBitstreamDevice* handler, const char* name);

    int Generate() override;
    void SetFileRules() override;
    void ApplyCommandLine() override;
    void CopySettings(CFormat& previous) override;

    bool IsBinary() const { return m_binary; }

private:
    bool m_binary;
};

// The fuse data of an ISC input (a JEDEC one through a temporary ISC file in
// the process's private folder, removed on every path) as the device's model
// of the operation ("Program", "Read", "Read_Mask"): 0, or the exit status
// after the message. statusAfterConversion is reported once a JEDEC input
// has been converted. A conversion that fails names the input, or, with
// failureNamesOutput, the output that could not be generated.
int BuildFuseFileModel(XFPBitstreamModel& model, CTextDoc& input, DeviceInfo& device, const std::string& operation,
                       const char* package, const std::string& output, const char* statusAfterConversion = nullptr,
                       bool failureNamesOutput = false);

// The JEDEC file of the device as an ISC file at iscPath, its entity list
// from the part-order numbers of every package: 0, or -1 after a message.
int ConvertJedecToTempIsc(const char* iscPath, const char* jedecPath, DeviceInfo& device);
