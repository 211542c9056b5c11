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

} // namespace devicedb
