// UsbLink's operations over the installed backend: a handle is one opened
// cable; shifts, moves and waits go to the cable at shift level.

#include "platform/usblink/UsbLink.h"
#include "platform/usblink/UsbLinkFlash.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

namespace platform::usblink {

namespace {

// The register that holds the controller's 8051 in reset lies at a different address in each
// generation.
constexpr uint16_t kFx2Cpucs = 0xE600;
constexpr uint16_t kAn21Cpucs = 0x7F92;
constexpr size_t kRecentCalls = 16;

// One opened cable.
struct Session {
    std::shared_ptr<EzUsbBackend> backend; // the handle keeps the backend it was opened on
    std::unique_ptr<EzUsbCableIo> io;
    CableEntry entry;
    std::string firmware;
    int packetSize = 64;
    // The first failing byte of a verification, until nUSBGetError takes it.
    bool verifyFailed = false;
    uint8_t failedExpected = 0;
    uint8_t failedActual = 0;
    uint32_t failedAddress = 0;
};

// The state shared by all the calls below. The exported functions take a bare handle or none at
// all, so everything they have in common is kept here.
struct Library {
    std::mutex backendMutex;
    std::shared_ptr<EzUsbBackend> backend;
    std::vector<std::unique_ptr<Session>> sessions;
    std::vector<CableEntry> cables; // from the last listing
    int bufferIndex = 0;
    unsigned long bufferSize = 0;
    std::string problem;
    LibraryStats stats;
    std::vector<uint8_t> commands; // the queue's command bytes (UsbLinkFlash.h)
    bool replaying = false;
    bool parallelFlash = false;
};

Library& L()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialized.
    static Library lib;
    return lib;
}

Session* Get(USBHANDLE* h)
{
    if (!h || !*h)
        return nullptr;
    // The handle's value is only compared with the live sessions and is not followed. A handle
    // whose session was closed finds no match and gives nullptr.
    for (auto& s : L().sessions)
        if (s.get() == *h)
            return s.get();
    return nullptr;
}

// The command bytes a real cable would queue, counted for the queue index.
void Queue(int bytes)
{
    L().bufferIndex += bytes;
}

// The command records of the queue.
enum class Command : uint8_t { Shift = 1, Pins, MoveTms, Clocks, Wait, TckDelay };

void Put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Appends one record: a command byte, then a, b and n as 32-bit values, low byte first, then n
// data bytes. A 10-bit shift that exits takes 13 + 2 = 15 bytes: command 1, a = 10, b = 1, n = 2
// and the two bytes. The recording is a copy for later replay; the callers also send each command
// to the cable at once.
void Record(Command c, uint32_t a, uint32_t b = 0, const uint8_t* data = nullptr, size_t n = 0)
{
    Library& l = L();
    if (l.replaying)
        return;
    l.commands.push_back(static_cast<uint8_t>(c));
    Put32(l.commands, a);
    Put32(l.commands, b);
    Put32(l.commands, static_cast<uint32_t>(n));
    if (data)
        l.commands.insert(l.commands.end(), data, data + n);
    else
        l.commands.insert(l.commands.end(), n, 0xFF);
}

void Problem(const std::string& text)
{
    // A failure without a text leaves the earlier message in place.
    if (!text.empty())
        L().problem = text;
}

bool SameGuid(const USB_GUID* guid)
{
    return guid && std::memcmp(guid, &kUsbLinkInterfaceGuid, sizeof(USB_GUID)) == 0;
}

int List()
{
    std::string error;
    // Old entries go first, so a failed listing cannot leave cables from the one before.
    L().cables.clear();
    if (CurrentBackend()->List(L().cables, error) < 0) {
        Problem(error);
        // Callers see a failed listing as no cables; the reason waits for TakeProblem.
        return 0;
    }
    return static_cast<int>(L().cables.size());
}

// The common path of the exported shift calls: it counts, records and then shifts. `exit` tells
// whether the last bit leaves the shift state; `name` is the exported function, kept for the
// statistics.
int Shift(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits, bool exit, const char* name)
{
    Session* s = Get(h);
    if (!s || bits < 0)
        return 0;
    LibraryStats& st = L().stats;
    st.shiftCalls++;
    st.shiftedBits += static_cast<uint64_t>(bits);
    st.lastCall = name;
    // Dropping the oldest name first keeps the list at kRecentCalls entries.
    if (st.recentCalls.size() >= kRecentCalls)
        st.recentCalls.erase(st.recentCalls.begin());
    st.recentCalls.push_back(name);
    // The data bytes are rounded up and three are added for the command: 10 bits count as 2 + 3 =
    // 5.
    Queue((bits + 7) / 8 + 3);
    Record(Command::Shift, static_cast<uint32_t>(bits), exit ? 1 : 0, tdi, static_cast<size_t>((bits + 7) / 8));
    if (s->io->Shift(tdi, tdo, bits, exit) != kIoOk)
        return 0;
    // The exiting forms stop in Pause-DR or Pause-IR.
    if (exit && s->io->MoveTms(0x0, 1) != kIoOk)
        return 0;
    return 1;
}

// Program memory by generation. For the FX2 it is two ranges, 0 to 3FFFh and E000h to E1FFh, with
// a hole between them; for the other it is 0 to 1FFFh.
bool InMemory(Controller controller, uint32_t address)
{
    if (controller == Controller::FX2)
        return address < 0x4000 || (address >= 0xE000 && address < 0xE200);
    return address < 0x2000;
}

char Hex(int v)
{
    return "0123456789ABCDEF"[v & 0xF];
}

std::string Hex4(uint32_t v)
{
    // Hex masks each shifted value to its low four bits, so 0x7F92 gives "7F92". Bits above the
    // lowest 16 would be lost.
    return std::string{Hex(static_cast<int>(v >> 12)), Hex(static_cast<int>(v >> 8)), Hex(static_cast<int>(v >> 4)),
                       Hex(static_cast<int>(v))};
}

} // namespace

