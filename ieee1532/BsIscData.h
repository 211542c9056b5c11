#pragma once

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/BObject.h"

// Base of the items of an ISC data file; valid unless a kind says otherwise.
class BsItem : public BObject {
public:
    virtual bool IsValid() const { return true; }
};

// An item that holds one text (an entity name, a kind).
class BsNamedItem : public BsItem {
public:
    explicit BsNamedItem(std::string name) : m_name(std::move(name)) {}
    const std::string& GetName() const { return m_name; }

private:
    std::string m_name;
};

// A hexadecimal text with an optional width limit (0: none).
class BsHexString : public BsItem {
public:
    explicit BsHexString(std::string text, int32_t limit = 0) : m_text(std::move(text)), m_limit(limit) {}
    bool IsValid() const override;
    const std::string& GetText() const { return m_text; }
    void Append(const std::string& text) { m_text += text; }

private:
    std::string m_text;
    int32_t m_limit;
};

// One row of a group: hexadecimal digits, most significant first.
class BsIscDataRow : public BsHexString {
public:
    using BsHexString::BsHexString;
};

// An owning list of items; valid when not empty and every element is valid.
template <typename T>
class BsElementList : public BsItem {
public:
    void Append(std::unique_ptr<T> element)
    {
        if (element)
            m_elements.push_back(std::move(element));
    }
    int GetCount() const { return static_cast<int>(m_elements.size()); }
    T* GetAt(int i) const { return m_elements[static_cast<size_t>(i)].get(); }
    bool IsValid() const override
    {
        if (m_elements.empty())
            return false;
        for (const auto& e : m_elements)
            if (!e->IsValid())
                return false;
        return true;
    }
    auto begin() const { return m_elements.begin(); }
    auto end() const { return m_elements.end(); }

private:
    std::vector<std::unique_ptr<T>> m_elements;
};

using BsIscRowGroup = BsElementList<BsIscDataRow>;

// One "override" entry: procedure (first name), its data name (kind) and
// action (second name), and the setting's keyword code.
class BsIscOverride : public BsItem {
public:
    BsIscOverride(std::string first, std::string kind, std::string second, int16_t setting)
        : m_first(std::move(first)), m_kind(std::move(kind)), m_second(std::move(second)), m_setting(setting)
    {
    }
    const std::string& First() const { return m_first; }
    const std::string& Kind() const { return m_kind; }
    const std::string& Second() const { return m_second; }
    int16_t Setting() const { return m_setting; }

private:
    std::string m_first, m_kind, m_second;
    int16_t m_setting;
};

// The group slots of a data block.
enum BsIscGroupSlot : int { kIscInitialize = 0, kIscRepeat = 1, kIscTerminate = 2 };

// One "data" block of the file: its kind (the data name the flows refer
// to), the unprocessed mark, up to three row groups and a data CRC.
class BsIscDataBlock : public BsItem {
public:
    explicit BsIscDataBlock(std::string kind) : m_kind(std::move(kind)) {}
    bool IsValid() const override;

    const std::string& GetKind() const { return m_kind; }
    bool IsUnprocessed() const { return m_unprocessed; }
    void SetUnprocessed(bool on) { m_unprocessed = on; }
    // The mark the state machine pauses on.
    uint8_t Mark() const { return m_unprocessed ? 1 : 0; }

    // The group of a slot, created empty when absent.
    BsIscRowGroup& GetGroup(int slot);
    const BsIscRowGroup* PeekGroup(int slot) const;
    void SetGroup(int slot, std::unique_ptr<BsIscRowGroup> group);
    // Appends a row to the group of a slot (output data).
    void AppendRow(int slot, const std::string& hex);

    void SetDataCRC(const std::string& text) { m_dataCrc = std::make_unique<BsHexString>(text); }
    // BsErrorNotFound when the block has none.
    const BsHexString& GetDataCRC() const;
    bool HasDataCRC() const { return m_dataCrc != nullptr; }

private:
    std::string m_kind;
    bool m_unprocessed = false;
    std::unique_ptr<BsIscRowGroup> m_groups[3];
    std::unique_ptr<BsHexString> m_dataCrc;
};

class BsIscDataHeader : public BsItem {
public:
    std::string creationDate;
    std::string creator;
    BsElementList<BsNamedItem> entities;

