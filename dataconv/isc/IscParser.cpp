/*
 * Reads the parts of an ISC text that follow a keyword: the header, the override and the body of a
 * data section, whose hex digits become rows of a fuse-data field. The Parser methods share one
 * TokenReader and pick up where the last one stopped; the "(" of a header or data section has been
 * taken before they are called. ReadDataSection runs ReadRows for the row blocks, and its return
 * value tells the caller whether more follows. Small helpers for check lists, the ID field and
 * text output stand beside them.
 */
#include <cstdio>

#include "base/BByteBuffer.h"
#include "base/BObjList.h"
#include "dataconv/isc/IscCodec.h"
#include "dataconv/isc/IscSupport.h"
#include "dataconv/jedec/ConvUtil.h"
#include "dataconv/jedec/JedecSupport.h"
#include "devicedb/DeviceInfo.h"
#include "devicedb/DeviceStrElement.h"
#include "fusedata/SvpData.h"
#include "platform/filewriter/AtomicFile.h"

namespace isc {

namespace {

bool StartsWith(std::string_view s, char c)
{
    return !s.empty() && s.front() == c;
}

} // namespace

// Null entries and entries of another type are passed over. A null list gives an empty vector,
// which ReadHeader takes as no check at all.
std::vector<std::string> CheckListTexts(const BObjList* list)
{
    std::vector<std::string> texts;
    if (!list)
        return texts;
    for (int i = 0; i < list->GetCount(); ++i) {
        const auto* element = dynamic_cast<const DeviceStrElement*>(list->GetAt(i));
        if (element && element->GetString())
            texts.emplace_back(element->GetString());
    }
    return texts;
}

int Parser::ReadHeaderItems(std::vector<std::string>& entities)
{
    for (;;) {
        if (m_r.Next(kBlankTab) != 0)
            return kIscEnd;
        const std::string word = m_r.Word();
        if (StartsWith(word, ')'))
            return kIscOk;
        const std::string item = Upper(word);
        if (item == "STD_VERSION") {
            if (m_r.Next(kBlankTab) != 0)
                return kIscEnd;
            if (m_r.Word() != "STD_1532_2001")
                return kIscVersion;
        } else if (item == "CREATION_DATE") {
            if (m_r.Next(kBlankTab) != 0)
                return kIscEnd;
        } else if (item == "CREATOR") {
            // Taken as one text, because a ")" inside the quotes would otherwise end the header.
            m_r.TakeQuoted();
        } else if (item == "ENTITY") {
            // ENTITY is the last item: its names run up to the ")" that also closes the header, so
            // "a, b )" gives a and b.
            for (;;) {
                if (m_r.Next(kBlankTab) != 0)
                    return kIscEnd;
                const std::string name = m_r.Word();
                if (StartsWith(name, ')'))
                    return kIscOk;
                if (!name.empty() && !StartsWith(name, ','))
                    entities.push_back(name);
            }
        }
    }
}

int Parser::ReadHeader(const std::vector<std::string>* checkList)
{
    std::vector<std::string> entities;
    const int r = ReadHeaderItems(entities);
    if (r < 0)
        return r;
    // Without a check list or without entity names there is nothing to compare. Otherwise one
    // matching pair, letter case aside, is enough.
    if (!checkList || checkList->empty() || entities.empty())
        return kIscOk;
    for (const std::string& name : entities)
        for (const std::string& wanted : *checkList)
            if (!wanted.empty() && SameText(name, wanted))
                return kIscOk;
    return kIscEntity;
}

int Parser::ReadHeaderNames(std::vector<std::string>& names)
{
    return ReadHeaderItems(names);
}

int Parser::ReadOverride()
{
    bool security = false;
    m_override = false;
    for (;;) {
        if (m_r.Next(kBlankTab) != 0)
            return kIscEnd;
        const std::string word = Upper(m_r.Word());
        if (word == "ON" || word == "OFF") {
            // ON counts only when PROC_PROGRAM_SECURITY came before it.
            m_override = security && word == "ON";
            return kIscOk;
        }
        if (word == "PROC_PROGRAM_SECURITY")
            security = true;
    }
}

int Parser::ReadDataSection(std::uint64_t width, SVFDataField* field)
{
    if (!field)
        return kIscNoData;
    for (;;) {
        if (m_r.Next(kAnyBlank) != 0)
            return kIscBadData;
        const std::string word = m_r.Word();
        // A "," behind the section means that more follows; a second ")" closes the whole data
        // block, and kIscEnd then stops the caller's loop.
        if (word == ")") {
            if (m_r.Next(kAnyBlank) != 0)
                return kIscBadData;
            const std::string after = m_r.Word();
            return after == "," ? kIscOk : after == ")" ? kIscEnd : kIscBadData;
        }
        const std::string keyword = Upper(word);
        const bool rows = keyword == "REPEAT" || keyword == "INITIALIZE";
        if (!rows && keyword != "TERMINATE" && keyword != "DATA_CRC")
            return kIscBadData;
        if (m_r.Next(kAnyBlank) != 0 || m_r.Word() != "(")
            return kIscBadData;
        if (rows) {
            const int r = ReadRows(width, field);
            if (r < 0)
                return r;
            continue;
        }
        // The contents are passed over without being checked, and the first ")" ends them.
        do {
            if (m_r.Next(kAnyBlank) != 0)
                return kIscBadData;
        } while (m_r.Word() != ")");
    }
}

// The next character of row text: blanks, tabs and line ends are passed over.
int Parser::NextRowChar(char& c)
{
    // Digits split over blanks or lines join up: "5A" and "3" read like "5A3". This is a loop
    // because a trimmed token can be empty.
    while (m_at >= m_word.size()) {
        if (m_r.Next(kBlankTab) != 0)
            return kIscBadData;
        m_word = m_r.Word();
        m_at = 0;
    }
    c = m_word[m_at++];
    return kIscOk;
}

int Parser::ReadRows(std::uint64_t width, SVFDataField* field)
{
    if (!field || width == 0)
        return kIscNoData;
    // A row wider than the text could fill is refused before it is allocated.
    if ((width + 3) / 4 > m_r.TextSize() || width > 0x7FFFFFF8u)
        return kIscBadData;
    // The upper limit on the width leaves room for this rounding and for the casts to int:
    // 0x7FFFFFF8 + 7 is 0x7FFFFFFF.
    const std::uint64_t bytes = (width + 7) / 8;
    const unsigned spare = static_cast<unsigned>(width % 8);
    const bool halfFirst = spare >= 1 && spare <= 4;
    m_word.clear();
    m_at = 0;
    for (;;) {
        // The row is added before its digits are read, so an empty block fails, as its row has no
        // bytes. On failure the rows added so far stay in the field.
        BByteBuffer* row = field->AddRow(static_cast<int>(width));
        if (!row)
            return kIscNoData;
        std::uint64_t count = 0;
        // For a width of 12, spare is 4 and bytes is 2: the first digit stands alone under a
        // nibble of ones, and "5A3" is stored as F5 A3. For a width of 13 the first byte takes two
        // digits, and "FF00" is stored as 1F 00.
        bool pending = halfFirst;
        unsigned high = halfFirst ? 0xF : 0;
        for (;;) {
            char c = 0;
            if (const int r = NextRowChar(c); r != kIscOk)
                return r;
            if (c == ',' || c == ')') {
                if (count != bytes || pending)
                    return kIscBadData;
                if (c == ')')
                    return kIscOk;
                break;
            }
            const int v = HexDigitValue(static_cast<unsigned char>(c));
            if (v < 0)
                return kIscBadData;
            if (!pending) {
                high = static_cast<unsigned>(v);
                pending = true;
                continue;
            }
            pending = false;
            if (++count > bytes)
                return kIscBadData;
            unsigned byte = high << 4 | static_cast<unsigned>(v);
            // Bits of the first digit above the row's width are no part of
            // the row: they are held as the writer writes them (zero, under
            // the all-ones nibble of a half byte), so that what is read
            // writes back and reads again the same.
            if (count == 1 && spare != 0)
                byte = (byte & ((1u << spare) - 1)) | (halfFirst ? 0xF0u : 0u);
            if (row->WriteData(static_cast<unsigned char>(byte)) != 1)
                return kIscNoData;
        }
    }
}

bool AddIdField(SvpData& data, const DeviceInfo& device)
{
    SVFDataField* field = jedcodec::AddField(data, "ID");
    return field && jedcodec::AddJtagIdBytes(*field, device);
}

bool WriteTextFile(const char* path, std::string_view text)
{
    if (!path || !*path)
        return false;
    const std::string bytes = jedcodec::WithCrLf(text);
    platform::AtomicFile file;
    if (!file.Open(path))
        return false;
    // Commit is reached only when the stream took all the bytes.
    if (std::fwrite(bytes.data(), 1, bytes.size(), file.Stream()) != bytes.size())
        return false;
    return file.Commit();
}

bool IsPelmorDevice(const DeviceInfo& device)
{
    const char* vendor = device.GetVendor();
    return vendor && std::string_view(vendor) == "Pelmor";
}

} // namespace isc
