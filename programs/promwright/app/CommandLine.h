#pragma once

#include <string>

// One input file of the command line with its encryption record and PROM
// sector address.
class CCommandLineFile {
public:
    CCommandLineFile() = default;
    CCommandLineFile(const CCommandLineFile&) = default;
    CCommandLineFile& operator=(const CCommandLineFile&) = default;
    virtual ~CCommandLineFile() = default;

    const std::string& GetInputFile() const { return m_inputFile; }
    void SetInputFile(const std::string& path) { m_inputFile = path; }
    bool IsHexKey() const { return m_hexKey; }
    void SetHexKey(bool hex) { m_hexKey = hex; }
    const std::string& GetKey() const { return m_key; }
    void SetKey(const std::string& key) { m_key = key; }
    const std::string& GetConfigMode() const { return m_configMode; }
    void SetConfigMode(const std::string& mode) { m_configMode = mode; }
    bool GetHashing() const { return m_hashing; }
    void SetHashing(const std::string& onOff) { m_hashing = onOff == "on"; }
    int GetSectorAddress() const { return m_sectorAddress; }
    void SetSectorAddress(int address) { m_sectorAddress = address; }

    bool IsComplete() const { return !m_inputFile.empty() && !m_key.empty() && !m_configMode.empty(); }
    // Hex keys are exactly 32 digits, ASCII keys 1 to 16 characters.
    bool IsValidKey() const;
    static bool IsValidConfigMode(const std::string& mode);
    static bool IsOnOff(const std::string& text) { return text == "on" || text == "off"; }

private:
    std::string m_inputFile;
    bool m_hexKey = true;
    std::string m_key;
    std::string m_configMode;
    bool m_hashing = false;
    int m_sectorAddress = -1;
};

namespace promwright {

// A PROM sector start written "0xMM0000": true with the address, else
// false with the message that says why.
bool ParseSectorAddress(const std::string& text, int& address, std::string& error);

// A key as the suite takes it: exactly 32 hexadecimal digits, or 1 to 16
// ASCII characters.
bool IsValidKeyText(const std::string& key, bool hexForm);

// What a key looks like in a report: never the key itself.
inline const char* MaskedKey()
{
    return "****************";
}

std::string ToLower(std::string s);

} // namespace promwright
