// The system backend of UsbLink: EZ-USB controllers on the USB bus through
// libusb-1.0. It lists them, opens them and loads their 8051 firmware; the
// JTAG commands of the cable firmware are not known here, so the shift
// level refuses with a message that says so.

#include <libusb.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/system/UsbAccess.h"
#include "platform/usblink/UsbLink.h"

namespace platform::usblink {

namespace {

constexpr unsigned kControlTimeoutMs = 1000;
// Vendor request, host to device, to the device (bmRequestType 0x40).
constexpr uint8_t kVendorOut = 0x40;

const char* const kNoJtagText =
    "This build cannot drive the JTAG lines of an EZ-USB cable: the cable firmware's commands are not known. "
    "EZ-USB cables work on the simulated board only (cable \"SIM\"); use an FTDI cable on real hardware.";

// Owns a libusb context.
struct Context {
    // ctx must stay declared before status: members are initialized in order, and the initializer
    // of status writes ctx.
    libusb_context* ctx = nullptr;
    int status = libusb_init(&ctx);
    ~Context()
    {
        // A failed libusb_init leaves ctx null, and then there is nothing to exit.
        if (ctx)
            libusb_exit(ctx);
    }
};

// The device path of a cable: where it hangs on the bus, its IDs, and the
// interface GUID after them.
std::string PathOf(libusb_device* dev, const libusb_device_descriptor& d)
{
    // A device on bus 1, port 4 of the root and port 2 of the hub there, gives
    // "usb-1-4.2#vid_04b4&pid_8613#" and the GUID. When libusb reports no ports or an error, n is
    // 0 or negative and the name holds the bus alone.
    uint8_t ports[8];
    const int n = libusb_get_port_numbers(dev, ports, sizeof ports);
    std::string where = "usb-" + std::to_string(libusb_get_bus_number(dev));
    for (int i = 0; i < n; ++i)
        where += (i == 0 ? "-" : ".") + std::to_string(ports[i]);
    char ids[40];
    std::snprintf(ids, sizeof ids, "#vid_%04x&pid_%04x#", d.idVendor, d.idProduct);
    return where + ids + "{36fc9e60-c465-11cf-8056-444553540000}";
}

// Borrows the handle for the length of a firmware load; the cable object stays its owner and
// closes it.
class Pipe final : public ControlPipe {
public:
    explicit Pipe(libusb_device_handle* h) : m_h(h) {}
    int VendorOut(uint8_t request, uint16_t value, uint16_t index, const uint8_t* data, size_t size) override
    {
        // libusb takes a non-const buffer for both directions. This request is host to device, so
        // the data is only read and the cast changes nothing.
        const int r = libusb_control_transfer(m_h, kVendorOut, request, value, index, const_cast<uint8_t*>(data),
                                              static_cast<uint16_t>(size), kControlTimeoutMs);
        // A transfer returns the bytes moved or a negative error. A short transfer counts as a
        // failure too, since part of the block would be missing in the controller.
        return r == static_cast<int>(size) ? kIoOk : kIoFailed;
    }

private:
    libusb_device_handle* m_h;
};

// An opened cable with interface 0 claimed. It owns both the handle and the libusb context the
// handle belongs to.
class LibUsbCable final : public EzUsbCableIo {
public:
    LibUsbCable(std::unique_ptr<Context> context, libusb_device_handle* h, Controller controller)
        : m_context(std::move(context)), m_h(h), m_controller(controller)
    {
    }
    ~LibUsbCable() override
    {
        // The interface is released before its handle is closed. The context goes last, because
        // members are destroyed after this body has run; libusb needs every handle closed before
        // libusb_exit.
        libusb_release_interface(m_h, 0);
        libusb_close(m_h);
    }