uint16_t CpucsAddress(Controller controller)
{
    return controller == Controller::FX2 ? kFx2Cpucs : kAn21Cpucs;
}

// Turns hex records into load blocks with 16-bit addresses. Records are taken in file order, each
// is checked against the controller's memory, and neighbours are joined to save transfers. Any
// refusal empties the image.
bool BuildFirmwareImage(const std::vector<IntelHexRecord>& records, Controller controller,
                        std::vector<FirmwareBlock>& image, std::string& error)
{
    image.clear();
    uint32_t base = 0; // from the extended address records
    const uint16_t cpucs = CpucsAddress(controller);
    for (const IntelHexRecord& r : records) {
        if (r.type == 2 || r.type == 4) {
            const uint32_t v = r.data.size() == 2 ? static_cast<uint32_t>(r.data[0] << 8 | r.data[1]) : 0;
            // Type 2 carries a segment and type 4 the upper 16 bits: the value 0x0100 gives a base
            // of 0x1000 for type 2 and 0x1000000 for type 4. The base holds for all data records
            // until the next one of these types.
            base = r.type == 2 ? v << 4 : v << 16;
            continue;
        }
        if (r.type != 0 || r.data.empty())
            continue; // end of file and start addresses load nothing
        const uint32_t first = base + r.address;
        const uint32_t last = first + static_cast<uint32_t>(r.data.size()) - 1;
        // Checking both ends is enough for records read from a file: they hold at most 255 bytes
        // and cannot span the FX2's hole.
        if (!InMemory(controller, first) || !InMemory(controller, last) || last > 0xFFFF) {
            error = "The firmware holds bytes at address " + (first > 0xFFFF ? std::to_string(first) : Hex4(first)) +
                    "h, outside the program memory of the cable's controller.";
            image.clear();
            return false;
        }
        // LoadFirmware writes this register itself to stop and start the controller, so an image
        // that covered it would interfere with the load.
        if (first <= cpucs && cpucs <= last) {
            error = "The firmware writes the controller's reset register at " + Hex4(cpucs) + "h.";
            image.clear();
            return false;
        }
        FirmwareBlock* back = image.empty() ? nullptr : &image.back();
        // Joined only when the record starts right where the last block ends and the sum fits one
        // chunk. A block at 0000h with 16 bytes takes a record at 0010h; one at 0020h starts a new
        // block. A single record is not split.
        if (back && back->address + back->data.size() == first && back->data.size() + r.data.size() <= kMaxLoadChunk) {
            back->data.insert(back->data.end(), r.data.begin(), r.data.end());
        } else {
            image.push_back({static_cast<uint16_t>(first), r.data});
        }
    }
    return true;
}

