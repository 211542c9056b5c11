/*
 * Implements the job as a tree of ownership: a project holds its chains and a chain its boards,
 * through unique_ptr, so the raw pointers handed out stay valid while a list grows or is
 * reordered. Copies descend the tree through the constructors that take a pointer. A board's
 * position is a stored number apart from its index, and the editing methods differ in whether they
 * renumber it, shift it or leave it.
 */
#include "programs/fleet/JOBProject.h"

#include <algorithm>
#include <utility>

namespace {

// The owned texts of a copy: set in the copy exactly where set in the source.
void CopyText(ChainStrElement& to, const ChainStrElement& from)
{
    to.SetString(from.GetString());
}

// Owners destroy their elements from the end of the list, the last first.
template <class T>
void DestroyFromEnd(std::vector<std::unique_ptr<T>>& list)
{
    // A vector's own destructor guarantees no order for its elements, hence the explicit loop.
    while (!list.empty())
        list.pop_back();
}

} // namespace

// ---- JOBChainBoard ----

JOBChainBoard::JOBChainBoard(const JOBChainBoard* source)
{
    if (source)
        CopyFrom(*source);
}

JOBChainBoard::~JOBChainBoard() = default;

// The active flag and both counts are copied too, so a pasted board starts with its source's
// counts.
void JOBChainBoard::CopyFrom(const JOBChainBoard& other)
{
    m_pos = other.m_pos;
    CopyText(m_ref, other.m_ref);
    CopyText(m_file, other.m_file);
    CopyText(m_fileTime, other.m_fileTime);
    CopyText(m_cable, other.m_cable);
    CopyText(m_portAdd, other.m_portAdd);
    CopyText(m_portId, other.m_portId);
    m_active = other.m_active;
    m_pass = other.m_pass;
    m_fail = other.m_fail;
}

// ---- JOBChain ----

JOBChain::JOBChain(const JOBChain* source)
{
    if (source)
        CopyFrom(*source);
}

JOBChain::~JOBChain()
{
    DestroyFromEnd(m_boards);
}

// Appends to the list without clearing it, which is right only for the newly constructed chain it
// is called on.
void JOBChain::CopyFrom(const JOBChain& other)
{
    m_boards.reserve(other.m_boards.size());
    for (const auto& b : other.m_boards)
        m_boards.push_back(std::make_unique<JOBChainBoard>(b.get()));
}

JOBChainBoard* JOBChain::NewBoard()
{
    m_boards.push_back(std::make_unique<JOBChainBoard>());
    return m_boards.back().get();
}

JOBChainBoard* JOBChain::GetBoard(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_boards.size())
        return nullptr;
    return m_boards[static_cast<size_t>(index)].get();
}

JOBChainBoard* JOBChain::GetBoard(uint16_t index) const
{
    // The cast selects the int form; without it this overload would call itself without end.
    return GetBoard(static_cast<int>(index));
}

JOBChainBoard* JOBChain::GetLastBoard() const
{
    return m_boards.empty() ? nullptr : m_boards.back().get();
}

void JOBChain::SortBoardList()
{
    // An exchange sort: the board at i is compared with every later board
    // in turn and changes places with any of smaller position.
    for (size_t i = 0; i < m_boards.size(); ++i)
        for (size_t j = i + 1; j < m_boards.size(); ++j)
            if (m_boards[j]->GetPos() < m_boards[i]->GetPos())
                std::swap(m_boards[i], m_boards[j]);
}

// Overwrites the old positions by list order, then sorts: A, B, C receive 3, 2, 1 and end as C, B,
// A with 1, 2, 3.
void JOBChain::FlipBoardOrder()
{
    const size_t n = m_boards.size();
    for (size_t i = 0; i < n; ++i)
        m_boards[i]->SetPos(static_cast<uint16_t>(n - i));
    SortBoardList();
}

void JOBChain::Renumber(size_t from)
{
    for (size_t i = from; i < m_boards.size(); ++i)
        m_boards[i]->SetPos(static_cast<uint16_t>(i + 1));
}

