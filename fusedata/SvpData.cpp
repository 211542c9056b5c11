#include "fusedata/SvpData.h"

#include <array>
#include <cstring>
#include <new>

#include "base/Crc.h"

namespace {

// Copies every written byte of a row (all its blocks) into a new row whose
// single block keeps at least the source's capacity.
std::unique_ptr<BByteBuffer> CopyRow(const BByteBuffer* source)
{
    int total = static_cast<int>(source->GetTotalSize());
    int capacity = source->GetBlockSize() > total ? source->GetBlockSize() : total;
    auto row = std::make_unique<BByteBuffer>(capacity);
    for (const BByteBuffer* block = source; block != nullptr; block = block->GetNextBlock()) {
        const unsigned char* data = block->GetDataBlock();
        for (int i = 0; i < block->GetDataSize(); ++i)
            row->WriteData(data[i]);
    }
    return row;
}

// Table of the most-significant-bit-first CRC-32 step for one whole byte:
// shifting the register by eight bits with the byte entering at the low end
// is (reg << 8 | byte) XOR table[reg >> 24].
const std::array<uint32_t, 256>& Crc32Table()
{
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t i = 0; i < 256; ++i) {
            uint32_t reg = i << 24;
            for (int bit = 0; bit < 8; ++bit)
                reg = bkit::Crc32Bit(reg, 0);
            t[i] = reg;
        }
        return t;
    }();
    return table;
}

} // namespace

// ---------------------------------------------------------------- DataBlock

SVFDataField::DataBlock::DataBlock(const DataBlock* source)
{
    if (source == nullptr)
        return;
    m_nRowWidth = source->m_nRowWidth;
    m_rows.reserve(source->m_rows.size());
    for (const auto& row : source->m_rows)
        m_rows.push_back(CopyRow(row.get()));
}

SVFDataField::DataBlock::~DataBlock()
{
    while (!m_rows.empty())
        m_rows.pop_back();
}

void SVFDataField::DataBlock::AddRow(BByteBuffer* row)
{
    if (row != nullptr)
        m_rows.emplace_back(row);
}

BByteBuffer* SVFDataField::DataBlock::GetRow(int n) const
{
    if (n < 1 || n > GetNumberOfRows())
        return nullptr;
    return m_rows[static_cast<std::size_t>(n - 1)].get();
}

// ------------------------------------------------------------- SVFDataField

SVFDataField::SVFDataField(const SVFDataField* source)
{
    if (source == nullptr)
        return;
    checksum = source->checksum;
    m_name = source->m_name;
    m_hasName = source->m_hasName;
    m_blocks.reserve(source->m_blocks.size());
    for (const auto& block : source->m_blocks)
        m_blocks.push_back(std::make_unique<DataBlock>(block.get()));
    m_nRowCount = source->m_nRowCount;
}

SVFDataField::~SVFDataField()
{
    while (!m_blocks.empty())
        m_blocks.pop_back();
}

void SVFDataField::SetFieldName(const char* name)
{
    m_hasName = name != nullptr;
    m_name = name != nullptr ? name : "";
}

const char* SVFDataField::GetFieldName() const
{
    return m_hasName ? m_name.c_str() : nullptr;
}

bool SVFDataField::Locate(int n, const DataBlock** block, int* rowInBlock) const
{
    if (n < 1 || n > m_nRowCount)
        return false;
    int passed = 0;
    for (const auto& b : m_blocks) {
        int count = b->GetNumberOfRows();
        if (passed + count >= n) {
            *block = b.get();
            *rowInBlock = n - passed;
            return true;
        }
        passed += count;
    }
    return false;
}

BByteBuffer* SVFDataField::GetRow(int n)
{
    m_nRowPointer = n;
    return GetCurrentRow();
}

BByteBuffer* SVFDataField::GetCurrentRow()
{
    BByteBuffer* row = GetCurrentRowNotIncrease();
    if (row != nullptr)
        ++m_nRowPointer;
    return row;
}

BByteBuffer* SVFDataField::GetCurrentRowNotIncrease() const
{
    const DataBlock* block = nullptr;
    int index = 0;
    if (!Locate(m_nRowPointer, &block, &index))
        return nullptr;
    return block->GetRow(index);
}

int SVFDataField::GetCurrentRowWidth() const
{
    return GetRowWidth(m_nRowPointer);
}

int SVFDataField::GetRowWidth(int n) const
{
    const DataBlock* block = nullptr;
    int index = 0;
    if (!Locate(n, &block, &index))
        return 0;
    return block->m_nRowWidth;
}

