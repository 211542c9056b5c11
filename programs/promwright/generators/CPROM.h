#pragma once

#include <string>
#include <vector>

#include "bitstream/CSectorCommand.h"

class CGenerateFile;
class CSettings;
class CSettingSector;

// The PROM image the PROM generator edits: the PROM's 64 KB sectors as
// items under its "PROM Size" item, what each holds, and the sector
// commands the hex writers take.
class CPROM {
public:
    explicit CPROM(CGenerateFile* owner) : m_owner(owner) {}
    CPROM(const CPROM&) = delete;
    CPROM& operator=(const CPROM&) = delete;
    virtual ~CPROM() = default;

    void SetPromSize(const std::string& sizeText, CSettings* promSizeItem);
    static bool GetPromSizeText(int megabits, std::string& text);
    static int SectorCountOf(const std::string& sizeText);
    void SetDeviceSectorCount(int count) { m_deviceSectors = count; }
    int GetDeviceSectorCount() const { return m_deviceSectors; }
    int GetSectorCount() const { return m_sectorCount; }
    const std::string& GetPromSizeText() const { return m_sizeText; }

    // shownAs: the user's file when the command's file is a private copy
    // of it; the sector and the message name it.
    bool AddSectorCommand(const CSectorCommand& command, std::string& error, const std::string& shownAs = {});
    void CollectSectorCommands(std::vector<CSectorCommand>& commands) const;
    void ClearAll();
    void ClearFile(const std::string& path, bool jumpsToo);
    void ClearRange(unsigned start, unsigned end, bool jumpsToo);
    void FillInsertMenus();
    void ResetInsertMenus();
    void LockSectors();
    const std::vector<CSettingSector*>& GetSectors() const { return m_sectors; }
    // The sector items are going with their parent: forget them.
    void Forget() { m_sectors.clear(); m_parent = nullptr; }

private:
    void RebuildSectors();
    void DeleteSectors();

    CGenerateFile* m_owner;
    std::string m_sizeText;
    int m_sectorCount = 0;
    int m_deviceSectors = 0;
    CSettings* m_parent = nullptr;
    std::vector<CSettingSector*> m_sectors;
};