// Holds the controller in reset, writes the blocks, then lets it run. A failure returns the pipe's
// code at once, so a partly written program is not started.
int LoadFirmware(ControlPipe& pipe, Controller controller, const std::vector<FirmwareBlock>& image, std::string& error)
{
    const uint16_t cpucs = CpucsAddress(controller);
    // Writing 1 to the reset register stops the 8051 and 0 starts it. Both are sent with the same
    // load request as the program bytes, because the register is addressed like memory.
    const uint8_t hold = 1;
    const uint8_t run = 0;
    if (const int r = pipe.VendorOut(kFirmwareLoadRequest, cpucs, 0, &hold, 1); r != kIoOk) {
        error = "The cable's controller would not stop for the firmware load.";
        return r;
    }
    for (const FirmwareBlock& b : image) {
        if (const int r = pipe.VendorOut(kFirmwareLoadRequest, b.address, 0, b.data.data(), b.data.size());
            r != kIoOk) {
            error = "The cable refused the firmware at address " + Hex4(b.address) + "h.";
            return r;
        }
    }
    if (const int r = pipe.VendorOut(kFirmwareLoadRequest, cpucs, 0, &run, 1); r != kIoOk) {
        error = "The cable's controller would not start its firmware.";
        return r;
    }
    return kIoOk;
}

std::shared_ptr<EzUsbBackend> CurrentBackend()
{
    Library& l = L();
    std::lock_guard<std::mutex> lock(l.backendMutex);
    // The libusb backend is made only when a backend is first needed, so one installed earlier
    // through SetBackend takes its place. The returned pointer keeps the backend alive after the
    // lock is gone.
    if (!l.backend)
        l.backend = MakeLibUsbBackend();
    return l.backend;
}

void SetBackend(std::shared_ptr<EzUsbBackend> backend)
{
    Library& l = L();
    std::lock_guard<std::mutex> lock(l.backendMutex);
    // A null argument brings the libusb backend back. Sessions already open hold their own pointer
    // and stay on the old one.
    l.backend = backend ? std::move(backend) : MakeLibUsbBackend();
}

const std::vector<UsbId>& SupportedIds()
{
    static const std::vector<UsbId> ids = {
        {0x04B4, 0x8613, Controller::FX2},    // FX2 and FX2LP boot loader
        {0x04B4, 0x2131, Controller::AN21xx}, // EZ-USB boot loader
        {0x0547, 0x2131, Controller::AN21xx}, // EZ-USB boot loader, earlier vendor ID
    };
    return ids;
}

std::string TakeProblem()
{
    std::string p;
    // The swap hands the text over and leaves an empty one, so a message is reported once.
    p.swap(L().problem);
    return p;
}

// Looks up the pin masks by the exact name that fnUSBGetVersion returns; an unknown or null name
// gives nullptr.
const FirmwarePins* PinsOfFirmware(const char* version)
{
    static const FirmwarePins kFirmwares[] = {
        {"EXUSB-FX2", 0x01, 0x02, 0x04, 0x08, 0x10},
        {"USBFX2", 0x08, 0x01, 0x04, 0x02, 0x10},
        {"USBISP", 0x20, 0x10, 0x40, 0x01, 0x08},
    };
    if (!version)
        return nullptr;
    for (const FirmwarePins& f : kFirmwares)
        if (std::strcmp(version, f.firmware) == 0)
            return &f;
    return nullptr;
}

const LibraryStats& Stats()
{
    return L().stats;
}

void ResetStats()
{
    L().stats = LibraryStats{};
}

void CloseAll()
{
    Library& l = L();
    // Destroying the sessions closes their cables. Handles that callers still hold match nothing
    // afterwards. The installed backend and the statistics are kept.
    l.sessions.clear();
    l.cables.clear();
    l.bufferIndex = 0;
    l.bufferSize = 0;
    l.problem.clear();
    l.commands.clear();
    l.parallelFlash = false;
}

} // namespace platform::usblink

using platform::usblink::Get;
using platform::usblink::kIoOk;
using platform::usblink::L;
using platform::usblink::Queue;
using platform::usblink::Session;

int boolGetUSBDevicesNum(const USB_GUID* guid)
{
    return platform::usblink::SameGuid(guid) ? platform::usblink::List() : 0;
}

