#include "widgets/models/ColumnRows.h"

#include <algorithm>
#include <cctype>

namespace widgets {

namespace {

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    if (prefix.size() > text.size())
        return false;
    for (std::size_t i = 0; i < prefix.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

} // namespace

void ColumnRows::Reset(int columnCount, int displayedColumn)
{
    m_rows.clear();
    for (auto& list : m_columnTexts)
        list.clear();
    SetLayout(columnCount, displayedColumn);
}

void ColumnRows::SetLayout(int columnCount, int displayedColumn)
{
    m_columnCount = std::clamp(columnCount, 1, MaxColumns);
    m_displayed = displayedColumn;
    m_current = nullptr;
}

int ColumnRows::AddItem(const std::string& text, int column)
{
    if (column < 0 || column >= MaxColumns)
        return -1;
    auto& list = m_columnTexts[column];
    list.push_back(text);
    const int i = static_cast<int>(list.size()) - 1;
    if (column == 0) {
        m_rows.push_back(std::make_unique<Row>());
        m_current = m_rows.back().get();
    }
    if (m_current) {
        m_current->text[column] = text;
        m_current->index = i;
    }
    return i;
}

std::string ColumnRows::GetItemText(int item, int column) const
{
    if (column < 0 || column >= MaxColumns || item < 0)
        return {};
    const auto& list = m_columnTexts[column];
    return static_cast<std::size_t>(item) < list.size() ? list[item] : std::string();
}

const ColumnRows::Row* ColumnRows::RowAt(int item) const
{
    return item >= 0 && item < RowCount() ? m_rows[item].get() : nullptr;
}

int ColumnRows::SelectString(const std::string& text, int rowIndex) const
{
    for (int c = 0; c < m_columnCount; ++c) {
        for (int r = 0; r < RowCount(); ++r) {
            const Row& row = *m_rows[r];
            if (rowIndex != -1 && row.index != rowIndex)
                continue;
            if (row.text[c] == text)
                return r;
            if (rowIndex != -1)
                break;
        }
    }
    return -1;
}

int ColumnRows::SelectPrefix(const std::string& text) const
{
    for (int c = 0; c < m_columnCount; ++c)
        for (int r = 0; r < RowCount(); ++r)
            if (StartsWithNoCase(m_rows[r]->text[c], text))
                return r;
    return -1;
}

int ColumnRows::SelectWhole(const std::string& text) const
{
    std::size_t end = text.size();
    while (end > 0 && static_cast<unsigned char>(text[end - 1]) <= ' ')
        --end;
    const std::string name = text.substr(0, end);
    if (name.empty())
        return -1;
    for (int r = 0; r < RowCount(); ++r) {
        const std::string& entry = m_rows[r]->text[m_displayed >= 0 && m_displayed < MaxColumns ? m_displayed : 0];
        if (entry.size() == name.size() && StartsWithNoCase(entry, name))
            return r;
    }
    return -1;
}

void ColumnRows::Chosen(const std::string& text)
{
    // The entry a typed name selects is no other choice: the name stays in
    // the case it was typed.
    const bool sameName =
        text.size() == m_lastText.size() &&
        std::equal(text.begin(), text.end(), m_lastText.begin(), [](char a, char b) {
            return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
        });
    if (!(m_keepTypedCase && sameName))
        m_lastText = text;
}

bool ColumnRows::Complete(const std::string& text, int selStart, int selEnd, Completion& out)
{
    if (!m_autoComplete)
        return false;
    m_autoComplete = false;
    if (text.empty())
        m_lastText.clear();
    const int len = static_cast<int>(text.size());
    out = Completion{};
    const int found = SelectPrefix(text);
    const int exact = found < 0 ? -1 : SelectWhole(text);
    const auto unlisted = std::find_if(m_unlisted.begin(), m_unlisted.end(),
                                       [&](const std::string& u) { return StartsWithNoCase(u, text); });
    if (found < 0 && unlisted != m_unlisted.end()) {
        out.text = m_keepTypedCase ? text + unlisted->substr(text.size()) : *unlisted;
        m_lastText = out.text;
    } else if (found < 0) {
        out.text = m_lastText;
        out.entry = SelectString(m_lastText);
        if (out.entry < 0)
            out.entry = SelectWhole(m_lastText);
    } else if (exact >= 0) {
        // A name typed whole stays, with the blanks typed after it, even
        // where a longer name begins with it.
        const std::string entry = GetItemText(exact, m_displayed);
        out.entry = exact;
        out.text = m_keepTypedCase ? text : entry + text.substr(std::min(entry.size(), text.size()));
        m_lastText = out.text;
    } else {
        out.entry = found;
        out.text = GetItemText(found, m_displayed);
        if (m_keepTypedCase)
            out.text = text + out.text.substr(std::min(out.text.size(), text.size()));
        m_lastText = out.text;
    }
    if (selStart >= 0 && selEnd < len) {
        out.selStart = selStart;
        out.selEnd = selEnd;
    } else {
        out.selStart = len;
        out.selEnd = -1;
    }
    return true;
}

} // namespace widgets
