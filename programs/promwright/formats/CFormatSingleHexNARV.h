#pragma once

#include <string>
#include <vector>

#include "programs/promwright/formats/CFormat.h"

class CSettings;

// "Intel Hex", "Motorola Hex", "Extended Tektronix Hex" of the NARV family
// and of devices of no known family: the raw bytes of one ".bit" or ".rbt"
// file as a PROM hex image, without a model.
class CFormatSingleHexNARV : public CFormat {
public:
    CFormatSingleHexNARV(CBitstreamDevice* handler, const char* name);
    ~CFormatSingleHexNARV() override;

    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    void CopySettings(CFormat& previous) override;

    CSettings* GetMirroringItem() const { return m_mirror; }

private:
    enum HexKind { kIntel = 100, kMotorola = 101, kTektronix = 102 };
    HexKind m_kind;
    CSettings* m_mirror;
};

// The data bytes of a ".bit" or ".rbt" file behind its header comment, or
// as many 0xFF bytes as the comment has when blankComment: false when the
// file cannot be opened.
bool ReadBitstreamImage(const std::string& path, bool blankComment, std::vector<char>& image);
