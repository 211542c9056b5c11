#pragma once

#include <functional>
#include <string>

#include "base/FileDoor.h"
#include <vector>

#include "platform/system/PrivateTempFolder.h"

class DeviceInfo;
class SvpData;
class XcfChainDev;

namespace chainview {

// Drops a device's fuse-data caches and deletes the algorithm files made
// for it, which a change of the device makes stale.
void DropDeviceCaches(XcfChainDev* device);

// A device whose chain never recorded its data file's time takes the time
// quietly: seeing the file for the first time is no change to the project,
// which stays unmodified. False when the device holds a time already.
bool TakeFirstFileTime(XcfChainDev& device, const std::string& time);

// A file a device names that a dialog reads (a data, BSDL, I/O vector or
// ISC data file): one named relative to the chain file is read where it
// lies, and the device keeps the name as the chain file gives it while the
// user leaves it so.
struct NamedFile {
    std::string given, found;
    std::function<const char*(const XcfChainDev&)> stored;
    std::function<void(XcfChainDev&, const char*)> put;
};
// Resolves field against the chain file's folder in place, noting in files
// a name it changed.
void ResolveNamedFile(std::string& field, const std::string& chainFile, std::vector<NamedFile>& files,
                      std::function<const char*(const XcfChainDev&)> stored,
                      std::function<void(XcfChainDev&, const char*)> put);
// Puts back each given name whose found path the device still holds; true
// when one was put back.
bool KeepNamedFiles(XcfChainDev& device, const std::vector<NamedFile>& files);

// The kinds of data file the engine hands over, told by the file name's
// extension in either case.
enum class DataFileKind { Isc, BinaryBitstream, AsciiBitstream, Jedec };
DataFileKind KindOfDataFile(const std::string& path);
// The file name's extension in lower case, with its dot ("" for none).
std::string LowerExtension(const std::string& path);

// Whether a path names a file, a directory or nothing that can be read.
enum class FileState { Present, Missing, Directory };
FileState StateOf(const std::string& path);

// The process's private folder for its temporary files (the platform
// layer's, shared with Promwright).
using platform::PrivateTempFolder;
// A file the engine writes for a run: in the private folder, or in the
// fallback folder when there is none.
std::string PrivateRunFile(const std::string& name, const std::string& fallbackFolder);

// A new file in the private folder for a writer that can only write to a
// path; empty when none can be made. Its bytes then replace the user's file
// through ReplaceFromStaged.
std::string StagingName();
// Replaces target with the staged file's bytes through platform::AtomicFile
// (the target keeps its mode, a link keeps pointing at it) and removes the
// staged file; false, the target as it was, when that fails.
bool ReplaceFromStaged(const std::string& staged, const std::string& target, const bkit::WritePermit& permit = {});

// The entity names of a device: each package's part number as read from the
// database, blanks removed, "-" and "/" made "_".
std::vector<std::string> EntityNames(const DeviceInfo& device);
std::string EntityText(const DeviceInfo& device);

// Appends one row of the given bytes as a new field; false when a byte
// cannot be written.
bool AddByteField(SvpData& data, const char* name, const std::vector<unsigned char>& bytes);
// The configuration word of the Sendra PROMs: FF FF FF, then FC with byte
// shifting, else FD.
std::vector<unsigned char> SendraConfigWord(bool byteShift);
// Copies the rows of the source's "FuseArray_MASK" into a new field of data.
bool CopyMaskField(SvpData& data, const SvpData& source);

} // namespace chainview
