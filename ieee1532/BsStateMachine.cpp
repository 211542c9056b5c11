/*
 * Walks the rows of one block of a data item: Select picks the block, CurrentState turns the
 * current row into a state, and Next moves on; m_section is null whenever there is no current row.
 */
#include "ieee1532/BsStateMachine.h"

#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"

void BsFsmDataSequence::Select(const std::string& dataName, int width, int blockCode)
{
    m_section = nullptr;
    m_width = width;
    BsIscDataBlock& item = m_data.FindItem(dataName);
    m_marked = item.Mark();
    if (blockCode < 0 || blockCode > 2)
        throw BsErrorNotFound();
    m_section = &item.GetGroup(blockCode);
    m_position = 0;
    if (m_section->GetCount() == 0)
        m_section = nullptr; // no current row, as after the last one
}

bool BsFsmDataSequence::IsMarked(const std::string& dataName) const
{
    return m_data.FindItem(dataName).Mark() != 0;
}

void BsFsmDataSequence::Next()
{
    if (!m_section)
        throw BsErrorNoContext();
    // Leaving the last row drops the block, so a further Next or CurrentState throws
    // BsErrorNoContext until a Select finds rows.
    if (++m_position >= m_section->GetCount()) {
        m_section = nullptr;
        throw BsErrorNotAnyMore();
    }
}

std::unique_ptr<BsState> BsFsmDataSequence::CurrentState()
{
    if (!m_section)
        throw BsErrorNoContext();
    BsBitString bits = BsBitString::FromHex(m_section->GetAt(m_position)->GetText());
    return std::make_unique<BsState>(bits.Resize(m_width), false);
}
