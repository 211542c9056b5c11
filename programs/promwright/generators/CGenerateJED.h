#pragma once

#include <string>

#include "programs/promwright/generators/CGenerateFile.h"

class CSettingPackage;
class CSettingDunor2Encryption;
class CSettings;

// The generator of "JEDEC (*.jed)": one JEDEC, ISC or bitstream input into
// one JEDEC file, with the USERCODE kept, replaced by the fuse checksum or
// left out, and for devices with a security mode the fuse data encrypted.
class CGenerateJED : public CGenerateFile {
public:
    explicit CGenerateJED(PromwrightMainWindow* owner);
    ~CGenerateJED() override;

    void OnSettingChanged(CSettings* item) override;
    const char* GetFormatName() const override { return "JEDEC (*.jed)"; }
    void CreateSettings() override {}
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void InputFileAdded(CTextDoc* doc) override;

    static bool IsValidKey(const char* key, bool hexForm);
    CSettings* GetUsercodeItem() const { return m_usercode; }
    CSettings* GetOverwriteItem() const { return m_overwrite; }
    CSettingDunor2Encryption* GetEncryptionItem() const { return m_encryption; }

private:
    void CreateOverwrite();
    void DeleteItems();
    bool ReadEncryptionOptions();

    CSettingPackage* m_package = nullptr; // under the input's device item
    std::string m_commentFile;
    bool m_lever = false;
    bool m_security = false;
    CSettingDunor2Encryption* m_encryption = nullptr;
    CSettings* m_overwrite = nullptr;
    CSettings* m_usercode = nullptr;
};

std::string GetJedUsageSynopsis();
std::string GetJedOptionHelp();
