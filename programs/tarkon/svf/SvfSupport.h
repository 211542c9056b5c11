#pragma once

#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

class DeviceInfo;
class ErrorHandler;
class SvpData;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

// Small helpers that the SVF builders share.
namespace svfgen {

inline const char* Str(const char* text)
{
    return text != nullptr ? text : "";
}
inline bool Empty(const char* text)
{
    return text == nullptr || *text == '\0';
}
inline bool Equal(const char* a, std::string_view b)
{
    return a != nullptr && std::string_view(a) == b;
}
bool EqualNoCase(const char* a, std::string_view b);
std::string Trim(std::string_view text);
bool FileExists(const std::string& path);
// Removes a file the build made, through the process's check of the files
// in use: a file in use stays.
void RemoveFile(const std::string& path);
// Opens a file the build writes (a part, the staged output) through the same
// check; null, with errno, when it is in use or cannot be opened.
std::FILE* OpenForWriting(const std::string& path, const char* mode);
// Refuses, before any question is asked and before a byte is written, an
// output the build must not write: a file it reads (inputs), or a file the
// process has in use (the chain, a data file, the suite's settings, a log,
// an open document ...). The command line's words go into the program's
// box. True when refused.
bool RefuseOutputs(tarkon::ShellContext& context, const std::vector<std::string>& outputs,
                   const std::vector<std::string>& inputs);
// Refuses a pair whose data file is its algorithm file under another name,
// in the command line's words, before either is asked about.
bool RefuseAlikePair(tarkon::ShellContext& context, const std::string& algo, const std::string& data);
// A read and save writes its data file: until that file is written, the
// device has no data file to load.
bool ReadsIntoUnwrittenFile(const char* operation, const std::string& dataFile);

// The failure every builder ends with: a box and a log line.
// "Build <kind> File Operation Failed.", and the system's reason when a
// write of the output failed.
void ReportBuildFailed(tarkon::ShellContext& context, const char* kind = "SVF", const std::string& reason = "");
// The device's database record by its chain name, or null.
DeviceInfo* FindRecord(tarkon::ShellContext& context, const XcfChainDev* device);
// The name part of per-device files: the chain device's name, or for a
// "Pelmor" record its package's JDF file name cut at its last ".".
std::string DeviceFileStem(const XcfChainDev* device, DeviceInfo* record);
// The last file of that name under the database folder (subfolders listed
// before the folder that holds them); empty when none or the search fails.
std::string FindTemplate(tarkon::ShellContext& context, const std::string& name);
// The boundary-scan keyword of a device's first I/O state.
std::string BoundaryScanKeyword(const XcfChainDev* device, bool sequentialForms, bool chainHasDynamic);
// The processor's error texts, tabs as blanks and lines ended "\r\n": all
// but the last to the log only, the last through DisplayMessage.
void ReportProcessorErrors(tarkon::ShellContext& context, ErrorHandler* errors);

} // namespace svfgen

namespace svfgen {

// Writes text with every line ending "\r\n" (a lone "\n" becomes "\r\n").
bool WriteCrlf(std::FILE* file, std::string_view text);
// Reads one whole line without its line end; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line);

} // namespace svfgen

namespace svfgen {
std::string PairStatement(const char* keyword, int length, const std::string& pattern, char fill);

// The kind of a data file by its last extension, in any case; what is none
// of the others is read as a JEDEC file.
enum class DataKind { Isc, Bit, Rbt, Jedec };
DataKind KindOf(const std::string& path);
}

#include <ctime>
#include <functional>

namespace svfgen {
extern const char* const kExtendedNotice;
extern const char* const kStandardLine;
// The local time as asctime writes it (with its line break).
std::string CreationDate(const std::function<std::time_t()>& clock);
std::string WithoutHexPrefix(std::string text);
bool IsIscChainDevice(const XcfChainDev* device);
} // namespace svfgen

namespace svfgen {
// The key text as the security options store it (see the preparation).
std::string TransformKey(const std::string& text, std::size_t count, bool aes);
// count bytes from hexadecimal text, two digits a byte, missing digits 0.
std::vector<unsigned char> HexBytes(const std::string& text, std::size_t count);
// A one-row field of bits from hexadecimal text (any field of that name
// replaced); false when a byte cannot be written.
bool AddKeyField(SvpData& data, const char* name, int bits, const std::string& text);
// The "ProtectKey" field (64 bits, any earlier one replaced), the data
// then marked protected; false when the key is not 16 hexadecimal digits
// or cannot be written.
bool AddProtectKeyField(SvpData& data, const std::string& text);
extern const char* const kProtectKeyForm;
// The programming operation that skips the verify of a programming one
// (the first of "XFLASH", "FLASH", "SRAM" it holds decides).
std::string OperationWithoutVerify(const std::string& operation);
// The operation a turbo run selects for a burst operation: over encrypted
// fuse data the fast and serial programs take their encryption forms.
std::string EncryptedBurstOperation(const std::string& operation, const SvpData* data);
} // namespace svfgen
