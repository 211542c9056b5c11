// The multiple flash programmer as it opens on a new flash programmer and on
// one set up with two flashes behind the simulated board's loader.
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "chain/XcfChainDev.h"
#include "chain/XcfFPGALoader.h"
#include "chain/XcfFlashChain.h"
#include "chain/XcfFlashDevice.h"
#include "devicedb/DeviceList.h"
#include "devicedb/XdfCodec.h"
#include "programs/tarkon/dialogs/flash/windows/MultiFlashProgrammerDialog.h"
#include "programs/tarkon/dialogs/flash/windows/SelectAddressDialog.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"

namespace {

// Builds a shell context with a device list read from disk, then hands the same flash programmer
// dialog to the save callback twice: over an empty device, and over a device whose loader carries
// two flashes. The context, the request answerers and the device are locals that the dialogs are
// given by reference or pointer, so they are declared first and outlive them.
void Merge(DeviceList& into, const std::string& path)
{
    XdfCodec codec;
    // The tests stop at the first failure, so Read runs only on a file that opened, and a failed
    // read leaves the target list as it was.
    if (codec.InitXDFFile(path.c_str(), TARKON_SOURCE_DIR "/data", "READ") >= 0 && codec.Read() >= 0 &&
        codec.GetDeviceList())
        into.AddNewDeviceList(codec.GetDeviceList());
    codec.CloseFile();
}

// Answers each request with no choice, so a dialog that asks for a file or a device is told
// nothing was picked.
struct NoRequests : dialogs::FpgaLoaderRequests {
    std::optional<std::string> ChooseFile(const dialogs::FileRequest&) override { return std::nullopt; }
    std::optional<dialogs::FlashPick> SelectFlashDevice(const DeviceList&, const dialogs::FlashPick&) override
    {
        return std::nullopt;
    }
    std::optional<dialogs::DevicePick> SelectDevice(const DeviceList&, const dialogs::DevicePick&) override
    {
        return std::nullopt;
    }
};

} // namespace

void MultiFlashWindowScreens(const std::function<bool(const QString&, QWidget&)>& save)
{
    tarkon::ShellContext context;
    tarkon::RecordingShellUi ui;
    context.ui = &ui;
    context.g_strStartDir = TARKON_SOURCE_DIR "/data";
    context.g_strWorkingDir = "/nonexistent";
    context.g_pDeviceList = std::make_unique<DeviceList>();
    Merge(*context.g_pDeviceList, TARKON_SOURCE_DIR "/data/DataBase/Tarkon_Flash.xdf");
    NoRequests requests;
    const std::unique_ptr<dialogs::AddressRequests> addresses = dialogwindows::MakeWindowAddressRequests(context, nullptr);
    {
        // This device gets no loader and ends with the block; the one below is a separate object.
        XcfChainDev device;
        CMultiFlashProgrammerDlg dialog(context, requests, *addresses, &device);
        save(QStringLiteral("TarkonMultiFlashProgrammerNew"), dialog);
    }
    XcfChainDev device;
    XcfFPGALoader* loader = device.NewFPGALoader();
    XcfChainDev* cpld = loader->NewCPLDDevice();
    cpld->SetName("sl10");
    cpld->SetFamily("SimLoader");
    cpld->SetPackage("SIM10");
    cpld->SetOperation("Bypass");
    XcfFlashChain* chain = loader->NewFlashChain();
    struct Flash {
        const char *name, *pon;
        int size;
        unsigned start, end;
    };
    // The second flash starts at 0x10000, the same number the first one ends on.
    for (const Flash& f : {Flash{"simspi8", "SIMSPI8-SO8", 8, 0, 0x010000}, Flash{"simspi2", "SIMSPI2-SO8", 2, 0x10000, 0x020000}}) {
        XcfFlashDevice* d = chain->NewDevice();
        d->SetName(f.name);
        d->SetFamilyName("SimSPI Flash");
        d->SetVendor("Tarkon");
        d->SetPackage("SO8");
        d->SetPON(f.pon);
        d->SetDeviceSize(static_cast<unsigned>(f.size));
        d->SetAddressBase(f.start);
        d->SetEndAddress(f.end);
        d->SetOperation("Erase,Program,Verify");
        d->SetFile(TARKON_SOURCE_DIR "/examples/flash.mcs");
    }
    loader->SetReInitial(true);
    // Constructed only after the chain behind the device is complete.
    CMultiFlashProgrammerDlg dialog(context, requests, *addresses, &device);
    save(QStringLiteral("TarkonMultiFlashProgrammer"), dialog);
}
