#pragma once

#include <memory>
#include <string>

#include "programs/promwright/generators/CGenerateFile.h"

class CSettings;
class DeviceInfo;
class SvpData;

// The generator of "Serial Vector Format (*.svf)": one operation on one
// device from its JEDEC or ISC file, written by the algorithm processor
// with the SVF writer of the execution interface.
class CGenerateSVF : public CGenerateFile {
public:
    explicit CGenerateSVF(PromwrightMainWindow* owner);
    ~CGenerateSVF() override;

    void OnSettingChanged(CSettings* item) override;
    const char* GetFormatName() const override { return "Serial Vector Format (*.svf)"; }
    void CreateSettings() override;
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void GetOperationList(std::vector<std::string>& list) override;
    void InputFileAdded(CTextDoc* doc) override;

    CSettings* GetItem(const char* label) const;

private:
    // The item's choices: the operations the device's algorithm can write.
    void OfferOperations(CSettings* item, DeviceInfo* device);
    int BuildSVF(DeviceInfo& device, CSettings* operationItem);
    int WriteSVFFile(const std::string& algorithm, const std::string& staged);
    std::string Header() const;
    bool OnOffOption(const char* option, CSettings* item, const char* missing, const char* invalid,
                     const char* announce);

    CSettings* m_reset = nullptr;
    CSettings* m_skip = nullptr;
    CSettings* m_revC = nullptr;
    CSettings* m_revD = nullptr;
    CSettings* m_comments = nullptr;
    std::unique_ptr<SvpData> m_data;
    std::string m_output;
    std::string m_operation;
    std::string m_input;
    std::string m_checksum;
    std::string m_packageType;
    std::string m_codeName;
    std::string m_family;
    bool m_lever = false;
    bool m_readingCommandLine = false; // its switches stand alone
};

std::string GetSvfUsageSynopsis();
std::string GetSvfOptionHelp();
