/*
 * Holds one ISC data file as a tree of header, overrides, data blocks and rows, checks it,
 * searches it and prints it back as text. Lists own their elements, and the lookups hand out
 * references into the tree, so a result lives no longer than the model. Names and keywords compare
 * without regard to case, and a lookup that finds nothing throws BsErrorNotFound. Output runs from
 * Accept to VisitData, which calls the writer's hooks in file order, and these share one nesting
 * level that Begin resets.
 */
#include "ieee1532/BsIscData.h"

#include <cstdio>
#include <ctime>
#include <strings.h>

#include "ieee1532/BsErrors.h"
#include "platform/system/Clock.h"

namespace {

bool SameNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

struct Keyword {
    int code;
    const char* name;
};

// Scanned in both directions with the first match winning, so both codes and names must stay
// unique. No entry may use 0, the answer for an unknown name.
const Keyword kKeywords[] = {
    {257, "IEEE_1532_Data"},
    {258, "STD_1532_2001"},
    {259, "header"},
    {260, "std_version"},
    {261, "creation_date"},
    {262, "creator"},
    {263, "entity"},
    {264, "data"},
    {265, "override"},
    {266, "on"},
    {267, "off"},
    {268, "initialize"},
    {269, "repeat"},
    {270, "terminate"},
    {271, "data_CRC"},
    {272, "unprocessed"},
    {273, "optional"},
    {274, "recommended"},
    {275, "array"},
    {276, "usercode"},
    {277, "security"},
    {278, "idcode"},
};

} // namespace

int BsIscKeywordCode(const std::string& name)
{
    for (const Keyword& k : kKeywords)
        if (SameNoCase(name, k.name))
            return k.code;
    return 0;
}

const char* BsIscKeywordName(int code)
{
    for (const Keyword& k : kKeywords)
        if (k.code == code)
            return k.name;
    return nullptr;
}

bool BsHexString::IsValid() const
{
    if (m_text.empty())
        return false;
    for (char c : m_text)
        if (!BObject::IsHexDigit(c))
            return false;
    // The limit counts digits, leading zeros included: with limit 4, "00ff" passes and "000ff"
    // does not.
    return m_limit == 0 || m_limit >= static_cast<int32_t>(m_text.size());
}

bool BsIscDataBlock::IsValid() const
{
    if (!m_groups[0] && !m_groups[1] && !m_groups[2])
        return false;
    // An absent group is skipped, but one that exists without rows makes the block invalid, since
    // an empty list is never valid.
    for (const auto& g : m_groups)
        if (g && !g->IsValid())
            return false;
    return !m_dataCrc || m_dataCrc->IsValid();
}

BsIscRowGroup& BsIscDataBlock::GetGroup(int slot)
{
    if (slot < 0 || slot > 2)
        throw BsErrorNotFound();
    if (!m_groups[slot])
        m_groups[slot] = std::make_unique<BsIscRowGroup>();
    return *m_groups[slot];
}

const BsIscRowGroup* BsIscDataBlock::PeekGroup(int slot) const
{
    return slot >= 0 && slot <= 2 ? m_groups[slot].get() : nullptr;
}

// Replacing a group destroys the old one and ends references GetGroup gave to it; a null group
// clears the slot. With a slot outside 0 to 2 the block stays as it was and the passed group is
// destroyed.
void BsIscDataBlock::SetGroup(int slot, std::unique_ptr<BsIscRowGroup> group)
{
    if (slot >= 0 && slot <= 2)
        m_groups[slot] = std::move(group);
}

void BsIscDataBlock::AppendRow(int slot, const std::string& hex)
{
    GetGroup(slot).Append(std::make_unique<BsIscDataRow>(hex));
}

const BsHexString& BsIscDataBlock::GetDataCRC() const
{
    if (!m_dataCrc)
        throw BsErrorNotFound();
    return *m_dataCrc;
}

void BsIscDataHeader::SetCreationDateNow()
{
    const std::time_t now = static_cast<std::time_t>(platform::GetClock().WallSeconds());
    std::tm local{};
    localtime_r(&now, &local);
    char text[32];
    // Minutes and seconds after the point, as the unit's output files have
    // always carried them.
    std::strftime(text, sizeof text, "%Y%m%d.%M%S", &local);
    creationDate = text;
}

const std::string& BsIscDataHeader::FindEntity(const std::string& name) const
{
    // The result is the spelling stored in the header, which may differ in case from the name
    // asked for.
    for (const auto& e : entities)
        if (SameNoCase(e->GetName(), name))
            return e->GetName();
    throw BsErrorNotFound();
}

BsIscData::BsIscData(const std::string& entity)
{
    m_header.entities.Append(std::make_unique<BsNamedItem>(entity));
}

// A model without blocks is invalid because the empty block list is. Overrides and the
// transmission CRC take no part in the check.
bool BsIscData::IsValid() const
{
    return m_header.IsValid() && m_blocks.IsValid();
}

void BsIscData::Accept(BsIscDataVisitor& visitor) const
{
    visitor.VisitData(*this);
}

BsIscDataBlock& BsIscData::FindBlock(const std::string& kind) const
{
    for (const auto& b : m_blocks)
        if (SameNoCase(b->GetKind(), kind))
            return *b;
    throw BsErrorNotFound();
}

// The list stores pointers, so the returned reference stays good while later blocks are appended.
BsIscDataBlock& BsIscData::AddItem(const std::string& name)
{
    m_blocks.Append(std::make_unique<BsIscDataBlock>(name));
    return *m_blocks.GetAt(m_blocks.GetCount() - 1);
}

