#pragma once

#include <cstdint>

// The lookup indexes of a database are keyed by parts of its records: names,
// code names and alias names, IDs, scan masks and fuse counts of devices,
// part-order numbers and JDF names of packages, names of families. Every
// such part is marked as watched when an index is built; a change to a
// watched part (a new value, a device or package added or taken out) moves
// this process-wide count on, and an index built under an older count is
// built again at its next lookup. What the lookups read from the records
// they find (interface, vendor, package types) is read as it stands and
// needs no watching; records in no index (a fresh copy, a database being
// read) change nothing here. Texts are changed through their setters:
// writing through the pointer a getter lends is outside the contract.
namespace devicedb {

std::uint64_t WatchedChanges();
void NoteWatchedChange();

// A database handed out to several holders in turn is shared read-only: its
// records are marked, and a call that may change a marked record (a setter,
// an added or removed entry, a list lent for writing) moves this
// process-wide count on, so that the database is not handed out again as it
// was. A copy of a record is its holder's own and is not marked.
std::uint64_t SharedRecordEdits();

class SharedMark {
public:
    SharedMark() = default;
    SharedMark(const SharedMark&) {}
    SharedMark& operator=(const SharedMark&) { return *this; }

    void Mark() const { m_shared = true; }
    void Edited() const
    {
        if (m_shared)
            NoteSharedRecordEdit();
    }

    // The setters of a record: a value set as it was changes nothing.
    template <typename Field, typename Value> void Set(Field& field, const Value& value) const
    {
        if (!(field == value))
            Edited();
        field = value;
    }
    // A null text keeps the old one.
    template <typename Text> void SetText(Text& text, const char* value) const
    {
        if (value && (!text.IsSet() || text.Text() != value))
            Edited();
        text.SetString(value);
    }
    // A list lent for writing may be changed.
    template <typename List> List& Lent(List& list) const
    {
        Edited();
        return list;
    }

private:
    static void NoteSharedRecordEdit();
    mutable bool m_shared = false;
};

} // namespace devicedb
