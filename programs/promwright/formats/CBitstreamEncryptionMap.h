#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bitstream/XFPTypes.h"
#include "programs/promwright/app/Settings.h"

class CCommandLineFile;
class CTextDoc;

// The encryption choices of one merge input: its key and the configuration
// mode the encrypted image is made for.
class CSettingEncryption : public CSettings {
public:
    explicit CSettingEncryption(CSettings* parent);
    std::vector<unsigned char> GetKey() const { return m_key->GetKey(); }
    eConfigMode GetConfigMode() const { return m_mode; }
    void SetFromCommandLine(const CCommandLineFile& record);

private:
    CSettingEncryptionKey* m_key; // a child item: deleted with this one
    eConfigMode m_mode = eConfigNone;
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
