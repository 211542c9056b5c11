#pragma once

// A composite file (an SVF run recorded with the device's responses) into
// the device's JEDEC file: the device found by the ID the file expects, the
// read-back rows taken out by the TDO tool, the JEDEC file built from them.
// Each caller keeps its own message texts.

#include <functional>
#include <string>

class DeviceList;

namespace jedcodec {

struct CompositeTexts {
    // The two IDs differ (or the file cannot be read): file, expected ID and
    // its device's code name, the recorded ID and its name.
    const char* mismatch = "File %s \r\nSVF Device ID: \t0x%08X\t(%s) \r\nActual Device ID:\t0x%08X\t(%s) \r\n"
                           "doesn't match. Cannot continued.\r\n";
    // The TDO tool failed otherwise: the file.
    const char* unknown = "File %s: \r\nDevice is unknown. Cannot continued.\r\n";
    // No device has the expected ID: the file and the ID (a caller's text
    // may leave the ID out).
    const char* unknownId = "File %s: \r\nDevice (ID: 0x%08X) is unknown. Cannot continue.\r\n";
    const char* tdoError = "File %s: \r\nError Writing TDO file.\r\n";
    const char* jedError = "File %s: \r\nError Writing JED file.\r\n";
};

// The code name of the device with that JTAG ID, "Unknown" for none or 0.
std::string CompositeDeviceName(const DeviceList& db, unsigned id);

// 1 when the JEDEC file was written, 0 on any failure after one message
// through sink. The TDO file "$$$.tdo" is made in workDir.
int ConvertTDOToJEDEC(const std::string& composite, const std::string& jedec, const DeviceList& db,
                      const std::string& programDir, const std::string& workDir, const std::string& databaseDir,
                      const std::function<void(const std::string&)>& sink, const CompositeTexts& texts = {});

} // namespace jedcodec
