#pragma once

#include <string>

#include "programs/promwright/formats/CFormat.h"

class CSettings;

// "Intel Hex Split", "Motorola Hex Split", "Extended Tektronix Hex Split":
// the configuration data of one FPGA cut into hex files of "File Size
// (KB)" each; the data of a bitstream (its comment as 0xFF bytes), or the
// model of an ISC (Rubo1) or JEDEC (Glimbo) file.
class CFormatSplit : public CFormat {
public:
    CFormatSplit(CBitstreamDevice* handler, const char* name);
    ~CFormatSplit() override;

    int Generate() override;
    void SetFileRules() override;
    bool IsSameKind(const std::string& formatName) const override;
    void ApplyCommandLine() override;
    void CopySettings(CFormat& previous) override;

    CSettings* GetOperationItem() const { return m_operation; }
    CSettings* GetFileSizeItem() const { return m_fileSize; }

private:
    bool ReportError(const std::string& text);

    int m_kind;
    CSettings* m_mirror;
    CSettings* m_fileSize;
    CSettings* m_operation = nullptr;
};

std::string GetSplitUsageSynopsis();
std::string GetSplitOptionHelp();
