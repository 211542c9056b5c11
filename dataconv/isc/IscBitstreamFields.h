#pragma once

#include <string>

class DeviceInfo;
class SvpData;

// The bitstream side of the field readers and writers: each builds the
// configuration model of the file through the device's family template and
// logs into the log file.
namespace isc {

int ReadBitstreamUsercode(const char* file, DeviceInfo& device, const char* logFile, std::string& result);
// The security frame as bit text, and the persistent fuses into the device's list.
int ReadBitstreamSecurity(const char* file, DeviceInfo& device, const char* logFile, std::string& result);
int ReadBitstreamControl(const char* file, DeviceInfo& device, const char* logFile, std::string& result);
// What a bitstream written from fuse data keeps of its source: the
// security and compression requests (0 for a source that is no bitstream).
struct BitstreamRequests {
    int security = 0;
    int compression = 0;
};

// The fuse data of the bitstream (refused, -19, when it is encrypted), with
// the requests that keep its security and compression.
int BitstreamFuseData(const char* file, DeviceInfo& device, const char* logFile, SvpData& data,
                      BitstreamRequests* requests = nullptr);

// Writers of a bitstream field in a new or the same bitstream file.
int WriteBitstreamUsercode(const char* file, DeviceInfo& device, const char* hex, const char* version,
                           const char* logFile);
int WriteBitstreamControl(const char* input, const char* output, DeviceInfo& device, const char* hex,
                          const char* version, const char* logFile);
int WriteBitstreamSecurity(const char* input, const char* output, DeviceInfo& device, bool security,
                           const char* packageType, const char* version, const char* logFile);
// Fuse data written as a bitstream file, binary for ".bit", ASCII otherwise.
int GenerateBitstream(SvpData& data, DeviceInfo& device, const char* logFile, const char* output, const char* version,
                      const BitstreamRequests& requests);

} // namespace isc