std::string BsIscData::FindOverrideSetting(const char* first, const char* kind, const char* second) const
{
    // A null argument is matched as an empty text, so a null kind finds only an override without a
    // data name.
    const std::string f = first ? first : "", k = kind ? kind : "", s = second ? second : "";
    for (const auto& o : m_overrides)
        if (SameNoCase(o->First(), f) && SameNoCase(o->Kind(), k) && SameNoCase(o->Second(), s)) {
            const char* name = BsIscKeywordName(o->Setting());
            // A matching override whose code has no keyword gives an empty text, while no match at
            // all throws.
            return name ? name : "";
        }
    throw BsErrorNotFound();
}

const std::string& BsIscData::GetTransmissionCRCText() const
{
    if (!m_crc)
        throw BsErrorNotFound();
    return m_crc->GetText();
}

uint32_t BsIscData::GetTransmissionCRC() const
{
    uint32_t value = 0;
    for (char c : GetTransmissionCRCText()) {
        // Setting bit 0x20 folds 'A' to 'F' onto 'a' to 'f'. Any other character counts as digit 0
        // but still takes a place, so "1g" reads as 0x10.
        const int d = c >= '0' && c <= '9'                     ? c - '0'
                      : (c | 0x20) >= 'a' && (c | 0x20) <= 'f' ? (c | 0x20) - 'a' + 10
                                                               : 0;
        // Beyond eight digits the leading ones are shifted out: "123456789" gives 0x23456789.
        value = (value << 4) | static_cast<uint32_t>(d);
    }
    return value;
}

void BsIscData::SetTransmissionCRC(uint16_t value)
{
    char text[16];
    // Padded to four digits, so 0x2f is stored as "002f".
    std::snprintf(text, sizeof text, "%04x", value);
    SetTransmissionCRC(std::string(text));
}

void BsIscDataVisitor::VisitData(const BsIscData& data)
{
    Begin();
    VisitHeader(data.Header());
    VisitOverrides(data.Overrides());
    VisitBlocks(data.Blocks());
    End();
}

void BsIscDataWriter::Line(const std::string& text, bool lineEnd)
{
    for (int i = 0; i < m_level; ++i)
        m_out << m_indent;
    m_out << text;
    if (lineEnd)
        m_out << '\n';
    // Flushing after each line lets the stream pass on what is written so far, even if a later
    // step throws.
    m_out.flush();
}

void BsIscDataWriter::Begin()
{
    m_level = 0;
    Line("IEEE_1532_Data");
    Line("(");
    ++m_level;
}

void BsIscDataWriter::End()
{
    --m_level;
    // The closing parenthesis is the one line written without a newline, so the text ends right
    // after it.
    Line(")", false);
}

void BsIscDataWriter::VisitHeader(const BsIscDataHeader& header)
{
    Line("header");
    Line("(");
    ++m_level;
    Line("std_version STD_1532_2001");
    if (!header.creationDate.empty())
        Line("creation_date " + header.creationDate);
    if (!header.creator.empty())
        Line("creator " + header.creator);
    if (header.entities.GetCount() > 0) {
        Line("entity");
        ++m_level;
        // Entries are separated by commas, with none after the last: two entities print as "A,"
        // and "B".
        for (int i = 0; i < header.entities.GetCount(); ++i)
            Line(header.entities.GetAt(i)->GetName() + (i + 1 < header.entities.GetCount() ? "," : ""));
        --m_level;
    }
    --m_level;
    Line(")");
}

void BsIscDataWriter::VisitOverrides(const BsElementList<BsIscOverride>& overrides)
{
    for (int i = 0; i < overrides.GetCount(); ++i) {
        const BsIscOverride& o = *overrides.GetAt(i);
        std::string text = "override " + o.First();
        // The parentheses appear only with a data name: "override p(d) a on" against "override p a
        // on".
        if (!o.Kind().empty())
            text += "(" + o.Kind() + ")";
        const char* setting = BsIscKeywordName(o.Setting());
        text += " " + o.Second() + " " + (setting ? setting : "");
        Line(text + (i + 1 < overrides.GetCount() ? "," : ""));
    }
}

void BsIscDataWriter::VisitBlocks(const BsElementList<BsIscDataBlock>& blocks)
{
    // Indexed by slot number, so the order must match BsIscGroupSlot.
    static const char* const kGroupNames[3] = {"initialize", "repeat", "terminate"};
    for (int b = 0; b < blocks.GetCount(); ++b) {
        BsIscDataBlock& block = *blocks.GetAt(b);
        Line(std::string(block.IsUnprocessed() ? "unprocessed " : "") + "data " + block.GetKind());
        Line("(");
        ++m_level;
        for (int slot = 0; slot < 3; ++slot) {
            const BsIscRowGroup& rows = block.GetGroup(slot);
            // A slot without rows prints nothing, not even its keyword.
            if (rows.GetCount() == 0)
                continue;
            Line(kGroupNames[slot]);
            Line("(");
            ++m_level;
            for (int r = 0; r < rows.GetCount(); ++r)
                Line(rows.GetAt(r)->GetText() + (r + 1 < rows.GetCount() ? "," : ""));
            --m_level;
            Line(")");
        }
        --m_level;
        Line(std::string(")") + (b + 1 < blocks.GetCount() ? "," : ""));
    }
}
