#pragma once

#include <string>
#include <vector>

#include "programs/promwright/formats/CFormat.h"

class CSettings;

// One bitstream (cascade) or several merged ones (merge-cascade)
// interleaved over 2 to 8 hex images, one per SPI flash; chosen on the
// command line only.
class CFormatCascade : public CFormat {
public:
    CFormatCascade(CBitstreamDevice* handler, const char* name, int largestSize, bool merge = false);
    ~CFormatCascade() override;

    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    bool OnDeviceChanged(CSettingDevice* setting) override;
    void SetInputModel(XFPBitstreamModel& model) override;
    void CopySettings(CFormat& previous) override;

    CSettings* GetSizeItem() const { return m_size; }
    // The image names for the size: the output's own, then "_k" and the
    // kind's extension for k = 2 up to the size.
    std::vector<std::string> OutputNames(const std::string& output, int size) const;

private:
    bool ReportError(const std::string& text);
    bool ReadCount();
    bool ReadFrequency();
    bool ReadInputs();
    bool ReadFormat();
    const char* Words() const;

    bool m_merge;
    int m_largest;
    int m_kind;
    CSettings* m_mirror;
    CSettings* m_frequency = nullptr;
    CSettings* m_size;
};

class CFormatMergeCascade : public CFormatCascade {
public:
    CFormatMergeCascade(CBitstreamDevice* handler, const char* name, int largestSize)
        : CFormatCascade(handler, name, largestSize, true)
    {
    }
};

std::string GetCascadeUsageSynopsis();
std::string GetCascadeOptionHelp();
std::string GetMergeCascadeUsageSynopsis();
std::string GetMergeCascadeOptionHelp();