int boolGetDevicePath(const USB_GUID* guid, char* path, int size, int index)
{
    if (!platform::usblink::SameGuid(guid) || !path || size <= 0 || index < 0)
        return 0;
    // Uses the last listing, so that indexes agree with the count just returned by
    // boolGetUSBDevicesNum. The bus is read here only when that listing is empty.
    if (L().cables.empty())
        platform::usblink::List();
    if (index >= static_cast<int>(L().cables.size()))
        return 0;
    // A path longer than the buffer is cut and still ends in a zero byte; the call returns 1 all
    // the same.
    std::snprintf(path, static_cast<size_t>(size), "%s", L().cables[static_cast<size_t>(index)].path.c_str());
    return 1;
}

int boolOpenDriver(USBHANDLE* h, const char* instance)
{
    if (!h || !instance)
        return 0;
    // Instance n is the n-th cable on the bus.
    int number = -1;
    char tail = 0;
    // The %c catches anything after the number: "EzUSB-0" converts one item and passes, "EzUSB-0x"
    // converts two and is refused.
    if (std::strncmp(instance, "EzUSB-", 6) != 0 || std::sscanf(instance + 6, "%d%c", &number, &tail) != 1 ||
        number < 0)
        return 0;
    // Lists the bus afresh, so the number counts the cables present now, not those of an earlier
    // listing.
    if (number >= platform::usblink::List())
        return 0;
    auto backend = platform::usblink::CurrentBackend();
    // A copy, because the next listing refills the vector it comes from.
    const platform::usblink::CableEntry entry = L().cables[static_cast<size_t>(number)];
    int result = 0;
    std::string error;
    std::unique_ptr<platform::usblink::EzUsbCableIo> io = backend->Open(entry, result, error);
    if (!io) {
        platform::usblink::Problem(error);
        return 0;
    }
    auto s = std::make_unique<Session>();
    s->backend = std::move(backend);
    s->io = std::move(io);
    s->entry = entry;
    *h = s.get();
    // Moving the unique_ptr does not move the Session, so the address just stored in *h stays good
    // even when the vector grows.
    L().sessions.push_back(std::move(s));
    return 1;
}

int boolCloseDriver(USBHANDLE* h)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    auto& v = L().sessions;
    for (auto it = v.begin(); it != v.end(); ++it)
        if (it->get() == s) {
            // Erasing destroys the session. Its io goes before its backend, since members are
            // destroyed in reverse order, and that closes the cable.
            v.erase(it);
            break;
        }
    *h = nullptr;
    return 1;
}

int SetInterface(USBHANDLE* h)
{
    // 0 means success here and -1 failure, as in fnUsbLink and DownloadHEXFirmware. The bool
    // functions return 1 for success.
    return Get(h) ? 0 : -1;
}

int fnUsbLink(USBHANDLE* h)
{
    Session* s = Get(h);
    if (!s)
        return -1;
    std::string error;
    // With the libusb backend this fails, and the text saying why goes to TakeProblem.
    if (s->io->Start(error) != kIoOk) {
        platform::usblink::Problem(error);
        return -1;
    }
    return 0;
}

int fnUSBGetSpeed(USBHANDLE* h)
{
    Session* s = Get(h);
    return s ? s->io->Speed() : -1;
}

int nUSBSetPacketSize(USBHANDLE* h, int size)
{
    Session* s = Get(h);
    if (!s)
        return -1;
    s->packetSize = size;
    return 0;
}

const char* fnUSBGetVersion(USBHANDLE* h)
{
    Session* s = Get(h);
    if (!s)
        return "";
    // Kept in the session so that the returned pointer outlives this call. It holds until the next
    // version query or until the cable is closed.
    s->firmware = s->io->Firmware();
    return s->firmware.c_str();
}

int DownloadHEXFirmware(USBHANDLE* h, const char* path)
{
    Session* s = Get(h);
    if (!s || !path)
        return -1;
    // A firmware directory names no file: the cable runs the firmware it
    // reported already.
    std::error_code ec;
    if (std::filesystem::is_directory(path, ec))
        return 0;
    std::vector<platform::IntelHexRecord> records;
    std::vector<platform::usblink::FirmwareBlock> image;
    std::string error;
    // The three steps stop at the first failure, so `error` comes from the step that failed. The
    // file is read and checked in full before the cable is touched.
    if (!platform::ReadIntelHex(path, records, error) ||
        !platform::usblink::BuildFirmwareImage(records, s->entry.controller, image, error) ||
        s->io->LoadFirmware(image, error) != kIoOk) {
        platform::usblink::Problem(error);
        return -1;
    }
    return 0;
}

