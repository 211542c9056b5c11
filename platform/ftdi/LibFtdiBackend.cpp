// The system backend of the FTDI layer: the chips on the USB bus through
// libftdi1 (and libusb-1.0 beneath it, to tell a missing permission from a
// channel that another driver holds).

#include <ftdi.h>
#include <libusb.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/ftdi/FtdiDevice.h"
#include "platform/system/UsbAccess.h"

namespace platform::ftdi {

namespace {

constexpr uint8_t kLatencyMs = 2;
constexpr uint16_t kBcdFt2232D = 0x0500;

// The chip a device descriptor names.
Chip ChipOf(uint16_t product, uint16_t bcdDevice)
{
    switch (product) {
    case 0x6011: return Chip::FT4232H;
    case 0x6014: return Chip::FT232H;
    default: return bcdDevice == kBcdFt2232D ? Chip::FT2232D : Chip::FT2232H;
    }
}

const char* ChipName(Chip chip)
{
    switch (chip) {
    case Chip::FT2232D: return "FT2232D";
    case Chip::FT2232H: return "FT2232H";
    case Chip::FT4232H: return "FT4232H";
    case Chip::FT232H: break;
    }
    return "FT232H";
}

// Channels with an MPSSE engine: A and B, or A alone on the one-channel chip.
int MpsseChannels(Chip chip)
{
    return chip == Chip::FT232H ? 1 : 2;
}

// The answer capacity of a channel, below its transmit buffer.
size_t ReadCapacityOf(Chip chip)
{
    switch (chip) {
    case Chip::FT2232D: return 256;
    case Chip::FT232H: return 768;
    case Chip::FT4232H: return 1536;
    case Chip::FT2232H: break;
    }
    return 3072;
}

std::string Hex4(uint16_t v)
{
    char t[8];
    std::snprintf(t, sizeof t, "%04X", v);
    return t;
}

std::string BusyText(uint16_t vendor, uint16_t product, char channel)
{
    return "Channel " + std::string(1, channel) + " of the USB device " + Hex4(vendor) + ":" + Hex4(product) +
           " is held by the kernel's ftdi_sio driver or by another program. Close the other program, or unload the "
           "driver with \"sudo rmmod ftdi_sio\" (or unbind the interface under /sys/bus/usb/drivers/ftdi_sio).";
}

// Owns a libftdi context.
struct Context {
    ftdi_context* ctx = ftdi_new();
    ~Context()
    {
        if (ctx)
            ftdi_free(ctx);
    }
};

// Whether this user can open the device and claim the channel: kDeviceOk,
// kDeviceDenied or kDeviceBusy. A channel bound to ftdi_sio is free: the
// open detaches the driver.
int Probe(libusb_device* dev, int interface)
{
    libusb_device_handle* h = nullptr;
    const int r = libusb_open(dev, &h);
    if (r == LIBUSB_ERROR_ACCESS)
        return kDeviceDenied;
    if (r != 0)
        return kDeviceFailed;
    int access = kDeviceOk;
    if (libusb_kernel_driver_active(h, interface) != 1) {
        const int c = libusb_claim_interface(h, interface);
        if (c == LIBUSB_ERROR_BUSY)
            access = kDeviceBusy;
        else if (c == 0)
            libusb_release_interface(h, interface);
    }
    libusb_close(h);
    return access;
}

class LibFtdiDevice final : public FtdiDevice {
public:
    LibFtdiDevice(ftdi_context* ctx, Chip chip) : m_ctx(ctx), m_chip(chip) {}
    ~LibFtdiDevice() override
    {
        ftdi_set_bitmode(m_ctx, 0, BITMODE_RESET);
        ftdi_usb_close(m_ctx);
        ftdi_free(m_ctx);
    }

    Chip ChipType() const override { return m_chip; }
    size_t ReadCapacity() const override { return ReadCapacityOf(m_chip); }

    int Write(const uint8_t* data, size_t size) override
    {
        for (size_t done = 0; done < size;) {
            const int r = ftdi_write_data(m_ctx, data + done, static_cast<int>(std::min<size_t>(size - done, 1 << 20)));
            if (r <= 0)
                return kDeviceFailed;
            done += static_cast<size_t>(r);
        }
        return kDeviceOk;
    }

    int Read(uint8_t* data, size_t size, int timeoutMs) override
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        size_t got = 0;
        // Each empty read waits a latency period for the chip's status packet.
        while (got < size) {
            const int r = ftdi_read_data(m_ctx, data + got, static_cast<int>(size - got));
            if (r < 0)
                return kDeviceFailed;
            got += static_cast<size_t>(r);
            if (r == 0 && std::chrono::steady_clock::now() >= end)
                break;
        }
        return static_cast<int>(got);
    }

    int Purge() override { return ftdi_tcioflush(m_ctx) < 0 ? kDeviceFailed : kDeviceOk; }
    int SetLatency(uint8_t ms) override { return ftdi_set_latency_timer(m_ctx, ms) < 0 ? kDeviceFailed : kDeviceOk; }

private:
    ftdi_context* m_ctx;
    Chip m_chip;
};

class LibFtdiBackend final : public FtdiBackend {
public:
    int List(std::vector<DeviceEntry>& devices, std::string& error) override
    {
        devices.clear();
        Context c;
        if (!c.ctx) {
            error = "The FTDI library could not start (libusb-1.0 is not usable).";
            return kDeviceFailed;
        }
        for (const UsbId& id : SupportedIds()) {
            ftdi_device_list* list = nullptr;
            const int n = ftdi_usb_find_all(c.ctx, &list, id.vendor, id.product);
            if (n < 0) {
                error = std::string("The USB devices cannot be listed: ") + ftdi_get_error_string(c.ctx) + ".";
                return kDeviceFailed;
            }
            for (ftdi_device_list* p = list; p; p = p->next)
                Add(c.ctx, p->dev, id, devices);
            ftdi_list_free(&list);
        }
        if (devices.empty()) {
            std::string ids;
            for (const UsbId& id : SupportedIds())
                ids += (ids.empty() ? "" : ", ") + Hex4(id.vendor) + ":" + Hex4(id.product);
            error = "No FTDI cable is attached (no USB device " + ids + "). Plug the cable in; lsusb lists it.";
        }
        return kDeviceOk;
    }

