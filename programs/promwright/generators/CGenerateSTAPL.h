#pragma once

#include <memory>
#include <string>
#include <vector>

#include "programs/promwright/generators/CGenerateFile.h"

class CSettings;
class DeviceInfo;
class SvpData;

// The generator of "STAPL File (*.stp)": the algorithms of one device, or
// from the command line of a chain of up to 100, written as one STAPL
// program by the algorithm processor.
class CGenerateSTAPL : public CGenerateFile {
public:
    explicit CGenerateSTAPL(PromwrightMainWindow* owner);
    ~CGenerateSTAPL() override;

    const char* GetFormatName() const override { return "STAPL File (*.stp)"; }
    void CreateSettings() override;
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void InputFileAdded(CTextDoc* doc) override;

    CSettings* GetItem(const char* label) const;

private:
    struct Member {
        std::string path;
        std::string codeName;
        std::string operation;
        DeviceInfo* device;
        std::string bypass; // its bypass instruction bits
    };
    void OfferFamilyOperations(CSettings* item, DeviceInfo& device);
    std::string RunOperation(CTextDoc& doc) const;
    int BuildSTAPL(const std::string& staged, size_t n);
    int WriteSTAPLFile(const std::string& algorithm, const std::string& staged, size_t n);
    std::string Notes(size_t n, SvpData* data) const;
    std::string LaterDeviceNotes();

    CSettings* m_skip = nullptr;
    CSettings* m_debug = nullptr;
    CSettings* m_aca = nullptr;
    std::string m_mask = "F";
    bool m_maskOverride = false;
    std::vector<std::string> m_familyOperations;
    std::vector<Member> m_members;
    std::unique_ptr<SvpData> m_data;
    std::string m_output;
    bool m_chain = false;
    std::string m_laterNotes;
};

std::string GetStaplUsageSynopsis();
std::string GetStaplOptionHelp();