    // The local time as "%Y%m%d.%H%M".
    void SetCreationDateNow();
    // BsErrorNotFound ("NOT FOUND") when no entity name matches (case ignored).
    const std::string& FindEntity(const std::string& name) const;
};

class BsIscDataVisitor;

// The model of one ISC data file, also built as the output data of a run.
class BsIscData : public BsItem {
public:
    BsIscData() = default;
    // An output data model for an entity.
    explicit BsIscData(const std::string& entity);

    bool IsValid() const override;
    void Accept(BsIscDataVisitor& visitor) const;

    BsIscDataHeader& Header() { return m_header; }
    const BsIscDataHeader& Header() const { return m_header; }
    BsElementList<BsIscOverride>& Overrides() { return m_overrides; }
    const BsElementList<BsIscOverride>& Overrides() const { return m_overrides; }
    BsElementList<BsIscDataBlock>& Blocks() { return m_blocks; }
    const BsElementList<BsIscDataBlock>& Blocks() const { return m_blocks; }

    // The first block of that kind (case ignored), else BsErrorNotFound.
    BsIscDataBlock& FindBlock(const std::string& kind) const;
    // The data item of a flow's data name (the block of that kind).
    BsIscDataBlock& FindItem(const std::string& name) const { return FindBlock(name); }
    // A new block appended (output data).
    BsIscDataBlock& AddItem(const std::string& name);
    // Returns when the header names the entity; else BsErrorNotFound.
    void CheckEntity(const std::string& entity) const { m_header.FindEntity(entity); }
    // The setting keyword of the first matching override, else BsErrorNotFound.
    std::string FindOverrideSetting(const char* first, const char* kind, const char* second) const;
    // The option the file gives for a procedure (and its data name) of an action.
    std::string GetProcedureOption(const std::string& procedure, const std::string& data,
                                   const std::string& action) const
    {
        return FindOverrideSetting(procedure.c_str(), data.c_str(), action.c_str());
    }

    bool HasTransmissionCRC() const { return m_crc != nullptr; }
    const std::string& GetTransmissionCRCText() const;
    // The text read as hexadecimal, low 32 bits; BsErrorNotFound when absent.
    uint32_t GetTransmissionCRC() const;
    void SetTransmissionCRC(const std::string& text) { m_crc = std::make_unique<BsHexString>(text); }
    void SetTransmissionCRC(uint16_t value);
    void StampCreationDate() { m_header.SetCreationDateNow(); }

private:
    BsIscDataHeader m_header;
    BsElementList<BsIscOverride> m_overrides;
    BsElementList<BsIscDataBlock> m_blocks;
    std::unique_ptr<BsHexString> m_crc;
};

// The visitors of the model; VisitData calls Begin, VisitHeader,
// VisitOverrides, VisitBlocks and End.
class BsIscDataVisitor {
public:
    virtual ~BsIscDataVisitor() = default;
    virtual void VisitBlocks(const BsElementList<BsIscDataBlock>&) {}
    virtual void VisitOverrides(const BsElementList<BsIscOverride>&) {}
    virtual void VisitHeader(const BsIscDataHeader&) {}
    virtual void VisitData(const BsIscData& data);
    virtual void Begin() {}
    virtual void End() {}
};

// Prints a model as ISC data text (no data CRCs, no transmission CRC), the
// indent unit once per nesting level in front of every line.
class BsIscDataWriter : public BsIscDataVisitor {
public:
    BsIscDataWriter(std::ostream& out, std::string indent) : m_out(out), m_indent(std::move(indent)) {}
    void Write(const BsIscData& data) { data.Accept(*this); }

    void VisitBlocks(const BsElementList<BsIscDataBlock>& blocks) override;
    void VisitOverrides(const BsElementList<BsIscOverride>& overrides) override;
    void VisitHeader(const BsIscDataHeader& header) override;
    void Begin() override;
    void End() override;

private:
    void Line(const std::string& text, bool lineEnd = true);

    std::ostream& m_out;
    std::string m_indent;
    int m_level = 0;
};

// Keyword codes of the ISC data file (case ignored; 0 for no keyword).
int BsIscKeywordCode(const std::string& name);
const char* BsIscKeywordName(int code);

// Reads an ISC data file (Part of the unit's ISC DATA reader). Null when no
// model was read; with `throwOnErrors` the errors leave as a BsErrorList.
std::unique_ptr<BsIscData> ParseIscDataFile(const std::string& fileName, bool throwOnErrors);
