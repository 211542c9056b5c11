/*
 * Decides whether a chain project may be used for an embedded product, from a table of refusal
 * texts and ordered device rows. The table builders fill an EmbeddedChainRules, and
 * CheckEmbeddedChain walks it: project options first, then the chain, then each device against the
 * rows in turn. The first refusal ends the check and its text becomes the message. Row order is
 * part of the rules, because a bypass row ends the checks of its device and so shields it from the
 * rows behind it.
 */
#include "rules/EmbeddedChainRules.h"

#include <cctype>

#include "base/BCString.h"
#include "base/BString.h"
#include "chain/XcfChain.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "chain/XcfProject.h"
#include "chain/XcfProjectOption.h"
#include "devicedb/DeviceList.h"
#include "devicedb/FamilyList.h"
#include "rules/OperationRules.h"

namespace rules {
namespace {

// Turns a null text into an empty one, so that the comparisons below need no null test of their
// own.
std::string Str(const char* text)
{
    return text != nullptr ? text : "";
}

// Compares byte by byte; the casts to unsigned char are needed because tolower is undefined for
// negative values other than EOF.
bool SameNoCase(const std::string& a, const std::string& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        const unsigned char x = static_cast<unsigned char>(a[i]);
        const unsigned char y = static_cast<unsigned char>(b[i]);
        if (std::tolower(x) != std::tolower(y))
            return false;
    }
    return true;
}

// True when the row refuses the device; sets bypassed for a bypass row.
bool Refuses(const DeviceRule& row, const XcfChainDev& dev, const DeviceList& database, bool& bypassed)
{
    // The copy must outlive op, which points into it.
    const std::string operation = Str(dev.GetOperation());
    const char* op = operation.c_str();
    const std::string mode = Str(dev.GetDeviceOption()->GetAccessMode());
    switch (row.kind) {
    case DeviceRuleKind::NotCompliant: {
        // A family the database does not know cannot be shown compliant.
        const FamilyList* family = dev.GetFamily() ? database.GetFamily(dev.GetFamily()) : nullptr;
        // The exemption wants the exact text "Bypass", while the bypass row asks IsBypassInst.
        return (family == nullptr || !family->Is1532Compliant()) && operation != "Bypass";
    }
    case DeviceRuleKind::AccessModeOnly:
        // A device without an access mode passes; one with a mode must match the row's exactly,
        // case included.
        return !mode.empty() && mode != row.mode;
    case DeviceRuleKind::AccessMode:
        return mode == row.mode;
    case DeviceRuleKind::DynamicIO:
        return SameNoCase(Str(dev.GetDeviceOption()->GetIOState(0)), "Dynamic IO");
    case DeviceRuleKind::ReadAndSave:
        return IsReadandSaveInst(op) != 0;
    case DeviceRuleKind::Checksum:
        return IsCalculateChecksumInst(op) != 0 || IsCalculateDataCRCInst(op) != 0;
    case DeviceRuleKind::ReadDone:
        return IsReadDONEInst(op) != 0;
    case DeviceRuleKind::Bypass:
        // A bypass row never refuses: it only reports through bypassed, and the caller then leaves
        // the remaining rows out.
        bypassed = IsBypassInst(op) != 0;
        return false;
    case DeviceRuleKind::Display:
        return IsReadInst(op) != 0 || FindSubString(op, "display", 0, true) >= 0;
    }
    return false;
}

} // namespace

std::string NotSupported(const std::string& product, const std::string& what)
{
    return product + " does not support " + what + ".\r\n";
}

// The order matters to callers: SlimTkePageRules splits this list by position, with four refusing
// rows first and then bypass and display. Keep its offsets in step when a row is added or moved.
std::vector<DeviceRule> CommonDeviceRules(const std::string& product)
{
    return {
        {DeviceRuleKind::DynamicIO, NotSupported(product, "dynamic I/O"), ""},
        {DeviceRuleKind::ReadAndSave, NotSupported(product, "read and save"), ""},
        {DeviceRuleKind::Checksum, NotSupported(product, "calculate checksum"), ""},
        {DeviceRuleKind::ReadDone, NotSupported(product, "read done instruction"), ""},
        {DeviceRuleKind::Bypass, "", ""},
        {DeviceRuleKind::Display, NotSupported(product, "display instructions"), ""},
    };
}