int nUSBGetVCCBit(USBHANDLE* h, unsigned char pins)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    L().stats.powerQueries++;
    // The pins are driven before the supply is read, so the reading is taken with the caller's
    // levels on them.
    s->io->Pins(pins);
    return s->io->Vcc();
}

int boolUSBIOCtrlInit(unsigned long size)
{
    L().bufferSize = size;
    L().bufferIndex = 0;
    // The recording starts over together with the index; a replay buffer thus begins at this
    // point.
    L().commands.clear();
    return 1;
}

void fnSetUSBBufferIndex(int index)
{
    L().bufferIndex = index;
    // Going back to 0 discards the recording. Any other index changes the counter alone.
    if (index == 0)
        L().commands.clear();
}

int nGetBufferIndex()
{
    return L().bufferIndex;
}

int nUSBBufferAccess(USBHANDLE* h, int)
{
    Session* s = Get(h);
    // The recorded commands went to the cable when they were called, so they are dropped and not
    // sent again. Only the backend's own pending output is flushed.
    L().commands.clear();
    return s && s->io->Flush() == kIoOk ? 1 : 0;
}

int nUSBSetTCKDelay(USBHANDLE* h, unsigned char delay)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    L().stats.tckDelay = delay;
    Queue(2);
    platform::usblink::Record(platform::usblink::Command::TckDelay, delay);
    return s->io->SetTckDelay(delay) == kIoOk ? 1 : 0;
}

int boolUSBShiftCommand(USBHANDLE* h, unsigned char pins)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    L().stats.pinCommands++;
    Queue(2);
    platform::usblink::Record(platform::usblink::Command::Pins, pins);
    return s->io->Pins(pins) == kIoOk ? 1 : 0;
}

int boolUSBShiftState(USBHANDLE* h, unsigned char pattern, int count)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    Queue(3);
    // The count travels as the second value, b, where the replay looks for it.
    platform::usblink::Record(platform::usblink::Command::MoveTms, pattern, static_cast<uint32_t>(count));
    return s->io->MoveTms(pattern, count) == kIoOk ? 1 : 0;
}

int boolUSBShiftStatewDelay(USBHANDLE* h, unsigned char pattern, int count)
{
    return boolUSBShiftState(h, pattern, count);
}

int boolUSBClock(USBHANDLE* h, int count)
{
    Session* s = Get(h);
    // One command gives 1 to 8 clock pulses; other counts are refused before anything is counted
    // or recorded.
    if (!s || count < 1 || count > 8)
        return 0;
    L().stats.tckPulses += static_cast<uint64_t>(count);
    Queue(2);
    platform::usblink::Record(platform::usblink::Command::Clocks, static_cast<uint32_t>(count));
    return s->io->Clocks(count) == kIoOk ? 1 : 0;
}

namespace {

// Shared by both delay calls, with the time in microseconds. `counter` refers to the caller's own
// statistic and rises only for a live handle.
int Wait(USBHANDLE* h, uint32_t us, const char* name, uint64_t& counter)
{
    Session* s = Get(h);
    if (!s)
        return 0;
    counter++;
    L().stats.lastCall = name;
    Queue(2);
    platform::usblink::Record(platform::usblink::Command::Wait, us);
    return s->io->Wait(us) == kIoOk ? 1 : 0;
}

} // namespace

int boolUSBMilliDelay(USBHANDLE* h, unsigned char ms)
{
    // 255, the longest delay, becomes 255000 microseconds.
    return Wait(h, 1000u * ms, "boolUSBMilliDelay", L().stats.milliDelays);
}

int boolUSBMicroDelay(USBHANDLE* h, unsigned char us)
{
    return Wait(h, us, "boolUSBMicroDelay", L().stats.microDelays);
}

int nUSBGetTDOBit(USBHANDLE* h)
{
    Session* s = Get(h);
    // Only a reading of exactly 1 counts as high, so an error code from the backend reads as 0.
    // The DONE and INIT queries work the same way.
    return s && s->io->Tdo() == 1 ? 1 : 0;
}

