#pragma once

#include <string>

#include "programs/promwright/formats/CFormat.h"

class CSettingEncryption;
class CSettings;
class DeviceInfo;
class XFPBitstreamModel;
class XFPHeader;

// The single bitstream formats ("Bitstream Binary", "Bitstream ASCII" and
// the three hex kinds) of the families that build the input's bitstream
// model, change it by their items and write it: Rovip2, Ferrik, Vondra and
// Juvo2. The family decides the items, the option order and the model
// steps.
class CFormatSingleBitstreamModel : public CFormat {
public:
    enum Family { kRovip2, kFerrik, kVondra, kJuvo2 };

    CFormatSingleBitstreamModel(CBitstreamDevice* handler, const char* name, Family family);
    ~CFormatSingleBitstreamModel() override;

    void OnSettingChanged(CSettings* item) override;
    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    void SetInputModel(XFPBitstreamModel& model) override;
    void CopySettings(CFormat& previous) override;

    // The item of that label, or null.
    CSettings* GetItem(const char* label) const;
    int GetOutputCode() const { return m_code; }
    // Lays out the model's CRCs as the "CRC Calculation" item says; false
    // after the failure was reported. Public for the benchmarks.
    bool EditCrcs(XFPBitstreamModel& model);

private:
    bool IsHex() const { return m_code >= 100 && m_code <= 102; }
    bool IsProgram() const;
    // Offers the items that apply to the current operation and locked
    // values; called whenever the operation or the encryption changes.
    void UpdateShownItems();
    CSettings* MakeTriState(CSettings* parent, const char* label);
    void MakeCrcItem(CSettings* parent);
    bool ReportError(const std::string& text);
    bool ReadType();
    bool ReadCompress();
    bool ReadFrequency();
    bool ReadIdNoop();
    bool ReadSecure();
    bool ReadOperation();
    void ReadMirror();
    bool ReadCrc();
    bool ReadRovip2Records();
    // The model steps of the family; false after the failure was reported.
    bool ChangeModel(XFPBitstreamModel& model, const std::string& input, XFPHeader& header);
    bool Encrypt(XFPBitstreamModel& model, XFPHeader& header);
    bool EncryptionOn() const;
    bool SetFrequency(XFPBitstreamModel& model);
    void CompleteHeader(XFPHeader& header, const XFPBitstreamModel& model, DeviceInfo& device,
                        const std::string& input) const;
    bool Fail(const std::string& text);

    Family m_family;
    int m_code;
    CSettings* m_operation = nullptr;
    CSettings* m_frequency = nullptr;
    CSettings* m_compression = nullptr;
    CSettings* m_secure = nullptr;
    CSettings* m_ignoreId = nullptr; // "Ignore ID Code", or Juvo2's "Verify ID Code"
    CSettings* m_crc = nullptr;
    CSettings* m_mirror = nullptr;
    CSettingEncryption* m_encryption = nullptr; // Rovip2 of a family with a security mode
    bool m_encryptionCapable = false;
    bool m_compressionLocked = false; // the family writes no compressed bitstream
};

#define TARKON_MODEL_FORMAT(Class, family)                                                                          \
    class Class : public CFormatSingleBitstreamModel {                                                              \
    public:                                                                                                         \
        Class(CBitstreamDevice* handler, const char* name) : CFormatSingleBitstreamModel(handler, name, family) {} \
    };

TARKON_MODEL_FORMAT(CFormatSingleBitstreamRovip2, kRovip2)
TARKON_MODEL_FORMAT(CFormatSingleBitstreamFerrik, kFerrik)
TARKON_MODEL_FORMAT(CFormatSingleBitstreamVondra, kVondra)
TARKON_MODEL_FORMAT(CFormatSingleBitstreamJuvo2, kJuvo2)

#undef TARKON_MODEL_FORMAT
