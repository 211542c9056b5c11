#pragma once

#include <string>
#include <string_view>

class DeviceInfo;
class SvpData;

namespace jedcodec {

// A rewrite of a user's JEDEC file that changes only what it was asked to.
// `before` and `after` are two files our writers made from the fuse data of
// `source`: one as it was read, one with the change. Where they differ (the
// fuses, the G field, the E and U fields), `source` takes the values of
// `after`; its fuse checksum follows the changed fuses and its transmission
// checksum the changed text. Every other byte of `source` (design text,
// notes, QP, field layout, line ends) stays as it was. False when one of the
// three cannot be read as JESD3 fields; `out` is then left alone.
bool CarryChanges(std::string_view source, std::string_view before, std::string_view after, std::string& out);

// The source file with the changes of CarryChanges written to `output`
// (which may be the source), replaced only when complete. A source that
// cannot be read as fields gets `after` as it stands. 0, or -1 when the
// output cannot be written.
int WriteCarryingChanges(const std::string& sourcePath, const std::string& output, const std::string& before,
                         const std::string& after);

// The text SVFPlus2JEDEC writes for the fuse data, built without writing
// it: 0, its negative code, or kJedFileError for the parts whose files the
// fuse-map engine writes (they have no text of ours to compare).
int FuseDataJedecText(std::string& text, DeviceInfo* device, int jtag, SvpData* data, const char* packageName,
                      const char* creator);

} // namespace jedcodec