int nUSBGetDONEBit(USBHANDLE* h)
{
    Session* s = Get(h);
    return s && s->io->Done() == 1 ? 1 : 0;
}

int nUSBGetINITBit(USBHANDLE* h)
{
    Session* s = Get(h);
    return s && s->io->Init() == 1 ? 1 : 0;
}

int nUSBTriState(USBHANDLE* h, unsigned char)
{
    if (!Get(h))
        return 0;
    L().stats.triStates++;
    return 1;
}

int boolJTAGShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    // The JTAG forms pass true and end in a pause state; the ZEV forms pass false and stay in the
    // shift state, so that a long transfer can go on in the next call.
    return platform::usblink::Shift(h, tdi, tdo, bits, true, "boolJTAGShiftData8Bits");
}
int boolZEVShiftData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return platform::usblink::Shift(h, tdi, tdo, bits, false, "boolZEVShiftData8Bits");
}
int boolJTAGShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return platform::usblink::Shift(h, tdi, tdo, bits, true, "boolJTAGShiftData8BitsWithDelay");
}
int boolZEVShiftData8BitsWithDelay(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return platform::usblink::Shift(h, tdi, tdo, bits, false, "boolZEVShiftData8BitsWithDelay");
}
int boolJTAGReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return platform::usblink::Shift(h, tdi, tdo, bits, true, "boolJTAGReadData8Bits");
}
int boolZEVReadData8Bits(USBHANDLE* h, const unsigned char* tdi, unsigned char* tdo, int bits)
{
    return platform::usblink::Shift(h, tdi, tdo, bits, false, "boolZEVReadData8Bits");
}
int boolJTAGShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits)
{
    // The fast forms pass no buffer for TDO, so what the chain returns is not stored.
    return platform::usblink::Shift(h, tdi, nullptr, bits, true, "boolJTAGShiftFastData8Bits");
}
int boolZEVShiftFastData8Bits(USBHANDLE* h, const unsigned char* tdi, int bits)
{
    return platform::usblink::Shift(h, tdi, nullptr, bits, false, "boolZEVShiftFastData8Bits");
}

// Polls one status bit behind `header` leading bits until it equals the low bit of `tdo` or
// `loops` polls are used up. The TAP must be in Shift-DR at the start, and after a match or the
// last poll it rests in Pause-DR. With loops 0 nothing is shifted and the result is
// kStatusLoopExpired. It drives the cable directly, so its shifts are not recorded.
int boolJTAGReadStatusWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char tdo, unsigned long loops,
                               unsigned char waitState, unsigned char header, unsigned char unit, unsigned char delay)
{
    Session* s = Get(h);
    if (!s)
        return kStatusLoopFailed;
    platform::usblink::EzUsbCableIo& io = *s->io;
    L().stats.statusPolls++;
    L().stats.lastCall = "boolJTAGReadStatusWithLoop";
    // Room for header + 1 bits. With header 6 that is 7 bits in one byte; with header 8 it is 9
    // bits in two, and the status is bit 0 of the second.
    std::vector<uint8_t> in((header + 8) / 8, 0);
    in[header / 8] = static_cast<uint8_t>((tdi & 1) << (header % 8));
    std::vector<uint8_t> got(in.size(), 0);
    // Unit 1 gives the delay in milliseconds, any other value in microseconds.
    const uint32_t wait = unit == 1 ? 1000u * delay : delay;
    for (unsigned long i = 0; i < loops; ++i) {
        // Shift-DR -> Exit1-DR -> Pause-DR with the status bit captured.
        if (io.Shift(in.data(), got.data(), header + 1, true) != kIoOk || io.MoveTms(0x0, 1) != kIoOk)
            return kStatusLoopFailed;
        const bool matched = ((got[header / 8] >> (header % 8)) & 1) == (tdo & 1);
        // The last round must be known before the moves below: it ends in Pause-DR, while the
        // others go on to Shift-DR for another poll.
        const bool last = matched || i + 1 == loops;
        int r = kIoOk;
        if (waitState != 0)
            r = io.MoveTms(0x03, 3); // Pause-DR -> Exit2 -> Update -> Run-Test/Idle
        if (r == kIoOk)
            r = io.Wait(wait);
        // The next poll captures the status afresh on its way to Shift-DR.
        if (r == kIoOk && waitState != 0)
            r = io.MoveTms(last ? 0x05 : 0x01, last ? 4 : 3); // to Pause-DR, or through Capture-DR to Shift-DR
        else if (r == kIoOk && !last)
            r = io.MoveTms(0x07, 5); // Pause-DR -> Exit2 -> Update -> Select -> Capture -> Shift-DR
        if (r != kIoOk)
            return kStatusLoopFailed;
        if (matched)
            return kStatusLoopMatched;
    }
    return kStatusLoopExpired;
}