bool CheckEmbeddedChain(const XcfProject& project, const DeviceList& database, const EmbeddedChainRules& rules,
                        BCString& message)
{
    // Sets the message and yields false in one step, so message is written only when the project
    // is refused.
    auto refuse = [&message](const std::string& text) {
        message = BCString(text);
        return false;
    };
    const XcfProjectOption* options = project.GetOptions();
    // An empty text in the table switches this check off, as it does for synchronized and
    // multipleDevices.
    if (!rules.turbo.empty() && SameNoCase(Str(options->GetProgramMode()), "turbo"))
        return refuse(rules.turbo);
    if (!rules.synchronized.empty() && options->GetSequentialEnableDisable() == 0)
        return refuse(rules.synchronized);
    if (project.GetChainCount() > 1)
        return refuse(rules.multipleChains);
    const XcfChain* chain = project.GetChain(0);
    // Without a first chain there is nothing more to judge, and the project is accepted before the
    // all-bypass test.
    if (chain == nullptr)
        return true;
    if (!rules.iscComm.empty() && SameNoCase(Str(chain->GetComm()), rules.iscComm))
        return refuse(rules.iscChain);
    const int count = chain->GetDeviceCount();
    if (!rules.multipleDevices.empty() && count > 1)
        return refuse(rules.multipleDevices);
    int bypassed = 0;
    for (int i = 0; i < count; ++i) {
        const XcfChainDev* dev = chain->GetDevice(i);
        if (dev == nullptr)
            continue;
        // Rows ahead of the bypass row still apply to a bypassed device: one set to dynamic I/O is
        // refused before its bypass operation is looked at.
        for (const DeviceRule& row : rules.devices) {
            bool isBypass = false;
            if (Refuses(row, *dev, database, isBypass))
                return refuse(row.message);
            if (isBypass) {
                ++bypassed;
                break;
            }
        }
    }
    // With three devices, two bypassed pass and three are refused. A chain of no devices compares
    // 0 with 0 and is refused too.
    if (bypassed == count)
        return refuse(rules.allBypass);
    return true;
}

EmbeddedChainRules StandardEmbeddedRules(const std::string& product, const std::string& iscComm, bool oneDevice,
                                         const std::string& onlyAccessMode, const std::string& accessRefusal)
{
    EmbeddedChainRules r;
    r.turbo = NotSupported(product, "turbo mode");
    r.synchronized = NotSupported(product, "synchronized enable and disable");
    r.multipleChains = NotSupported(product, "multiple chains");
    r.iscComm = iscComm;
    r.iscChain = NotSupported(product, "ISC chain");
    if (oneDevice)
        r.multipleDevices = NotSupported(product, "multiple devices");
    r.devices.push_back({DeviceRuleKind::NotCompliant, "Non-1532 compliant devices must be set to bypass.\r\n", ""});
    // Placed ahead of the common rows, and so ahead of bypass: a bypassed device with another
    // access mode is refused as well.
    if (!onlyAccessMode.empty())
        r.devices.push_back({DeviceRuleKind::AccessModeOnly, accessRefusal, onlyAccessMode});
    for (DeviceRule& row : CommonDeviceRules(product))
        r.devices.push_back(std::move(row));
    r.allBypass = NotSupported(product, "all bypass chain");
    return r;
}

const EmbeddedChainRules& SlimTkePageRules()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid.
    static const EmbeddedChainRules table = [] {
        const std::string product = "Slim TKE";
        // The turbo, synchronized and multipleDevices texts are not set for this product.
        EmbeddedChainRules r;
        r.multipleChains = NotSupported(product, "multiple chains");
        r.iscComm = "ZEV";
        r.iscChain = NotSupported(product, "ISC chain");
        r.devices.push_back({DeviceRuleKind::NotCompliant, "Non-1532 compliant devices must be set to bypass.\r\n", ""});
        std::vector<DeviceRule> common = CommonDeviceRules(product);
        // Access modes are tried after read DONE and before bypass.
        r.devices.insert(r.devices.end(), common.begin(), common.begin() + 4);
        r.devices.push_back({DeviceRuleKind::AccessMode, NotSupported(product, "Slave SPI Interface Programming"),
                             "Slave SPI Interface Programming"});
        r.devices.push_back({DeviceRuleKind::AccessMode, NotSupported(product, "I2C Interface Programming"),
                             "I2C Interface Programming"});
        // A row matches a single mode, so each security mode needs its own; all three share one
        // message.
        for (const char* mode : {"SECURITY", "SECKEYS", "SECPRODUCT"})
            r.devices.push_back({DeviceRuleKind::AccessMode, NotSupported(product, "Security Programming"), mode});
        // Adds the remaining bypass and display rows, which keeps display behind bypass: a
        // bypassed device is never tested for display.
        r.devices.insert(r.devices.end(), common.begin() + 4, common.end());
        r.allBypass = NotSupported(product, "all bypass chain");
        return r;
    }();
    return table;
}

} // namespace rules
