#pragma once

#include <string>
#include <vector>

#include "bitstream/CSectorCommand.h"
#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/generators/CGenerateFile.h"
#include "programs/promwright/generators/CPROM.h"

class CSettings;

// The generator of "PROM File (*.exo; *.mcs; *.xtek)": places bitstreams
// into the 64 KB sectors of a configuration PROM, with the dual boot layout
// of a golden and a primary bitstream, and writes the image as one Intel,
// Motorola or extended Tektronix hex file.
class CGeneratePROM : public CGenerateFile {
public:
    explicit CGeneratePROM(PromwrightMainWindow* owner);
    ~CGeneratePROM() override;

    void OnSettingChanged(CSettings* item) override;
    const char* GetFormatName() const override { return "PROM File (*.exo; *.mcs; *.xtek)"; }
    void CreateSettings() override;
    int Generate() override;
    void SetInputFileRules() override;
    void SetOutputFileRules() override;
    bool AcceptDevice(CSettingDevice* setting) override;
    void RunCommandLine() override;
    void AddDocument(CTextDoc* doc) override;
    void RemoveDocument(CTextDoc* doc) override;

    void RefreshDualBootChoices();
    int WriteHexFile(const std::string& format, const std::string& file, std::vector<CSectorCommand>& commands,
                     bool mirror);
    void OnDualBootFileChanged(CSettings* item);
    // 0 rewritten into temporary, 1 an encrypted SPI primary placed as it
    // is, negative on failure.
    int WritePrimaryBitstream(const std::string& file, const std::string& temporary, int format);

    CPROM& GetPROM() { return m_prom; }
    CSettings* GetItem(const char* label) const;
    bool GetJumpPageFlag() const { return m_jumpPage; }
    const std::string& GetTemporaryPrimary() const { return m_tempPrimary; }

private:
    struct Layout {
        unsigned goldenSector;
        CSectorCommand jump;
    };
    Layout DualBootLayout(bool protection) const;
    int PromSectorCount() const;
    // The window places an unprotected golden before its JUMP; the command
    // line always places the JUMP first.
    bool PlaceGolden(const std::string& file, bool protection, std::string& error, bool jumpFirst = false);
    void LogGoldenSectors(bool protection) const;
    void LogPrimarySectors() const;
    // The temporary primary's path (in the private folder) and format.
    bool TemporaryPrimary(const std::string& primary, std::string& path, int& format) const;
    void DeleteTemporaryPrimary();
    void DeleteDualBootItems(bool withDualBoot);
    void CreateDualBootFileItems();
    void CreateVerifyAndProtect();
    void DeleteItem(CSettings*& item);
    bool RunDualBoot();
    bool PlaceSectorAddressInputs(const std::vector<CCommandLineFile>& records);

    CPROM m_prom;
    CSettings* m_promSize = nullptr;
    CSettings* m_mirror = nullptr;
    CSettings* m_outputFormat = nullptr;
    CSettings* m_dualBoot = nullptr;
    CSettings* m_verifyId = nullptr;
    CSettings* m_protect = nullptr;
    CSettings* m_primary = nullptr;
    CSettings* m_golden = nullptr;
    unsigned m_deviceBytes = 0;
    int m_deviceSectors = 0;
    bool m_jumpPage = false;
    std::vector<std::string> m_unknownDevices;
    std::string m_tempPrimary;
};

std::string GetPromUsageSynopsis();
std::string GetPromOptionHelp();
