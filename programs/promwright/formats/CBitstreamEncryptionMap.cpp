#include "programs/promwright/formats/CBitstreamEncryptionMap.h"

#include <algorithm>
#include <iterator>

#include "programs/promwright/app/CommandLine.h"

CSettingEncryption::CSettingEncryption(CSettings* parent)
    : CSettings(parent, "Encryption"), m_key(new CSettingEncryptionKey(this, ""))
{
}

void CSettingEncryption::SetFromCommandLine(const CCommandLineFile& record)
{
    m_key->SetKeyText(record.GetKey(), record.IsHexKey());
    static const std::pair<const char*, eConfigMode> modes[] = {
        {"spi", eConfigSPI},           {"spim", eConfigSPIM},         {"master_parallel", eConfigMasterParallel},
        {"slave_parallel", eConfigSlaveParallel}, {"master_serial", eConfigMasterSerial},
        {"slave_serial", eConfigSlaveSerial},     {"jtag", eConfigJTAG}, {"sspi", eConfigSSPI}};
    const std::string mode = promwright::ToLower(record.GetConfigMode());
    for (const auto& [name, value] : modes)
        if (mode == name)
            m_mode = value;
}

CBitstreamEncryptionMap::~CBitstreamEncryptionMap() = default;

CSettingEncryption* CBitstreamEncryptionMap::Find(const CTextDoc* document) const
{
    const auto it = m_entries.find(const_cast<CTextDoc*>(document));
    return it == m_entries.end() ? nullptr : it->second.get();
}

CTextDoc* CBitstreamEncryptionMap::GetKey(int index) const
{
    if (index < 0 || index >= GetCount())
        return nullptr;
    return std::next(m_entries.begin(), index)->first;
}

void CBitstreamEncryptionMap::RemoveAt(int index)
{
    if (index < 0 || index >= GetCount())
        return;
    m_entries.erase(std::next(m_entries.begin(), index));
}

void CBitstreamEncryptionMap::Clear()
{
    m_entries.clear();
}

void CBitstreamEncryptionMap::SetAt(CTextDoc* document, std::unique_ptr<CSettingEncryption> setting)
{
    m_entries[document] = std::move(setting);
}

void CBitstreamEncryptionMap::Prune(const std::vector<CTextDoc*>& inputs)
{
    for (int k = 0; k < GetCount();) {
        if (std::find(inputs.begin(), inputs.end(), GetKey(k)) == inputs.end())
            RemoveAt(k);
        else
            ++k;
    }
}
