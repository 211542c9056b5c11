#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "base/BObject.h"
#include "chain/ChainStrElement.h"

// One board of the production station: its slot, the chain file Tarkon
// programs on it, the cable and port it is reached through, and its pass
// and fail counts.
class JOBChainBoard : public BObject {
public:
    JOBChainBoard() = default;
    // A deep copy of every field; null gives a new board.
    explicit JOBChainBoard(const JOBChainBoard* source);
    // Copies go through the pointer form only.
    JOBChainBoard(const JOBChainBoard&) = delete;
    JOBChainBoard& operator=(const JOBChainBoard&) = delete;
    ~JOBChainBoard() override;

    void SetPos(uint16_t pos) { m_pos = pos; }
    uint16_t GetPos() const { return m_pos; }
    void SetActive(bool active) { m_active = active; }
    bool GetActive() const { return m_active; }
    void SetPassCounter(uint16_t n) { m_pass = n; }
    uint16_t GetPassCounter() const { return m_pass; }
    void SetFailCounter(uint16_t n) { m_fail = n; }
    uint16_t GetFailCounter() const { return m_fail; }
    void ResetCounter() { m_pass = m_fail = 0; }

    // A null text stores the empty text; getters give null while never set.
    void SetRef(const char* text) { chain::SetOrEmpty(m_ref, text); }
    const char* GetRef() const { return m_ref.GetString(); }
    void SetFile(const char* text) { chain::SetOrEmpty(m_file, text); }
    const char* GetFile() const { return m_file.GetString(); }
    void SetFileTime(const char* text) { chain::SetOrEmpty(m_fileTime, text); }
    const char* GetFileTime() const { return m_fileTime.GetString(); }
    void SetCable(const char* text) { chain::SetOrEmpty(m_cable, text); }
    const char* GetCable() const { return m_cable.GetString(); }
    void SetPortAdd(const char* text) { chain::SetOrEmpty(m_portAdd, text); }
    const char* GetPortAdd() const { return m_portAdd.GetString(); }
    void SetPortID(const char* text) { chain::SetOrEmpty(m_portId, text); }
    const char* GetPortID() const { return m_portId.GetString(); }

private:
    void CopyFrom(const JOBChainBoard& other);

    uint16_t m_pos = 0;
    ChainStrElement m_ref;
    ChainStrElement m_file;
    ChainStrElement m_fileTime;
    ChainStrElement m_cable;
    ChainStrElement m_portAdd;
    ChainStrElement m_portId;
    bool m_active = false;
    uint16_t m_pass = 0;
    uint16_t m_fail = 0;
};

// The boards of the station in list order; the chain owns them.
class JOBChain : public BObject {
public:
    JOBChain() = default;
    // Deep copies of every board, in order; null gives an empty chain.
    explicit JOBChain(const JOBChain* source);
    JOBChain(const JOBChain&) = delete;
    JOBChain& operator=(const JOBChain&) = delete;
    ~JOBChain() override;

    // Appends a new board (position 0) and returns it.
    JOBChainBoard* NewBoard();
    uint16_t GetBoardCount() const { return static_cast<uint16_t>(m_boards.size()); }
    // The board at a 0-based index; null outside the list (both forms).
    JOBChainBoard* GetBoard(int index) const;
    JOBChainBoard* GetBoard(uint16_t index) const;
    // Null on an empty chain.
    JOBChainBoard* GetLastBoard() const;

    // Ascending position; not stable; nothing renumbered.
    void SortBoardList();
    // Reverses the order and numbers the boards 1 to n from the new first.
    void FlipBoardOrder();
    // Removes the board at position pos (1-based) and renumbers the rest;
    // the caller owns the board. Null, nothing changed, outside the list.
    std::unique_ptr<JOBChainBoard> DeleteBoard(int pos);
    // A new board at index pos - 1 (the end when beyond it), the later ones
    // one position up; the new board keeps position 0.
    JOBChainBoard* InsertNewBoard(int pos);
    // The same with a 0-based index.
    JOBChainBoard* AddNewBoard(int index);
    // A deep copy inserted at the index, renumbering from there to the end.
    JOBChainBoard* PasteBoard(int index, const JOBChainBoard* board);
    // A deep copy inserted at index pos - 1, renumbering from there.
    JOBChainBoard* PasteBeforeBoard(int pos, const JOBChainBoard* board);

private:
    // Clamped into 0 to count.
    size_t InsertIndex(int index) const;
    void Renumber(size_t from);
    void CopyFrom(const JOBChain& other);

    std::vector<std::unique_ptr<JOBChainBoard>> m_boards;
};

// One production job: the station's settings and its chains (Tarkon_Fleet
// uses one).
class JOBProject : public BObject {
public:
    JOBProject();
    // A deep copy; null gives a new project.
    explicit JOBProject(const JOBProject* source);
    JOBProject(const JOBProject&) = delete;
    JOBProject& operator=(const JOBProject&) = delete;
    ~JOBProject() override;

    // Null leaves the text as it was; getters give null while unset.
    void SetVersion(const char* text) { m_version.SetString(text); }
    const char* GetVersion() const { return m_version.GetString(); }
    void SetLotNumber(const char* text) { m_lot.SetString(text); }
    const char* GetLotNumber() const { return m_lot.GetString(); }
    // Null stores the empty text; never null.
    void SetComment(const char* text) { chain::SetOrEmpty(m_comment, text); }
    const char* GetComment() const;

    void SetCounter(uint16_t n) { m_counter = n; }
    uint16_t GetCounter() const { return m_counter; }
    void SetSerialProgramMode(bool serial) { m_serial = serial; }
    bool GetSerialProgramMode() const { return m_serial; }

    JOBChain* NewChain();
    uint16_t GetChainCount() const { return static_cast<uint16_t>(m_chains.size()); }
    // Null outside the list.
    JOBChain* GetChain(int index) const;
    JOBChain* GetLastChain() const;
    // Destroys the chain at the index; nothing outside the list.
    void DeleteChain(int index);

private:
    void CopyFrom(const JOBProject& other);

    ChainStrElement m_version;
    std::vector<std::unique_ptr<JOBChain>> m_chains;
    ChainStrElement m_comment;
    ChainStrElement m_lot;
    uint16_t m_counter = 0;
    bool m_serial = true;
};
