#include "devicedb/DeviceStrElement.h"

#include <atomic>

#include "devicedb/RecordWatch.h"
#include "devicedb/TextLists.h"

namespace devicedb {
namespace {
std::atomic<std::uint64_t> g_watchedChanges{0};
std::atomic<std::uint64_t> g_sharedRecordEdits{0};
} // namespace

std::uint64_t WatchedChanges()
{
    return g_watchedChanges.load(std::memory_order_relaxed);
}

void NoteWatchedChange()
{
    g_watchedChanges.fetch_add(1, std::memory_order_relaxed);
}

std::uint64_t SharedRecordEdits()
{
    return g_sharedRecordEdits.load(std::memory_order_relaxed);
}

void SharedMark::NoteSharedRecordEdit()
{
    g_sharedRecordEdits.fetch_add(1, std::memory_order_relaxed);
}
} // namespace devicedb

DeviceStrElement::DeviceStrElement(const DeviceStrElement& other)
    : BObject(other), m_text(other.m_text), m_set(other.m_set)
{
}

DeviceStrElement& DeviceStrElement::operator=(const DeviceStrElement& other)
{
    if (this != &other && (m_set != other.m_set || m_text != other.m_text)) {
        m_text = other.m_text;
        m_set = other.m_set;
        Changed();
    }
    return *this;
}

DeviceStrElement::~DeviceStrElement() = default;

void DeviceStrElement::Changed() const
{
    if (m_watched)
        devicedb::NoteWatchedChange();
}

void DeviceStrElement::SetString(const char* text)
{
    if (!text || (m_set && m_text == text))
        return;
    // assign() copes with text pointing into m_text itself.
    m_text.assign(text);
    m_set = true;
    Changed();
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
