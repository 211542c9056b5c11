#pragma once

#include <string>

#include "programs/promwright/generators/CGenerateFile.h"

class CSettings;

// The generator of "In-System Configuration Data File (*.isc)": one ISC
// data file of one device from a JEDEC file, or from a bitstream with its
// readback and mask files.
class CGenerateISC : public CGenerateFile {
public:
    explicit CGenerateISC(PromwrightMainWindow* owner);
    ~CGenerateISC() override;

    const char* GetFormatName() const override { return "In-System Configuration Data File (*.isc)"; }
    void CreateSettings() override;
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void CloseFile(CTextDoc*& doc) override;

private:
    int Failed(const std::string& output);

    CSettings* m_overwrite = nullptr;
    std::string m_commentFile;
};

std::string GetIscUsageSynopsis();
std::string GetIscOptionHelp();
