#pragma once

// The seam under the FTDI layer: the attached FTDI chips and one opened
// channel of a chip, as byte pipes into its MPSSE engine. The system
// backend speaks to the chips through libftdi1; the simulated board offers
// a chip that interprets the same bytes on its chain.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::ftdi {

// Results of the backend operations; reads return a byte count instead.
enum DeviceResult : int {
    kDeviceOk = 0,
    kDeviceFailed = -1, // an I/O error, or the device went away
    kDeviceAbsent = -2, // no such device (any more)
    kDeviceDenied = -3, // the user may not open the device
    kDeviceBusy = -4,   // another driver or program holds the channel
};

// The chip families with an MPSSE engine.
enum class Chip : uint8_t {
    FT2232D, // full speed, 6 MHz base clock, no high-speed-only commands
    FT2232H,
    FT4232H,
    FT232H,
};

// High-speed chips have a 60 MHz base clock and the commands that go with it.
bool IsHighSpeed(Chip chip);

// One MPSSE channel of an attached chip.
struct DeviceEntry {
    std::string description; // the product text of the channel ("Dual RS232-HS A")
    std::string serial;      // the serial number of the channel, empty when it cannot be read
    unsigned long location = 0;
    char channel = 'A';
    Chip chip = Chip::FT2232H;
    uint16_t vendor = 0;
    uint16_t product = 0;
    // Why the channel cannot be had, found while listing: kDeviceOk,
    // kDeviceDenied or kDeviceBusy.
    int access = kDeviceOk;
    // The backend's own key to find the channel again.
    std::string key;
};

// An opened channel in MPSSE mode.
class FtdiDevice {
public:
    virtual ~FtdiDevice() = default;

    virtual Chip ChipType() const = 0;
    // How many answer bytes the chip can hold before it stops taking
    // commands: the layer reads back before it asks for more.
    virtual size_t ReadCapacity() const = 0;

    // All bytes out: kDeviceOk or a negative DeviceResult.
    virtual int Write(const uint8_t* data, size_t size) = 0;
    // Up to `size` bytes in, waiting at most `timeoutMs` for them: the count
    // read (fewer when the time ran out), or a negative DeviceResult.
    virtual int Read(uint8_t* data, size_t size, int timeoutMs) = 0;
    // Drops what waits in the chip's buffers.
    virtual int Purge() = 0;
    virtual int SetLatency(uint8_t ms) = 0;
};

// The chips a backend reaches.
class FtdiBackend {
public:
    virtual ~FtdiBackend() = default;

    // The MPSSE channels attached now, in a stable order: kDeviceOk, or a
    // negative DeviceResult with `error` saying why none could be listed.
    virtual int List(std::vector<DeviceEntry>& devices, std::string& error) = 0;

    // Opens a listed channel, resets it and puts it in MPSSE mode. On
    // failure: null, `result` a negative DeviceResult and `error` a message
    // that says what to do.
    virtual std::unique_ptr<FtdiDevice> Open(const DeviceEntry& device, int& result, std::string& error) = 0;
};

// The backend the FTDI layer uses: libftdi1 unless another was installed.
FtdiBackend& Backend();
// Installs a backend (shared with the caller); null restores libftdi1.
// Handles opened before keep the backend they were opened on.
void SetBackend(std::shared_ptr<FtdiBackend> backend);
std::shared_ptr<FtdiBackend> CurrentBackend();

// The system backend over libftdi1.
std::shared_ptr<FtdiBackend> MakeLibFtdiBackend();

// The vendor and product IDs of the chips the system backend looks for.
struct UsbId {
    uint16_t vendor;
    uint16_t product;
    const char* chip;
};
const std::vector<UsbId>& SupportedIds();

} // namespace platform::ftdi
