#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"
#include "programs/tarkon/dialogs/flash/FlashSettings.h"
#include "programs/tarkon/dialogs/flash/FpgaLoaderSheet.h"

class DeviceInfo;
class XcfChainDev;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The controls of the CPLD or FPGA device page, by their template ids.
enum CpldPageControl : int {
    kCpSelect = 833,
    kCpName = 835,
    kCpFullName = 837,
    kCpPackage = 839,
    kCpDataFile = 841,
    kCpBrowse = 843,
    kCpBrowseBsdl = 845,
    kCpBsdl = 847,
    kCpGenerate = 849,
    kCpOperation = 917,
    kCpDefault = 1064,
};

// The windows the loader's pages open besides the flash dialogs' ones.
class FpgaLoaderRequests : public FlashSettingsRequests {
public:
    virtual std::optional<DevicePick> SelectDevice(const DeviceList& database, const DevicePick& preset) = 0;
    // The application-specific BSDL generator over the data file; the BSDL
    // file it wrote, or nothing.
    virtual std::optional<std::string> GenerateAppBsdl(const std::string& dataFile)
    {
        (void)dataFile;
        return std::nullopt;
    }
    // A long piece of work (a merge): a window runs it on a worker under
    // the wait window.
    virtual int RunLong(const std::function<int()>& work) { return work(); }
};

// "CPLD or FPGA Device": the device of the chain that loads the flash and
// the FPGA, its package, its application-specific data and BSDL files and
// its operation; SaveSetting checks them into the page's record.
class CpldPageModel {
public:
    CpldPageModel(tarkon::ShellContext& context, FpgaLoaderRequests& requests, FpgaLoaderState& state,
                  std::unique_ptr<XcfChainDev>& record);

    std::string m_strDeviceName, m_strFamily, m_strPackage, m_strFullName, m_strDataFile, m_strBSDLFile;
    std::string m_strOperation = "Bypass";
    std::string m_strChecksum;

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }

    void OnInitDialog();
    void OnEditText(int id, const std::string& text);
    void OnUpdateDeviceName();
    void OnSelectDevice();
    void OnSelectOperation(int index);
    void OnBrowseDataFile();
    void OnBrowseBsdl();
    void OnGenerateBsdl();
    void OnDefault();
    // 0 the entries are valid and in the record, -1 otherwise (quiet: no
    // message but for an unreadable BSDL file).
    int SaveSetting(bool interactive);
    int CheckDataFile(XcfChainDev& device, bool interactive);
    // The operation a device of the family starts with.
    static std::string DefaultOperation(const DeviceList* database, const std::string& family);

private:
    void FillOperations(const FamilyList& family);
    bool FamilyIsFpga(const std::string& family) const;
    // The name of the device's default data file by its package: a CPLD's
    // JDF file, an FPGA's INI file or else its soft-IP file; empty for none.
    std::string DefaultDataFileName(const DeviceInfo& device, const std::string& package) const;
    // That file found under the database folder (the last match); empty
    // when none is named or found.
    std::string DefaultDataFile(const DeviceInfo& device, const std::string& package) const;
    void ApplyDefaultOperation();
    void Box(const std::string& text, bool interactive);
    void BoxAndLog(const std::string& text, bool interactive);
    DeviceInfo* Device(const std::string& name) const;

    tarkon::ShellContext& m_context;
    FpgaLoaderRequests& m_requests;
    FpgaLoaderState& m_state;
    std::unique_ptr<XcfChainDev>& m_pCPLDDevice;
    std::map<int, DialogControl> m_controls;
    int m_boundaryLength = 0;
};

} // namespace dialogs
