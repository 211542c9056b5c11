#include "programs/promwright/formats/CBitstreamEncryptionMap.h"

#include <algorithm>
#include <iterator>

#include "programs/promwright/app/CommandLine.h"
#include "programs/promwright/app/MessageSinks.h"

namespace {

struct Mode {
    const char* option; // the command line's word
    const char* name;
    eConfigMode mode;
};
const Mode kModes[] = {{"spi", "SPI", eConfigSPI},
                       {"spim", "SPIm", eConfigSPIM},
                       {"master_pcm", "Master PCM", eConfigMasterParallel},
                       {"slave_pcm", "Slave PCM", eConfigSlaveParallel},
                       {"slave_scm", "Slave SCM", eConfigSlaveSerial},
                       {"jtag", "JTAG Burst", eConfigJTAG},
                       {"slave_spi", "Slave SPI", eConfigSSPI}};
// What the "Configuration Mode" list offers, in its order; the command line
// also reaches the other two modes by their words.
const char* const kListed[] = {"JTAG Burst", "SPI", "SPIm", "Slave PCM", "Slave SCM"};
const char kFirstMode[] = "Slave SCM";

} // namespace

CSettingEncryption::CSettingEncryption(CSettings* parent) : CSettings(parent, "Encryption")
{
    AddChoice("ON");
    AddChoice("OFF");
    m_value = "OFF";
}

void CSettingEncryption::SetValue(const char* value)
{
    const bool on = value && std::string(value) == "ON";
    if (on && !m_key) {
        m_key = new CSettingEncryptionKey(this);
        m_key->SetPartName(m_family);
        m_mode = new CSettings(this, "Configuration Mode");
        for (const char* name : kListed)
            m_mode->AddChoice(name);
        m_mode->SetValue(kFirstMode);
    } else if (!on && m_key) {
        delete m_mode;
        delete m_key;
        m_mode = nullptr;
        m_key = nullptr;
    }
    CSettings::SetValue(value);
}

std::vector<unsigned char> CSettingEncryption::GetKey() const
{
    return m_key ? m_key->GetKey() : std::vector<unsigned char>{};
}

const std::string& CSettingEncryption::GetKeyText() const
{
    static const std::string none;
    return m_key ? m_key->GetKeyText() : none;
}

bool CSettingEncryption::GetKeyForm() const
{
    return m_key && m_key->GetKeyForm();
}

void CSettingEncryption::SetKey(const std::string& text, bool hexForm)
{
    if (m_key)
        m_key->SetKeyText(text, hexForm);
}

eConfigMode CSettingEncryption::GetConfigMode() const
{
    if (!m_mode)
        return eConfigNone;
    for (const Mode& m : kModes)
        if (promwright::ToLower(m_mode->GetValue()) == promwright::ToLower(m.name))
            return m.mode;
    return eConfigSlaveSerial;
}

std::string CSettingEncryption::GetConfigModeText() const
{
    return m_mode ? m_mode->GetValue() : std::string();
}

void CSettingEncryption::SetConfigModeFromName(const std::string& name)
{
    if (!m_mode)
        return;
    for (const Mode& m : kModes)
        if (name == m.name || promwright::ToLower(name) == m.option) {
            m_mode->SetValue(m.name);
            return;
        }
    m_mode->SetValue(name.c_str());
}

void CSettingEncryption::SetFromCommandLine(const CCommandLineFile& record)
{
    SetValue("ON");
    SetKey(record.GetKey(), record.IsHexKey());
    if (!record.GetConfigMode().empty())
        SetConfigModeFromName(record.GetConfigMode());
    // The key is reported masked, never as typed; the mode as the command
    // line named it.
    promwright::InformAndLog(
        ("Encryption: ON\nKey: ****************\nConfiguration Mode: " + record.GetConfigMode()).c_str());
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