// ---- Flash memories behind FPGAs (UsbLinkFlash.h) ----

namespace {

// Shifts and compares what comes back. The result tells only whether the shift worked: a mismatch
// also returns 1 and is kept in the session for nUSBGetError.
int Verify(USBHANDLE* h, const unsigned char* tdi, const unsigned char* expected, const unsigned char* mask, int bits,
           uint32_t address, bool exit, const char* name)
{
    Session* s = Get(h);
    if (!s || bits <= 0 || !tdi || !expected)
        return 0;
    const size_t bytes = static_cast<size_t>((bits + 7) / 8);
    std::vector<unsigned char> got(bytes, 0);
    if (!platform::usblink::Shift(h, tdi, got.data(), bits, exit, name))
        return 0;
    // Later blocks are still shifted but not compared, so the stored failure is the earliest.
    if (s->verifyFailed)
        return 1; // the first failure stays until it is taken
    for (size_t k = 0; k < bytes; ++k) {
        unsigned char m = mask ? mask[k] : 0xFF;
        // The unused high bits of the last byte are masked out. With 10 bits the second byte keeps
        // (1 << 2) - 1 = 0x03.
        if (k == bytes - 1 && bits % 8 != 0)
            m = static_cast<unsigned char>(m & ((1u << (bits % 8)) - 1));
        if (((got[k] ^ expected[k]) & m) == 0)
            continue;
        s->verifyFailed = true;
        s->failedExpected = expected[k];
        s->failedActual = got[k];
        // This is the address the caller gave for the whole shift; k is not added.
        s->failedAddress = address;
        break;
    }
    return 1;
}

unsigned char ReverseBits(unsigned char b)
{
    // Bit i moves to bit 7 - i: 0x05 becomes 0xA0.
    unsigned char r = 0;
    for (int i = 0; i < 8; ++i)
        if (b & (1u << i))
            r = static_cast<unsigned char>(r | (0x80u >> i));
    return r;
}

Session* LastSession()
{
    // For calls that take no handle: the cable opened last among those still open.
    return L().sessions.empty() ? nullptr : L().sessions.back().get();
}

uint32_t Get32(const unsigned char* p)
{
    // The counterpart of Put32, low byte first. Each byte is widened before its shift, so the top
    // one cannot reach a sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

} // namespace

int boolJTAGVerifyData8Bits(USBHANDLE* h, const unsigned char* tdi, const unsigned char* expected,
                            const unsigned char* mask, const unsigned char*, int bits, uint32_t address)
{
    return Verify(h, tdi, expected, mask, bits, address, true, "boolJTAGVerifyData8Bits");
}

int boolQORVerifyData8Bits(USBHANDLE* h, const unsigned char* tdi, const unsigned char* expected,
                           const unsigned char* mask, const unsigned char*, int bits, uint32_t address)
{
    return Verify(h, tdi, expected, mask, bits, address, false, "boolQORVerifyData8Bits");
}

// Returns 1 and fills in the failure when a verification has failed, else 0. Null pointers are
// passed over.
int nUSBGetError(USBHANDLE* h, unsigned char* expected, unsigned char* actual, uint32_t* address)
{
    Session* s = Get(h);
    if (!s || !s->verifyFailed)
        return 0;
    if (expected)
        *expected = s->failedExpected;
    if (actual)
        *actual = s->failedActual;
    if (address)
        *address = s->failedAddress;
    // Taking the failure lets Verify compare again.
    s->verifyFailed = false;
    return 1;
}

int nUSBGetError(USBHANDLE* h)
{
    return nUSBGetError(h, nullptr, nullptr, nullptr);
}

int nUSBSetParallelFlash(bool on)
{
    L().parallelFlash = on;
    return 1;
}

bool UsbParallelFlash()
{
    return L().parallelFlash;
}

// Polls a status byte until its bits under `mask` equal `expected`. Returns 1 on a match, 0 when
// the tries run out and -1 when the cable fails.
int boolJTAGReadDataWithLoop(USBHANDLE* h, unsigned char tdi, unsigned char expected, unsigned char mask,
                             uint16_t retries, int, uint8_t delayMs)
{
    Session* s = Get(h);
    if (!s)
        return -1;
    L().stats.statusPolls++;
    L().stats.lastCall = "boolJTAGReadDataWithLoop";
    // Shifts send the lowest bit first, while the status byte and `tdi` are given highest bit
    // first, so both directions are reversed.
    const unsigned char out = ReverseBits(tdi);
    // At least one poll is made, even with retries 0.
    for (unsigned i = 0; i < std::max<unsigned>(retries, 1); ++i) {
        unsigned char got = 0;
        // With exit false the TAP stays in Shift-DR between polls, so each one goes on reading
        // from the same open shift.
        if (!platform::usblink::Shift(h, &out, &got, 8, false, "boolJTAGReadDataWithLoop"))
            return -1;
        // The first bit read is the status byte's most significant.
        if (((ReverseBits(got) ^ expected) & mask) == 0)
            return 1;
        // The wait also follows the last failed try.
        if (delayMs > 0 && s->io->Wait(1000u * delayMs) != kIoOk)
            return -1;
    }
    return 0;
}

uint32_t nReadUSBBufferSize()
{
    // The size the caller's buffer must have before nReadUSBBuffer, which copies the whole
    // recording and gets no length to check.
    return static_cast<uint32_t>(L().commands.size());
}

int nReadUSBBuffer(unsigned char* buffer)
{
    if (!buffer)
        return 0;
    std::copy(L().commands.begin(), L().commands.end(), buffer);
    return 1;
}

// Replays a recording made by Record on the cable opened last. It stops at the first command that
// fails and returns 0; commands sent before that are not undone.
int nUSBVariableBufferAccess(const unsigned char* buffer, uint32_t length)
{
    using platform::usblink::Command;
    Session* s = LastSession();
    if (!s || !buffer)
        return 0;
    platform::usblink::EzUsbCableIo& io = *s->io;
    // One command byte and three 32-bit values, the head that Record writes.
    constexpr uint32_t kHead = 13;
    int ok = 1;
    L().replaying = true;
    uint32_t at = 0;
    while (at + kHead <= length && ok) {
        const auto c = static_cast<Command>(buffer[at]);
        const uint32_t a = Get32(buffer + at + 1);
        const uint32_t b = Get32(buffer + at + 5);
        const uint32_t n = Get32(buffer + at + 9);
        // Compared by subtraction, since at + kHead + n could wrap for a large n. The loop
        // condition keeps the right side from going below 0.
        if (n > length - at - kHead) {
            ok = 0;
            break;
        }
        const unsigned char* data = buffer + at + kHead;
        int r = kIoOk;
        switch (c) {
        case Command::Shift:
            if (n < (a + 7) / 8) {
                r = platform::usblink::kIoFailed;
                break;
            }
            // There is no buffer for TDO: a replay only sends, and what the chain returns is
            // dropped.
            r = io.Shift(data, nullptr, static_cast<int>(a), b != 0);
            // The same step to the pause state that Shift takes after an exit, which is not a
            // record of its own.
            if (r == kIoOk && b != 0)
                r = io.MoveTms(0x0, 1);
            break;
        case Command::Pins: r = io.Pins(static_cast<uint8_t>(a)); break;
        case Command::MoveTms: r = io.MoveTms(static_cast<uint8_t>(a), static_cast<int>(b)); break;
        case Command::Clocks: r = io.Clocks(static_cast<int>(a)); break;
        case Command::Wait: r = io.Wait(a); break;
        case Command::TckDelay: r = io.SetTckDelay(static_cast<uint8_t>(a)); break;
        // An unknown command byte ends the replay as a failure.
        default: r = platform::usblink::kIoFailed; break;
        }
        ok = r == kIoOk ? 1 : 0;
        at += kHead + n;
    }
    // Bytes left over are a cut record: the replay did not send everything.
    if (ok && at != length)
        ok = 0;
    L().replaying = false;
    return ok;
}