BByteBuffer* SVFDataField::AddRow(int width)
{
    if (width < 0)
        return nullptr;
    int bytes = static_cast<int>((static_cast<int64_t>(width) + 7) / 8);
    try {
        auto row = std::make_unique<BByteBuffer>(bytes);
        if (m_blocks.empty() || m_blocks.back()->m_nRowWidth != width) {
            auto block = std::make_unique<DataBlock>();
            block->m_nRowWidth = width;
            m_blocks.push_back(std::move(block));
        }
        BByteBuffer* result = row.get();
        m_blocks.back()->AddRow(result);
        row.release();
        ++m_nRowCount;
        return result;
    } catch (const std::bad_alloc&) {
        if (!m_blocks.empty() && m_blocks.back()->GetNumberOfRows() == 0)
            m_blocks.pop_back();
        return nullptr;
    }
}

SVFDataField::DataBlock* SVFDataField::GetFieldBlock(int index) const
{
    if (index < 0 || index >= GetFieldBlockCount())
        return nullptr;
    return m_blocks[static_cast<std::size_t>(index)].get();
}

bool SVFDataField::CheckConflick(int first, int last) const
{
    int start = 0;
    for (const auto& block : m_blocks) {
        int end = start + block->GetNumberOfRows() - 1;
        bool firstInside = first >= start && first <= end;
        bool lastInside = last >= start && last <= end;
        bool spans = first < start && last > end;
        if (firstInside || lastInside || spans)
            return true;
        start = end + 1;
    }
    return false;
}

uint32_t SVFDataField::CalculateDataCRC() const
{
    const auto& table = Crc32Table();
    uint32_t reg = 0;
    for (const auto& block : m_blocks) {
        const int width = block->m_nRowWidth;
        for (int r = 1; r <= block->GetNumberOfRows(); ++r) {
            const BByteBuffer* row = block->GetRow(r);
            const int size = static_cast<int>(row->GetTotalSize());
            // Bits enter from bit 0 of the last byte upwards; bytes a short
            // row lacks count as zeros, bits above the width are skipped.
            int remaining = width;
            for (int k = size - 1; remaining > 0; --k) {
                unsigned char byte = k >= 0 ? row->ReadData(k) : 0;
                if (remaining >= 8) {
                    reg = (reg << 8 | BObject::Flip(byte)) ^ table[reg >> 24];
                    remaining -= 8;
                } else {
                    for (int bit = 0; bit < remaining; ++bit)
                        reg = bkit::Crc32Bit(reg, (byte >> bit) & 1u);
                    remaining = 0;
                }
            }
        }
    }
    return reg;
}

// ------------------------------------------------------------------ SvpData

SvpData::SvpData() = default;

SvpData::SvpData(const SvpData* source)
{
    if (source == nullptr)
        return;
    m_comment = source->m_comment;
    m_version = source->m_version;
    m_fields.reserve(source->m_fields.size());
    for (const auto& field : source->m_fields)
        m_fields.push_back(std::make_unique<SVFDataField>(field.get()));
    m_fileName = source->m_fileName;
    m_nSecurity = source->m_nSecurity;
    m_bZuASSP = source->m_bZuASSP;
    m_bEncrypted = source->m_bEncrypted;
    m_bProtected = source->m_bProtected;
    m_bUpdatedCRC = source->m_bUpdatedCRC;
    m_nTAGLoc = source->m_nTAGLoc;
    m_nEBRLoc = source->m_nEBRLoc;
    m_nEndDataLoc = source->m_nEndDataLoc;
}

SvpData::~SvpData()
{
    while (!m_fields.empty())
        m_fields.pop_back();
}

const char* SvpData::SetVersion(const char* version)
{
    if (version == nullptr)
        return nullptr;
    m_version.assign(version, strnlen(version, kMaxVersionLength));
    return m_version.c_str();
}

void SvpData::SetComment(const char* comment)
{
    if (comment != nullptr)
        m_comment = comment;
}

void SvpData::AppendComment(const char* comment)
{
    if (comment != nullptr)
        m_comment += comment;
}

SVFDataField* SvpData::GetDataField(int index) const
{
    if (index < 0 || index >= GetDataFieldCount())
        return nullptr;
    return m_fields[static_cast<std::size_t>(index)].get();
}

SVFDataField* SvpData::GetDataField(const char* name) const
{
    if (name == nullptr)
        return nullptr;
    for (const auto& field : m_fields) {
        const char* own = field->GetFieldName();
        if (own != nullptr && std::strcmp(own, name) == 0)
            return field.get();
    }
    return nullptr;
}

bool SvpData::DeleteDataField(const char* name)
{
    if (name == nullptr)
        return false;
    for (auto it = m_fields.begin(); it != m_fields.end(); ++it) {
        const char* own = (*it)->GetFieldName();
        if (own != nullptr && std::strcmp(own, name) == 0) {
            m_fields.erase(it);
            return true;
        }
    }
    return false;
}

SVFDataField* SvpData::AddDataField()
{
    try {
        m_fields.push_back(std::make_unique<SVFDataField>());
        return m_fields.back().get();
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

void SvpData::SetFilename(const char* name)
{
    if (name != nullptr)
        m_fileName = name;
}
