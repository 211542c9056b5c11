#pragma once

#include <string>

class BLog;
class DeviceInfo;
class XFPBitstreamModel;
class XFPFrameComponentModel;

// The fields of Control Register 0 that the configuration templates share:
// the clock frequency (master-clock code in bits 0 to 5, clock-divider code
// in six bits from a family's own first bit) looked up in the device's
// control-register-0 list, and the SPI flash size code in bits 28 to 30.
namespace xfp {

// "Control Register 0" of the first "Control Register 0 Frame", or null.
XFPFrameComponentModel* ControlRegister0(XFPBitstreamModel& model);
const XFPFrameComponentModel* ControlRegister0(const XFPBitstreamModel& model);

// A code text of '0' and '1' digits, most significant first.
int CodeValue(const std::string& code);

// The frequency of the register's codes; "2.5 MHz" when no entry matches.
void GetRegisterFrequency(const XFPBitstreamModel& model, const DeviceInfo& device, int dividerBit,
                          std::string& out);
// Writes the codes of the frequency into the register: 0, or -1 after a
// message (nothing changed).
int SetRegisterFrequency(XFPBitstreamModel& model, const DeviceInfo& device, BLog& log, const char* frequency,
                         int dividerBit);
// Writes size code - 1 into bits 28 to 30 (0 changes nothing); codes above
// maxCode or below 0 give -1 without a message.
int SetRegisterFlashSize(XFPBitstreamModel& model, BLog& log, int code, int maxCode);

} // namespace xfp
