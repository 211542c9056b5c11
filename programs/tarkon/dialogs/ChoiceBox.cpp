/*
 * Keeps a dialog's choice list, with its entries, selection and edit field text, consistent as
 * entries are added, chosen or typed. Select copies an entry into the field, while TypeInto goes
 * the other way, from typed text through Trimmed and Find to a selection.
 */
#include "programs/tarkon/dialogs/ChoiceBox.h"

#include <strings.h>

namespace dialogs {

void ChoiceBox::Reset()
{
    items.clear();
    selected = -1;
    text.clear();
}

int ChoiceBox::Add(const std::string& item)
{
    std::size_t at = items.size();
    if (sorted) {
        // Equal entries are passed over, so a duplicate lands after those already there.
        at = 0;
        while (at < items.size() && ::strcasecmp(items[at].c_str(), item.c_str()) <= 0)
            ++at;
    }
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(at), item);
    // Keeps the same entry selected when the new one goes in at or before it: with 1 selected, an
    // insert at 1 makes it 2. A selection of -1 stays -1.
    if (selected >= static_cast<int>(at))
        ++selected;
    return static_cast<int>(at);
}

int ChoiceBox::Find(const std::string& item) const
{
    for (std::size_t i = 0; i < items.size(); ++i)
        if (::strcasecmp(items[i].c_str(), item.c_str()) == 0)
            return static_cast<int>(i);
    return -1;
}

void ChoiceBox::Select(int i)
{
    if (i < 0 || i >= static_cast<int>(items.size())) {
        // The field's text is left as it was; only the selection goes.
        selected = -1;
        return;
    }
    selected = i;
    text = items[static_cast<std::size_t>(i)];
}

std::string ChoiceBox::ItemText(int i) const
{
    if (i < 0 || i >= static_cast<int>(items.size()))
        return {};
    return items[static_cast<std::size_t>(i)];
}

bool TypeInto(ChoiceBox& box, std::string& member, const std::string& text)
{
    box.text = text;
    member = Trimmed(text);
    const int at = box.Find(member);
    // The old selection stays when nothing matches.
    if (at < 0)
        return false;
    // A blank just typed after an entry's name goes on to a longer name
    // ("SPI Serial MRAM" then " Beta"): choosing the entry now would put
    // its name back and drop the blank.
    if (text != member && static_cast<unsigned char>(text.back()) <= ' ')
        return false;
    box.selected = at;
    return true;
}

std::string Trimmed(const std::string& text)
{
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ')
        ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ')
        --e;
    return text.substr(b, e - b);
}

} // namespace dialogs
