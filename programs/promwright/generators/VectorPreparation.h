#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "rules/ChainBypass.h"

class DeviceInfo;
class PromwrightMainWindow;
class SvpData;
class SvpPort;
class SvpRunner;

// What the SVF and STAPL generators share: one device's algorithm file
// composed from its family template, its fuse data read as the operation
// needs it, and the processor's errors reported.
namespace promwright {

// The data CRC of an ISC file's header, else "0x%04X" of the JEDEC
// checksum, else empty.
std::string ChecksumText(const std::string& dataFile);
// "0x" and one digit per four boundary-scan cells, "F" when the family's
// first boundary-scan control defaults to 1, else "0"; empty without cells.
std::string BoundaryScanVector(DeviceInfo& device);
// The device's algorithm file composed at path for a chain of the device
// alone; false after the reason was warned and logged (a partial file
// removed).
bool ComposeAlgorithm(PromwrightMainWindow& window, DeviceInfo& device, const std::string& path);
// The same inside a chain, the other devices held by their bypass bits.
bool ComposeAlgorithm(PromwrightMainWindow& window, DeviceInfo& device, const std::string& path,
                      const rules::HeaderTrailerBits& bypass);
// Those of the wanted operations that the device's algorithm holds in each
// of the operation lists (groups), in their order, read from a private
// composition; none when no algorithm can be composed for the device.
std::optional<std::vector<std::string>> OperationsInAlgorithm(PromwrightMainWindow& window, DeviceInfo& device,
                                                              const std::vector<std::string>& wanted,
                                                              const std::vector<int>& groups);
// The instruction length a chain member takes: a "JTAG-SVF" member (of a
// family other than "IEEE 1532" and "Custom") is read from its SVF data
// file, any other is the device's own. -1 after the unreadable file was
// reported (an error: the run fails) and logged.
int MemberInstructionLength(DeviceInfo& device, const std::string& dataFile);
// Operations that run without fuse data.
bool OperationWithoutData(const std::string& operation);
// The input's fuse data into data (a new set); the reader's result.
int ReadDataFile(PromwrightMainWindow& window, const std::string& path, DeviceInfo& device, const char* packageType,
                 std::unique_ptr<SvpData>& data);
// An erase of a "Pelmor" device whose package (of packageType) names an
// INI file programs that file's pattern: its data read into data (a new
// set) and operation turned into "Program Only". 0 when done or when it does
// not apply; negative after the reason was warned.
int PrepareIniErase(PromwrightMainWindow& window, DeviceInfo& device, const char* packageType, std::string& operation,
                    std::unique_ptr<SvpData>& data);
// Starts the processor (its port set) in the start directory and loads the
// algorithm file; the processor's result (negative on failure). Loading sets
// the algorithm's pin levels, meant for a cable; a file generation drives
// none, so they go to a scratch file in the private folder.
int LoadAlgorithmFile(SvpRunner& runner, SvpPort& port, const std::string& startDirectory,
                      const std::string& algorithm);
// The processor's error texts: all but the last to the log, the last warned.
void ReportProcessorErrors(SvpRunner& runner);

} // namespace promwright
