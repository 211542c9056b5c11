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
    for (const auto& item : SplitQuotedList(text))
        AddText(list, item.c_str());
}

char* TextAt(const TextList& list, int index)
{
    if (index < 0 || static_cast<std::size_t>(index) >= list.size())
        return nullptr;
    return list[static_cast<std::size_t>(index)]->GetString();
}

} // namespace devicedb
