#pragma once

#include <cstddef>
#include <string>

#include "base/WholeFile.h"

namespace bkit {

// Whole-file reads of the data files a run hands to several steps (a fuse
// file that each step of a build checks, reads and converts): the same as
// ReadRegularFile, but the last few files read are kept while they stay as
// they were (FileStamp), so that a run reads each from the disk once however
// many steps and devices read it. Files above kKeptDataFileBytes are read
// each time.
constexpr std::size_t kKeptDataFileBytes = std::size_t(16) << 20;
WholeFile ReadDataFile(const std::string& path, std::string& out, std::size_t limit);

// How many times this process has read a data file from the disk through
// ReadDataFile.
unsigned long DataFileDiskReads();

} // namespace bkit
