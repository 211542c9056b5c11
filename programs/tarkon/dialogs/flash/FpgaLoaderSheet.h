#pragma once

#include <memory>
#include <string>

class DeviceInfo;
class XcfChainDev;
class XcfFPGADevice;
class XcfFPGALoader;
class XcfFlashDevice;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// What the FPGA loader's pages share while its sheet runs: the CPLD's and
// the flash's families, the configuration data file and the number of
// flash devices behind the FPGA.
struct FpgaLoaderState {
    std::string cpldFamily, flashFamily, configDataFile;
    int flashDeviceCount = 1;
};

// The records the loader's pages edit, handed in before the pages show.
struct FpgaLoaderRecords {
    std::unique_ptr<XcfChainDev> cpld;
    std::unique_ptr<XcfFPGADevice> fpga;
    std::unique_ptr<XcfFlashDevice> flash;
    bool weConnect = false, busyConnect = false;
    bool hardwarePage = true;
};

// The pages as the sheet drives them: showing one (the one shown before
// saves itself quietly) and saving each in turn (0 saved, negative after
// its message; the configuration data page gives -100 for "show me").
class FpgaLoaderPages {
public:
    virtual ~FpgaLoaderPages() = default;
    // 0 the text page, 1 the CPLD or FPGA device, 2 the configuration data,
    // 3 the flash device, 4 the hardware set-up.
    virtual void ShowPage(int index) = 0;
    virtual int SaveCpld(bool interactive) = 0;
    virtual int SaveConfig(bool interactive) = 0;
    virtual int SaveFlash(bool interactive) = 0;
    // Destroys the pages' windows at the end of the sheet.
    virtual void ClosePages() {}
};

// The sheet's ends besides OK and Cancel.
inline constexpr int kSheetBack = 12323;

// The FPGA loader's option sheet without its window: the records handed to
// the pages, OK saving the pages in order and turning the edited chain
// device into the "FPGA Loader" device, and Back.
class FpgaLoaderSheet {
public:
    FpgaLoaderSheet(tarkon::ShellContext& context, FpgaLoaderState& state, FpgaLoaderRecords& records,
                    FpgaLoaderPages& pages);

    // The chain device being set up (the opener's copy); null: the sheet
    // saves no loader.
    XcfChainDev* m_pChainDev = nullptr;

    // Before the sheet shows: the shared values and the pages' records from
    // the device's loader (a new one when it has none).
    void Prepare();
    // OK: true when every page saved and the sheet ends with OK; false
    // leaves it open on the page that failed.
    bool OnOK();
    // Back: the CPLD page saved quietly into the loader; the sheet ends with
    // kSheetBack.
    void OnBack();

    // A new loader in device, its CPLD device carrying the device's own
    // name, data file, family, package and operation where they are set.
    static XcfFPGALoader* NewLoader(XcfChainDev& device);
    // The chain device rewritten as the loader device of the database.
    static void RewriteAsLoader(XcfChainDev& device, const DeviceInfo& loaderDevice);

private:
    tarkon::ShellContext& m_context;
    FpgaLoaderState& m_state;
    FpgaLoaderRecords& m_records;
    FpgaLoaderPages& m_pages;
};

} // namespace dialogs
