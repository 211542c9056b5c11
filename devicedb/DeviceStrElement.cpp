#include "devicedb/DeviceStrElement.h"

#include "devicedb/TextLists.h"

DeviceStrElement::~DeviceStrElement() = default;

void DeviceStrElement::SetString(const char* text)
{
    if (!text)
        return;
    // assign() copes with text pointing into m_text itself.
    m_text.assign(text);
    m_set = true;
}

namespace devicedb {

void AddText(TextList& list, const char* text)
{
    if (!text || !*text)
        return;
    auto entry = std::make_unique<DeviceStrElement>();
    entry->SetString(text);
    list.push_back(std::move(entry));
}

void SetQuotedTexts(TextList& list, const char* text)
{
    if (!text || !*text)
        return;
    list.clear();
    // A quoted item of blanks only is an entry of its own, empty once trimmed.
    for (const auto& item : SplitQuotedList(text)) {
        auto entry = std::make_unique<DeviceStrElement>();
        entry->SetString(item.c_str());
        list.push_back(std::move(entry));
    }
}

void CopyTexts(TextList& list, const TextList& source)
{
    for (const auto& entry : source)
        list.push_back(std::make_unique<DeviceStrElement>(*entry));
}

char* TextAt(const TextList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)]->GetString();
}

} // namespace devicedb