    int Speed() override
    {
        switch (libusb_get_device_speed(libusb_get_device(m_h))) {
        case LIBUSB_SPEED_HIGH: return 1;
        case LIBUSB_SPEED_FULL: return 0;
        default: return kIoFailed;
        }
    }
    // Before its firmware runs, the controller tells only its generation.
    std::string Firmware() override { return m_controller == Controller::FX2 ? "USBFX2" : "USBISP"; }
    int LoadFirmware(const std::vector<FirmwareBlock>& image, std::string& error) override
    {
        // The qualified call below reaches the free function in UsbLink.cpp; the plain name would
        // find this member instead.
        Pipe pipe(m_h);
        return platform::usblink::LoadFirmware(pipe, m_controller, image, error);
    }
    int Start(std::string& error) override
    {
        // Start is where a caller learns why shifting does not work. The shift-level methods below
        // return only the code, with no text.
        error = kNoJtagText;
        return kIoUnsupported;
    }
    int Pins(uint8_t) override { return kIoUnsupported; }
    int MoveTms(uint8_t, int) override { return kIoUnsupported; }
    int Shift(const uint8_t*, uint8_t*, int, bool) override { return kIoUnsupported; }
    int Clocks(int) override { return kIoUnsupported; }
    int Wait(uint32_t) override { return kIoUnsupported; }
    int SetTckDelay(uint8_t) override { return kIoUnsupported; }
    int Flush() override { return kIoUnsupported; }
    int Tdo() override { return 0; }
    int Done() override { return 0; }
    int Init() override { return 0; }
    int Vcc() override { return 0; }

private:
    std::unique_ptr<Context> m_context;
    libusb_device_handle* m_h;
    Controller m_controller;
};

// The returned pointer leads into the static table of SupportedIds, so it stays valid after the
// call.
const UsbId* Supported(const libusb_device_descriptor& d)
{
    for (const UsbId& id : SupportedIds())
        if (id.vendor == d.idVendor && id.product == d.idProduct)
            return &id;
    return nullptr;
}

// Listing and opening each use a context of their own. Only plain values in a CableEntry pass
// between them, so Open has to search the bus again.
class LibUsbBackend final : public EzUsbBackend {
public:
    int List(std::vector<CableEntry>& cables, std::string& error) override
    {
        cables.clear();
        Context c;
        if (c.status != 0) {
            error = std::string("The USB bus cannot be read: ") + libusb_strerror(c.status) + ".";
            return kIoFailed;
        }
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(c.ctx, &list);
        if (n < 0) {
            error = std::string("The USB devices cannot be listed: ") + libusb_strerror(static_cast<int>(n)) + ".";
            return kIoFailed;
        }
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            // A device whose descriptor cannot be read is left out; it does not fail the listing.
            if (libusb_get_device_descriptor(list[i], &d) != 0)
                continue;
            const UsbId* id = Supported(d);
            if (!id)
                continue;
            CableEntry e;
            e.path = PathOf(list[i], d);
            e.vendor = d.idVendor;
            e.product = d.idProduct;
            e.controller = id->controller;
            e.key = e.path;
            cables.push_back(std::move(e));
        }
        // The 1 also drops the references on the devices. The entries keep no device pointers, so
        // nothing dangles.
        libusb_free_device_list(list, 1);
        return kIoOk;
    }

    std::unique_ptr<EzUsbCableIo> Open(const CableEntry& cable, int& result, std::string& error) override
    {
        // On the heap, since a successful open hands the context on to the cable. On the other
        // paths it is destroyed on return.
        auto c = std::make_unique<Context>();
        if (c->status != 0) {
            result = kIoFailed;
            error = std::string("The USB bus cannot be read: ") + libusb_strerror(c->status) + ".";
            return nullptr;
        }
        libusb_device** list = nullptr;
        // A failed listing gives a negative n and the loop does not run. r then stays
        // LIBUSB_ERROR_NOT_FOUND, and the cable is reported as absent.
        const ssize_t n = libusb_get_device_list(c->ctx, &list);
        libusb_device_handle* h = nullptr;
        int r = LIBUSB_ERROR_NOT_FOUND;
        for (ssize_t i = 0; i < n; ++i) {
            libusb_device_descriptor d{};
            // The key is the path from the listing, with bus, ports and IDs. A cable replugged
            // into another port therefore no longer matches its old entry.
            if (libusb_get_device_descriptor(list[i], &d) == 0 && Supported(d) && PathOf(list[i], d) == cable.key) {
                r = libusb_open(list[i], &h);
                break;
            }
        }
        // An open handle holds its own reference to the device, so the list can go before the
        // handle is used.
        if (list)
            libusb_free_device_list(list, 1);
        if (r == LIBUSB_ERROR_ACCESS) {
            result = kIoDenied;
            error = platform::UsbAccessDeniedText(cable.vendor, cable.product);
            return nullptr;
        }
        if (r != 0 || !h) {
            result = kIoAbsent;
            // Only the part before '#' is shown, such as "usb-1-4.2".
            error =
                "The EZ-USB cable at " + cable.path.substr(0, cable.path.find('#')) + " is no longer on the USB bus.";
            return nullptr;
        }
        // Must come before the claim, which is when libusb detaches a kernel driver. The result is
        // not looked at: where the platform lacks this, the claim decides.
        libusb_set_auto_detach_kernel_driver(h, 1);
        const int claimed = libusb_claim_interface(h, 0);
        if (claimed != 0) {
            // No object owns h yet, so it is closed by hand, and before the context c ends on
            // return.
            libusb_close(h);
            result = claimed == LIBUSB_ERROR_ACCESS ? kIoDenied : kIoBusy;
            error = claimed == LIBUSB_ERROR_ACCESS
                        ? platform::UsbAccessDeniedText(cable.vendor, cable.product)
                        : "The EZ-USB cable is held by another program or driver: close the other program.";
            return nullptr;
        }
        result = kIoOk;
        return std::make_unique<LibUsbCable>(std::move(c), h, cable.controller);
    }
};

} // namespace

std::shared_ptr<EzUsbBackend> MakeLibUsbBackend()
{
    return std::make_shared<LibUsbBackend>();
}

} // namespace platform::usblink