    std::unique_ptr<FtdiDevice> Open(const DeviceEntry& d, int& result, std::string& error) override
    {
        unsigned bus = 0;
        unsigned address = 0;
        if (std::sscanf(d.key.c_str(), "%u:%u", &bus, &address) != 2) {
            result = kDeviceAbsent;
            error = "The FTDI cable \"" + d.description + "\" is not on the USB bus.";
            return nullptr;
        }
        ftdi_context* ctx = ftdi_new();
        if (!ctx) {
            result = kDeviceFailed;
            error = "The FTDI library could not start (libusb-1.0 is not usable).";
            return nullptr;
        }
        const int interface = d.channel - 'A';
        ftdi_set_interface(ctx, d.channel == 'B' ? INTERFACE_B : INTERFACE_A);
        const int r = ftdi_usb_open_bus_addr(ctx, static_cast<uint8_t>(bus), static_cast<uint8_t>(address));
        if (r < 0) {
            Refuse(r, ctx, d, interface, bus, address, result, error);
            ftdi_free(ctx);
            return nullptr;
        }
        if (ftdi_usb_reset(ctx) < 0 || ftdi_set_latency_timer(ctx, kLatencyMs) < 0 ||
            ftdi_set_bitmode(ctx, 0, BITMODE_RESET) < 0 || ftdi_set_bitmode(ctx, 0, BITMODE_MPSSE) < 0 ||
            ftdi_tcioflush(ctx) < 0) {
            result = kDeviceFailed;
            error = std::string("The FTDI cable does not take MPSSE mode: ") + ftdi_get_error_string(ctx) + ".";
            ftdi_usb_close(ctx);
            ftdi_free(ctx);
            return nullptr;
        }
        result = kDeviceOk;
        return std::make_unique<LibFtdiDevice>(ctx, d.chip);
    }

private:
    static void Add(ftdi_context* ctx, libusb_device* dev, const UsbId& id, std::vector<DeviceEntry>& devices)
    {
        libusb_device_descriptor desc{};
        if (libusb_get_device_descriptor(dev, &desc) != 0)
            return;
        const Chip chip = ChipOf(desc.idProduct, desc.bcdDevice);
        char product[128] = {0};
        char serial[64] = {0};
        const bool named =
            ftdi_usb_get_strings(ctx, dev, nullptr, 0, product, sizeof product, serial, sizeof serial) == 0;
        const unsigned bus = libusb_get_bus_number(dev);
        const unsigned address = libusb_get_device_address(dev);
        const int channels = MpsseChannels(chip);
        for (int i = 0; i < channels; ++i) {
            DeviceEntry e;
            e.channel = static_cast<char>('A' + i);
            const std::string base = named && product[0] ? product : ChipName(chip);
            e.description = channels > 1 ? base + " " + e.channel : base;
            e.serial = named && serial[0] ? (channels > 1 ? std::string(serial) + e.channel : std::string(serial)) : "";
            e.location = (bus << 12) | ((address & 0xFF) << 4) | static_cast<unsigned>(i + 1);
            e.chip = chip;
            e.vendor = id.vendor;
            e.product = desc.idProduct;
            e.access = Probe(dev, i);
            if (e.access == kDeviceFailed)
                e.access = kDeviceOk; // the open will tell
            e.key = std::to_string(bus) + ":" + std::to_string(address);
            devices.push_back(std::move(e));
        }
    }

    // Why libftdi could not open the channel, in words that say what to do.
    static void Refuse(int r, ftdi_context* ctx, const DeviceEntry& d, int interface, unsigned bus, unsigned address,
                       int& result, std::string& error)
    {
        if (r == -3) {
            result = kDeviceAbsent;
            error = "The FTDI cable \"" + d.description + "\" is no longer on the USB bus.";
            return;
        }
        // Open the device ourselves to learn what libftdi folds into one code.
        int access = kDeviceFailed;
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(ctx->usb_ctx, &list);
        for (ssize_t i = 0; i < n; ++i)
            if (libusb_get_bus_number(list[i]) == bus && libusb_get_device_address(list[i]) == address)
                access = Probe(list[i], interface);
        if (list)
            libusb_free_device_list(list, 1);
        if (r == -8 || access == kDeviceDenied) {
            result = kDeviceDenied;
            error = platform::UsbAccessDeniedText(d.vendor, d.product);
        } else if (r == -5 || access == kDeviceBusy) {
            result = kDeviceBusy;
            error = BusyText(d.vendor, d.product, d.channel);
        } else {
            result = kDeviceFailed;
            error = std::string("The FTDI cable cannot be opened: ") + ftdi_get_error_string(ctx) + ".";
        }
    }
};

} // namespace

std::shared_ptr<FtdiBackend> MakeLibFtdiBackend()
{
    return std::make_shared<LibFtdiBackend>();
}

} // namespace platform::ftdi
