#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bitstream/XFPTypes.h"
#include "programs/promwright/app/Settings.h"

class CCommandLineFile;
class CTextDoc;

// The "Encryption" item of an input of an encrypting family: "ON" or
// "OFF"; while "ON" it holds the key item and the "Configuration Mode"
// item, and it remembers the family the key is meant for.
class CSettingEncryption : public CSettings {
public:
    explicit CSettingEncryption(CSettings* parent);
    void SetValue(const char* value) override;

    std::vector<unsigned char> GetKey() const;
    const std::string& GetKeyText() const;
    bool GetKeyForm() const;
    void SetKey(const std::string& text, bool hexForm);
    // The mode number of the "Configuration Mode" text; eConfigNone while
    // "OFF".
    eConfigMode GetConfigMode() const;
    std::string GetConfigModeText() const;
    void SetConfigModeFromName(const std::string& name);
    void SetFamilyName(const std::string& name)
    {
        m_family = name;
        if (m_key)
            m_key->SetPartName(name);
    }
    const std::string& GetFamilyName() const { return m_family; }
    // "ON" with the record's key, key form and configuration mode.
    void SetFromCommandLine(const CCommandLineFile& record);

private:
    CSettingEncryptionKey* m_key = nullptr; // children while "ON"
    CSettings* m_mode = nullptr;
    std::string m_family;
};

// The merge inputs' encryption settings by input document, in address
// order. The map owns its settings: every way an entry goes deletes its
// setting, the map's own end included.
class CBitstreamEncryptionMap {
public:
    CBitstreamEncryptionMap() = default;
    CBitstreamEncryptionMap(const CBitstreamEncryptionMap&) = delete;
    CBitstreamEncryptionMap& operator=(const CBitstreamEncryptionMap&) = delete;
    virtual ~CBitstreamEncryptionMap();

    CSettingEncryption* Find(const CTextDoc* document) const;
    int GetCount() const { return static_cast<int>(m_entries.size()); }
    // Null past the end.
    CTextDoc* GetKey(int index) const;
    // Nothing past the end.
    void RemoveAt(int index);
    void Clear();
    // The map takes the setting; one for the document already there goes.
    void SetAt(CTextDoc* document, std::unique_ptr<CSettingEncryption> setting);
    // Drops the entries of documents not in inputs.
    void Prune(const std::vector<CTextDoc*>& inputs);

private:
    std::map<CTextDoc*, std::unique_ptr<CSettingEncryption>> m_entries;
};