// With four boards, -1 gives 0 and 9 gives 4, the end, so the result always suits vector::insert.
size_t JOBChain::InsertIndex(int index) const
{
    if (index < 0)
        return 0;
    return std::min(static_cast<size_t>(index), m_boards.size());
}

// Takes pos as a place in the list and does not compare it with the stored positions. Deleting 2
// from boards 1, 2, 3 removes index 1, and the last board becomes 2.
std::unique_ptr<JOBChainBoard> JOBChain::DeleteBoard(int pos)
{
    const int index = pos - 1;
    if (index < 0 || static_cast<size_t>(index) >= m_boards.size())
        return nullptr;
    // Moved out before the erase, which would otherwise destroy the board.
    std::unique_ptr<JOBChainBoard> board = std::move(m_boards[static_cast<size_t>(index)]);
    m_boards.erase(m_boards.begin() + index);
    Renumber(static_cast<size_t>(index));
    return board;
}

// Later boards are shifted by one and not renumbered, so gaps survive: inserting at index 1 into
// 1, 2, 3 gives 1, 0, 3, 4. The caller has to set the new board's position.
JOBChainBoard* JOBChain::AddNewBoard(int index)
{
    const size_t at = InsertIndex(index);
    for (size_t i = at; i < m_boards.size(); ++i)
        m_boards[i]->SetPos(static_cast<uint16_t>(m_boards[i]->GetPos() + 1));
    auto it = m_boards.insert(m_boards.begin() + static_cast<std::ptrdiff_t>(at), std::make_unique<JOBChainBoard>());
    return it->get();
}

JOBChainBoard* JOBChain::InsertNewBoard(int pos)
{
    return AddNewBoard(pos - 1);
}

// The copy is complete before the list changes, so the source may be a board of this same chain.
// Its copied position is replaced by index plus 1, and a null source inserts a blank board.
JOBChainBoard* JOBChain::PasteBoard(int index, const JOBChainBoard* board)
{
    const size_t at = InsertIndex(index);
    auto it = m_boards.insert(m_boards.begin() + static_cast<std::ptrdiff_t>(at),
                              std::make_unique<JOBChainBoard>(board));
    JOBChainBoard* copy = it->get();
    Renumber(at);
    return copy;
}

JOBChainBoard* JOBChain::PasteBeforeBoard(int pos, const JOBChainBoard* board)
{
    return PasteBoard(pos - 1, board);
}

// ---- JOBProject ----

JOBProject::JOBProject()
{
    m_version.SetString("1.0");
}

// Delegating first gives a project made from null its default version, which a real source then
// overwrites.
JOBProject::JOBProject(const JOBProject* source) : JOBProject()
{
    if (source)
        CopyFrom(*source);
}

JOBProject::~JOBProject()
{
    DestroyFromEnd(m_chains);
}

void JOBProject::CopyFrom(const JOBProject& other)
{
    CopyText(m_comment, other.m_comment);
    CopyText(m_version, other.m_version);
    CopyText(m_lot, other.m_lot);
    m_counter = other.m_counter;
    m_serial = other.m_serial;
    m_chains.reserve(other.m_chains.size());
    for (const auto& c : other.m_chains)
        m_chains.push_back(std::make_unique<JOBChain>(c.get()));
}

// Turns an unset comment into the empty text, so callers can read the first character without a
// null test.
const char* JOBProject::GetComment() const
{
    const char* text = m_comment.GetString();
    return text ? text : "";
}

JOBChain* JOBProject::NewChain()
{
    m_chains.push_back(std::make_unique<JOBChain>());
    return m_chains.back().get();
}

JOBChain* JOBProject::GetChain(int index) const
{
    if (index < 0 || static_cast<size_t>(index) >= m_chains.size())
        return nullptr;
    return m_chains[static_cast<size_t>(index)].get();
}

JOBChain* JOBProject::GetLastChain() const
{
    return m_chains.empty() ? nullptr : m_chains.back().get();
}

// Later chains move down one index, and pointers to the deleted chain or its boards become
// invalid.
void JOBProject::DeleteChain(int index)
{
    if (index < 0 || static_cast<size_t>(index) >= m_chains.size())
        return;
    m_chains.erase(m_chains.begin() + index);
}
