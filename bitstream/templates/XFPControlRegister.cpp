/*
 * Translates between the bit fields of one configuration register and the values users name, a
 * clock frequency or a flash size code. Frequencies go through the device's list, whose entries
 * hold their codes as binary digit texts; reading compares the register's fields with those codes
 * and writing stores them. The position of the divider field comes from the caller, and both
 * directions must be given the same one.
 */
#include "bitstream/templates/XFPControlRegister.h"

#include "base/BLog.h"
#include "bitstream/XFPBitstreamModel.h"
#include "bitstream/XFPNames.h"
#include "devicedb/DeviceInfo.h"

namespace xfp {

XFPFrameComponentModel* ControlRegister0(XFPBitstreamModel& model)
{
    return model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
}

const XFPFrameComponentModel* ControlRegister0(const XFPBitstreamModel& model)
{
    return model.GetComponent("Control Register 0 Frame", "Control Register 0", false);
}

int CodeValue(const std::string& code)
{
    // "001011" gives 11. A character other than '1' counts as 0, an empty text gives 0, and the
    // mask keeps the last eight digits.
    int v = 0;
    for (char c : code)
        v = ((v << 1) | (c == '1' ? 1 : 0)) & 0xFF;
    return v;
}

namespace {

// Bits first..first+5 read with bit first as the least significant.
int ReadField(const XFPFrameComponentModel& reg, int first)
{
    // Bits first and first + 3 set give 1 + 8 = 9.
    int v = 0;
    for (int i = 0; i < 6; ++i)
        v |= (reg.IsBitSet(first + i) ? 1 : 0) << i;
    return v;
}

} // namespace

void GetRegisterFrequency(const XFPBitstreamModel& model, const DeviceInfo& device, int dividerBit, std::string& out)
{
    // Set before the lookup, so a missing register and an unmatched pair of codes both leave this
    // default.
    out = "2.5 MHz";
    const XFPFrameComponentModel* reg = ControlRegister0(model);
    if (reg == nullptr)
        return;
    const int master = ReadField(*reg, 0);
    const int divider = ReadField(*reg, dividerBit);
    for (const CControlRegZero& e : device.GetlistControlRegZero()) {
        // Both codes must agree; the first such entry in list order wins.
        if (CodeValue(e.GetMasterClockFrequency()) == master && CodeValue(e.GetClockDivider()) == divider) {
            out = e.GetFrequency();
            return;
        }
    }
}

int SetRegisterFrequency(XFPBitstreamModel& model, const DeviceInfo& device, BLog& log, const char* frequency,
                         int dividerBit)
{
    if (frequency == nullptr)
        return -1;
    XFPFrameComponentModel* reg = ControlRegister0(model);
    if (reg == nullptr) {
        log.WriteMessage("Failed to locate Control Register 0 frame.\n");
        return -1;
    }
    const auto& list = device.GetlistControlRegZero();
    if (list.empty()) {
        log.WriteMessage((std::string("The device family ") + device.GetFamily() + " does not support frequencies.\n").c_str());
        return -1;
    }
    for (const CControlRegZero& e : list) {
        // Nothing is written until an entry matches, so an unsupported name leaves the register
        // untouched.
        if (EqualsNoCase(e.GetFrequency(), frequency)) {
            reg->SetBitRange(0, 5, CodeValue(e.GetMasterClockFrequency()));
            reg->SetBitRange(dividerBit, dividerBit + 5, CodeValue(e.GetClockDivider()));
            return 0;
        }
    }
    std::string names;
    for (const CControlRegZero& e : list)
        names += (names.empty() ? "" : ", ") + e.GetFrequency();
    log.WriteMessage((std::string(frequency) + " is an unsupported frequency.  Supported frequencies are:\n\t\t\t"
                      + names + "\n").c_str());
    return -1;
}

int SetRegisterFlashSize(XFPBitstreamModel& model, BLog& log, int code, int maxCode)
{
    // Tested before the register is looked up, so an out-of-range code stays silent even when the
    // frame is missing.
    if (code < 0 || code > maxCode)
        return -1;
    XFPFrameComponentModel* reg = ControlRegister0(model);
    if (reg == nullptr) {
        log.WriteMessage("Failed to locate Control Register 0 frame.\n");
        return -1;
    }
    // Code 3 is stored as 2. The three bits hold 0 to 7, which fits codes up to 8. Code 0 still
    // needs the register to exist.
    if (code != 0)
        reg->SetBitRange(28, 30, code - 1);
    return 0;
}

} // namespace xfp
