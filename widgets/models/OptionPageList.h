#pragma once

#include <vector>

namespace widgets {

// The order of an option sheet's page list: top-level pages, and child
// pages indented under their parent in the order they were added.
template <class Page>
class OptionPageList {
public:
    struct Entry {
        Page* page;
        Page* parent; // null for a top-level page
        bool root;
    };

    void AddPage(Page* page) { m_entries.push_back({page, nullptr, true}); }
    // False when the parent has no entry or the list is empty.
    bool AddChildPage(Page* page, Page* parent)
    {
        if (!parent) {
            m_entries.push_back({page, nullptr, false});
            return true;
        }
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].page != parent)
                continue;
            std::size_t at = i + 1;
            while (at < m_entries.size() && m_entries[at].parent == parent)
                ++at;
            m_entries.insert(m_entries.begin() + static_cast<std::ptrdiff_t>(at), {page, parent, false});
            return true;
        }
        return false;
    }
    int IndexOf(const Page* page) const
    {
        for (std::size_t i = 0; i < m_entries.size(); ++i) {
            if (m_entries[i].page == page)
                return static_cast<int>(i);
        }
        return -1;
    }
    const std::vector<Entry>& Entries() const { return m_entries; }

private:
    std::vector<Entry> m_entries;
};

} // namespace widgets
