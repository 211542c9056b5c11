#pragma once

#include <string>

#include "programs/promwright/formats/CFormat.h"

class CSettings;

// "Bitstream Binary", "Bitstream ASCII", "Intel Hex", "Motorola Hex" and
// "Extended Tektronix Hex" of the Rovip families: one bitstream or ISC file
// rewritten by the bitstream library with the chosen frequency,
// compression, security and ID check.
class CFormatSingleBitstreamRovip : public CFormat {
public:
    CFormatSingleBitstreamRovip(CBitstreamDevice* handler, const char* name);
    ~CFormatSingleBitstreamRovip() override;

    void OnSettingChanged(CSettings* item) override;
    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    void SetInputModel(XFPBitstreamModel& model) override;
    void CopySettings(CFormat& previous) override;

    CSettings* GetItem(const char* label) const;
    int GetOutputCode() const { return m_code; }

private:
    bool IsHex() const { return m_code >= 100 && m_code <= 102; }
    bool ReadOnOff(const char* option, CSettings* item, const char* announce, const char* invalid);
    bool Fail(const std::string& text);

    int m_code;
    CSettings* m_frequency = nullptr;
    CSettings* m_compression = nullptr;
    CSettings* m_secure = nullptr;
    CSettings* m_ignoreId = nullptr;
    CSettings* m_operation = nullptr;
    CSettings* m_mirror = nullptr;
};
