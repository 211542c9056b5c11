#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/system/Clock.h"
#include "programs/promwright/app/PromwrightUi.h"

class DeviceInfo;
class DeviceList;
class PromwrightMainWindow;

// Helpers of Promwright's tests: a scratch folder, bitstreams made with the
// bitstream library for the devices of the program's database, runs of the
// program (in this process or as its own process), and the outside hex
// readers.
namespace prwtest {

using Bytes = std::vector<unsigned char>;

class Scratch {
public:
    Scratch();
    ~Scratch();
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;
    std::string File(const std::string& name) const { return m_dir + "/" + name; }
    const std::string& Dir() const { return m_dir; }

private:
    std::string m_dir;
};

// The calendar fixed at 2026-01-01 00:00:00 in UTC for a scope, so that the
// dates written into headers are known.
class FixedDate {
public:
    FixedDate();
    ~FixedDate();
    FixedDate(const FixedDate&) = delete;
    FixedDate& operator=(const FixedDate&) = delete;

private:
    bool m_hadZone;
    std::string m_zone;
    platform::VirtualClock m_clock{1767225600};
    platform::ScopedClock m_scoped{m_clock};
};

// The text header of an ASCII bitstream up to and with its blank line;
// empty when the file has none.
std::string AsciiHeader(const std::string& file);

// The database beside the program, read once.
DeviceList& Database();
DeviceInfo& Device(const char* codeName);
// The database beside the program read afresh for the window alone, so
// that a test may change its devices.
void GiveProgramDatabase(PromwrightMainWindow& window);

// A bitstream of the device from pseudo-random fuse data for the operation
// (a configuration for "Program", a readback for "Read", a readback mask
// for "Read_Mask"),
// written as "Bitstream Binary" or "Bitstream ASCII" (its frequency text
// set when given); the path.
std::string MakeBitstream(const Scratch& dir, const std::string& name, const char* device, unsigned seed,
                          const char* type = "Bitstream Binary", const char* frequency = nullptr,
                          const char* operation = "Program");

// A bitstream of the Rovip device PR1-S1 whose header names another device
// (a text of the same six characters); the path.
std::string RenamedBitstream(const Scratch& dir, const std::string& name, const char* device, unsigned seed);

// A configuration bitstream of the device written as "Bitstream Binary"
// from the model XfpCodec builds of a stream of known structure; the path.
std::string StructuredBitstream(const Scratch& dir, const std::string& name, const char* device, const Bytes& stream);

// An ISC data file of the device from pseudo-random fuse data (fuse array
// and usercode); as a JEDEC file too when jedec is given. The ISC path.
std::string MakeIsc(const Scratch& dir, const std::string& name, const char* device, unsigned seed,
                    const std::string* jedec = nullptr);

// The program's start-up without arguments in this process over ui, the
// user's folders under dir/config; body is the window's part. The
// start-up's result (0 when the window ran).
int StartWindow(const Scratch& dir, promwright::PromwrightUi& ui,
                const std::function<void(PromwrightMainWindow&)>& body);

// A run of promwright in this process with a recording interface.
struct InProcessRun {
    promwright::RecordingUi ui;
    int code = 0;
};
void RunInProcess(InProcessRun& run, std::vector<std::string> args, const Scratch& dir);

// A run of the program itself; its own configuration and state folders are
// in dir/config.
struct ProcessRun {
    int code = -1000;
    std::string out;
    std::string err;
};
ProcessRun RunProgram(const std::vector<std::string>& args, const Scratch& dir);

// An outside program with its output discarded; its exit status.
int RunTool(const std::vector<std::string>& argv, const std::string& outFile);
bool HaveTool(const char* name);

Bytes ReadBytes(const std::string& path);
std::string ReadText(const std::string& path);
void WriteBytes(const std::string& path, const Bytes& bytes);
// The files directly in a folder.
std::vector<std::string> FilesIn(const std::string& dir);

// A PROM image as srec_cat, objcopy and the suite's converter of the
// file's kind (HEX2BIN, MOT2BIN or TEKHEX2BIN, by its extension) read it:
// bytes from address 0 to the last written one (gaps as 0xFF). The suite's
// converters give every byte bit-reversed.
Bytes SrecImage(const std::string& file, const char* format, const Scratch& dir);
Bytes ObjcopyImage(const std::string& file, const char* format, const Scratch& dir);
Bytes Hex2BinImage(const std::string& file, const Scratch& dir);

// Each byte's bits in reverse order.
Bytes Mirrored(Bytes bytes);

} // namespace prwtest
