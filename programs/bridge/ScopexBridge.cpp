/*
 * Keeps one chain's device records and the state of one cable, and moves and shifts the JTAG TAP
 * through that cable. LoadXCFFile fills the records by way of chainlister, and SetTargetDevice
 * turns the bypass bits of the target's neighbours into the header and trailer. SetCableType,
 * CheckCable and AutoDetectCable record whether a cable is usable; the TAP moves and the shifts
 * test that record first and refuse to run without one. Failures leave their text in m_error,
 * which later failures replace.
 */
#include "programs/bridge/ScopexBridge.h"

#include "cable/CableLink.h"

namespace bridge {
namespace {

constexpr const char* kOsText = "Unable to determine Operation System.";

// Texts of cable results, one table per caller as the Java programs know them.
struct CodeText {
    int code;
    const char* usb;
    const char* parallel; // SetCableType on a parallel cable, and CheckCable
    const char* detect;   // AutoDetectCable
};

// CableText searches by code, so the order of rows is free. A code without a row gets the fallback
// text of its caller.
constexpr CodeText kCodeTexts[] = {
    {kCableMissing, "Cable not detected.", "Cable not detected.", "Cable not detected."},
    {kCablePowerOff, "Cable power is off.", "Cable power is off.", "Cable power is off."},
    {kCableOsUnknown, kOsText, kOsText, kOsText},
    {kCableDriverAbsent, "Cable not installed.", "Cable not installed.", "Cable not installed."},
    {kCableWaitCancelled, "Unhandled Error.", "Process abort by user.", "Process abort by user."},
    {kCableLibraryFailed, "Failed to load USB driver.", "Unhandled Error.", "Unhandled error."},
    {kCableTypeUnknown, "Unable to detect the selected cable type.", "Uable to detect the selected cable type.",
     "Unable to detect the selected cable type."},
};

// Picks the column of the table. CableResult also uses kParallel, for failures of moves and
// shifts.
enum class Caller { kUsb, kParallel, kDetect };

std::string CableText(int code, Caller caller)
{
    for (const CodeText& t : kCodeTexts) {
        if (t.code == code)
            return caller == Caller::kUsb ? t.usb : caller == Caller::kParallel ? t.parallel : t.detect;
    }
    return caller == Caller::kDetect ? "Unhandled error." : "Unhandled Error.";
}

bool Printable(char c)
{
    const signed char s = static_cast<signed char>(c);
    // As signed values, bytes from 0x80 up are negative and fail the range on platforms where char
    // is unsigned too. The space, 0x20, lies just below the range, so Stripped trims it.
    return s >= 0x21 && s <= 0x7E;
}

// Only the ends are trimmed: " AB C\n" gives "AB C". Text with nothing printable gives an empty
// string.
std::string Stripped(const std::string& text)
{
    std::size_t begin = 0;
    std::size_t end = text.size();
    while (begin < end && !Printable(text[begin]))
        ++begin;
    while (end > begin && !Printable(text[end - 1]))
        --end;
    return text.substr(begin, end - begin);
}

// The bypass bits of one register as the bridge keeps them: no length
// below 1, and exactly `length` characters. False when the text is shorter.
bool KeepBits(int& length, std::string& bits)
{
    // An unset length is -1; as 0 it can be summed with the others in SetBypassSide and
    // PackBypassBits.
    if (length <= 0) {
        length = 0;
        bits.clear();
        return true;
    }
    bits = Stripped(bits);
    if (bits.size() < static_cast<std::size_t>(length))
        return false;
    // Surplus bits are cut from the end: length 3 with "11011" keeps "110". PackBypassBits relies
    // on text and length agreeing.
    bits.resize(static_cast<std::size_t>(length));
    return true;
}

eSignal Level(int value)
{
    // A value outside LOW to ABSENT drives the pin high.
    return value >= LOW && value <= ABSENT ? static_cast<eSignal>(value) : HIGH;
}

// The pins follow the options at once only where a write reaches a cable.
bool PinsReachCable()
{
    // Outside NT systems this is true at once; on them either the NT driver or USB support must be
    // on.
    return !boolIsNT_System() || fnGetNTDriver() || fnGetUSBSupport();
}

using Setter = void (*)(int, const unsigned char*, bool);

} // namespace

ScopexBridge& Bridge()
{
    // Built on the first call and kept until the program ends, so all callers share one cable
    // state and one device list.
    static ScopexBridge bridge;
    return bridge;
}

void ScopexBridge::SetError(const std::string& text)
{
    m_error = text.substr(0, kMaxErrorText);
}

void ScopexBridge::AppendError(const std::string& text)
{
    // The test keeps the subtraction from going below zero when the text is already full.
    if (m_error.size() < kMaxErrorText)
        m_error += text.substr(0, kMaxErrorText - m_error.size());
}

void ScopexBridge::WritePinImages()
{
    // Any nonzero option counts as 1 here, while the option setters pass the value through Level.
    SetBit(kPinQoren, m_bscan != 0 ? 1 : 0);
    SetBit(kPinTrst, m_trst != 0 ? 1 : 0);
}

int ScopexBridge::SetCableType(const std::string& cable)
{
    // Copied before fnSetCable changes the selection, so that the old name can be put back below.
    const std::string previous = fnGetCable() ? fnGetCable() : "";
    fnSetCable(cable.c_str());
    WritePinImages();
    // The name is read back, and it, not the argument, decides between USB and parallel.
    const std::string name = fnGetCable() ? fnGetCable() : "";
    if (name == "USB2" || name == "USB") {
        // The USB branch works without port addresses, so the ones of an earlier parallel cable
        // are zeroed.
        m_cable.SetPortAddresses(0, 0);
        fnSetOutputPort(0);
        fnSetInputPort(0);
        std::string link = name == "USB2" ? "FTUSB-0" : "ezusb-0";
        int result = cablelink::EnableUsbCable(m_firmwareDir.c_str(), link);
        // The TAP is reset only on a link that came up; otherwise the code of the first failure is
        // the one reported.
        if (result >= 0)
            result = fnJumpState(RESET);
        if (result < 0)
            SetError(CableText(result, Caller::kUsb));
        // Has to follow SetError, because it copies m_error as the reason for later refusals.
        KeepCableResult(result);
        return result;
    }
    // USB support and the NT driver are switched off before the parallel port is checked.
    if (fnGetUSBSupport())
        fnDisableUSBSupport();
    fnDisableNTDriver();
    const int os = m_cable.Check_Operating_System();
    if (os < 0) {
        SetError(kOsText);
        KeepCableResult(os);
        return os;
    }
    m_cable.SetPortAddresses(fnGetOutputPort(), fnGetInputPort());
    const int result = m_cable.Check_Cable_Power();
    // A name no cable has selects nothing: the shifts stay on the cable before.
    if (result == kCableTypeUnknown) {
        // This path skips KeepCableResult, so m_cableFailure still tells the outcome of the
        // earlier selection.
        fnSetCable(previous.c_str());
        SetError(CableText(result, Caller::kParallel));
        return result;
    }
    if (result < 0)
        SetError(CableText(result, Caller::kParallel));
    KeepCableResult(result);
    return result;
}

void ScopexBridge::SetCablePort(int16_t port)
{
    // Addresses from 0x8000 up arrive as negative numbers, and the cast restores them. The input
    // port is the next address: 0x378 gives 0x379.
    const auto out = static_cast<unsigned short>(port);
    fnSetOutputPort(out);
    fnSetInputPort(static_cast<unsigned short>(out + 1));
}

void ScopexBridge::SetTRSTOption(int value)
{
    // Stored even when no pin can be driven now; WritePinImages applies it at the next parallel
    // SetCableType or CheckCable, or at a USB selection.
    m_trst = value;
    m_cable.Check_Operating_System();
    if (PinsReachCable()) {
        jtagSetTRST(Level(value));
        fnDelay(1.0f);
    }
}

void ScopexBridge::SetBSCANOption(int value)
{
    // Kept for WritePinImages in the same way as the TRST option.
    m_bscan = value;
    m_cable.Check_Operating_System();
    if (PinsReachCable()) {
        jtagSetQorEN(Level(value));
        fnDelay(1.0f);
    }
}

void ScopexBridge::SetKeyAttached(bool flag)
{
    m_keyAttached = flag;
    fnSetKeyAttach(flag ? 1 : 0);
}

std::string ScopexBridge::GetCableType() const
{
    return fnGetCable() ? fnGetCable() : "";
}

int16_t ScopexBridge::GetCablePort() const
{
    // The reverse of SetCablePort: an address from 0x8000 up comes back negative.
    return static_cast<int16_t>(fnGetOutputPort());
}

int ScopexBridge::CheckCable()
{
    const int os = m_cable.Check_Operating_System();
    if (os < 0) {
        SetError(kOsText);
        KeepCableResult(os);
        return os;
    }
    // The stored options go into the pin images before the power check, as in SetCableType.
    WritePinImages();
    m_cable.SetPortAddresses(fnGetOutputPort(), fnGetInputPort());
    const int result = m_cable.Check_Cable_Power();
    if (result < 0)
        SetError(CableText(result, Caller::kParallel));
    KeepCableResult(result);
    return result;
}

int ScopexBridge::AutoDetectCable()
{
    const int os = m_cable.Check_Operating_System();
    if (os < 0) {
        SetError(kOsText);
        KeepCableResult(os);
        return os;
    }
    // A result of zero or more goes back to the caller unchanged, while KeepCableResult records it
    // simply as a usable cable.
    const int result = m_cable.AutoDetect_Cable_Power();
    if (result < 0)
        SetError(CableText(result, Caller::kDetect));
    KeepCableResult(result);
    return result;
}

int ScopexBridge::Close()
{
    const int result = m_cable.CloseDrivers();
    if (result < 0)
        SetError("Unable to close the driver.");
    // Recorded even when closing failed, so moves and shifts are refused until a cable call
    // succeeds again.
    m_cableFailure = kCableMissing;
    m_cableFailureText = "The cable was closed.";
    return result;
}

void ScopexBridge::KeepCableResult(int result)
{
    // Positive results are stored as kCableOk, since CableOpen compares with that value alone.
    m_cableFailure = result < 0 ? result : kCableOk;
    m_cableFailureText = result < 0 ? m_error : std::string();
}

int ScopexBridge::CableOpen(const char* call)
{
    if (m_cableFailure == kCableOk)
        return kCableOk;
    // After Close, a Reset reports "Reset: no cable is open: The cable was closed."
    SetError(std::string(call) + ": no cable is open: " + m_cableFailureText);
    return m_cableFailure;
}

int ScopexBridge::CableResult(const char* call, int result)
{
    std::string why;
    // Asked even when the result is good, because a failure held by the cable layer turns a good
    // result into a failed call.
    const int held = cablelink::TakeCableFailure(why);
    if (result >= 0 && held == kCableOk)
        return result;
    // The call's own negative code wins over the held one; the held text, if there is any, is
    // still used.
    const int code = result < 0 ? result : held;
    if (why.empty())
        why = code == kCableNoPath ? "the TAP's state is not known (Reset first)." : CableText(code, Caller::kParallel);
    SetError(std::string(call) + ": " + why);
    return code;
}

void ScopexBridge::ResetHeaderTrailer()
{
    // Zero bits and no buffer for all four, so nothing surrounds a shift.
    fnSetHIR(0, nullptr, true);
    fnSetHDR(0, nullptr, true);
    fnSetTIR(0, nullptr, true);
    fnSetTDR(0, nullptr, true);
}

int ScopexBridge::LoadXCFFile(const char* programDirectory, const char* chainFile)
{
    if (!programDirectory || !chainFile) {
        SetError("Invalid jstring parameter: null");
        return kNullArgument;
    }
    // From here on a failed load leaves no devices, while a null argument has returned with the
    // old list intact.
    m_devices.clear();
    std::vector<chainlister::DeviceRecord> records;
    std::string why;
    int code = chainlister::kWrongInput;
    if (chainlister::KindOf(chainFile) == chainlister::InputKind::kChain)
        code = chainlister::ReadChainRecords(programDirectory, chainFile, records, why);
    else
        why = std::string("\"") + chainFile + "\" is not a chain file (.xcf).";
    if (code == chainlister::kListed) {
        for (chainlister::DeviceRecord& r : records) {
            r.name = Stripped(r.name);
            r.dataFile = Stripped(r.dataFile);
            // The data bits are checked only once the instruction bits have passed, so instrOk
            // tells which of the two to name in the message.
            const bool instrOk = KeepBits(r.instrLen, r.instrBits);
            if (!instrOk || !KeepBits(r.bypassLen, r.bypassBits)) {
                why = "Device " + std::to_string(r.position) + " (" + r.name + "): its bypass " +
                      (instrOk ? "data" : "instruction") + " has fewer bits than its length.";
                code = chainlister::kCannotRead;
                break;
            }
        }
    }
    if (code != chainlister::kListed) {
        // The fixed line comes first and the reason after it, so a text that is too long loses the
        // end of the reason.
        SetError("XCF File Loading Error!\n");
        AppendError(why + "\n");
        return kListLoadError;
    }
    // Reached only when each record passed KeepBits, so lengths in m_devices are never negative.
    m_devices = std::move(records);
    return 0;
}

std::string ScopexBridge::GetDeviceArray() const
{
    std::string text;
    // Two devices give "A, B;", and no devices an empty string without the semicolon.
    for (std::size_t i = 0; i < m_devices.size(); ++i)
        text += m_devices[i].name + (i + 1 < m_devices.size() ? ", " : ";");
    return text;
}

// Packs the bits so that the first character of the last device becomes the lowest bit of the last
// byte. "10110" alone gives 0x0D: the shifts leave 0x68 in acc, and the final shift by three moves
// it down.
std::vector<uint8_t> ScopexBridge::PackBypassBits(const std::vector<chainlister::DeviceRecord>& devices, int first,
                                                  int last, bool instruction)
{
    // Summed in a wide type so that many long registers cannot overflow the total.
    long long total = 0;
    for (int i = first; i <= last; ++i)
        total += instruction ? devices[i].instrLen : devices[i].bypassLen;
    std::vector<uint8_t> buffer(static_cast<std::size_t>((total + 7) / 8));
    // Bytes are filled from the end towards the front: of 12 bits, the first eight go to buffer[1]
    // and the other four to the low half of buffer[0].
    std::size_t next = buffer.size();
    uint8_t acc = 0;
    int held = 0;
    for (int i = last; i >= first; --i) {
        for (char c : instruction ? devices[i].instrBits : devices[i].bypassBits) {
            acc = static_cast<uint8_t>((acc >> 1) | (c == '1' ? 0x80 : 0));
            if (++held == 8) {
                buffer[--next] = acc;
                acc = 0;
                held = 0;
            }
        }
    }
    // Bits are left over only when the total is no multiple of eight, and then just the first byte
    // is still unfilled.
    if (held > 0)
        buffer[0] = static_cast<uint8_t>(acc >> (8 - held));
    return buffer;
}

// With four devices and index 1, device 0 makes the trailer and devices 2 and 3 the header. Index
// -1 puts all devices in the header, and an index equal to the count puts them all in the trailer.
void ScopexBridge::SetTargetDevice(int index)
{
    const int count = GetDeviceCount();
    if (index < -1) {
        SetError("Invalid Index");
        return;
    }
    if (index > count)
        return;
    m_target = index;
    // A lone device has no neighbours, so whatever an earlier chain had set is cleared.
    if (count == 1) {
        ResetHeaderTrailer();
        return;
    }
    // The devices before the target are nearer TDI: the trailer; those
    // after it the header. A side without devices keeps what it had.
    if (index > 0)
        SetBypassSide(0, index - 1, fnSetTIR, fnSetTDR);
    if (index + 1 <= count - 1)
        SetBypassSide(index + 1, count - 1, fnSetHIR, fnSetHDR);
}

void ScopexBridge::SetBypassSide(int first, int last, void (*setIR)(int, const unsigned char*, bool),
                                 void (*setDR)(int, const unsigned char*, bool))
{
    int irLen = 0;
    int drLen = 0;
    for (int i = first; i <= last; ++i) {
        irLen += m_devices[static_cast<std::size_t>(i)].instrLen;
        drLen += m_devices[static_cast<std::size_t>(i)].bypassLen;
    }
    // The packed vector is a temporary, so its pointer is good only for the length of this call.
    setIR(irLen, PackBypassBits(m_devices, first, last, true).data(), false);
    setDR(drLen, PackBypassBits(m_devices, first, last, false).data(), false);
}

const chainlister::DeviceRecord* ScopexBridge::At(int index) const
{
    // The numeric getters turn this null into 0.
    return index >= 0 && index < GetDeviceCount() ? &m_devices[static_cast<std::size_t>(index)] : nullptr;
}

// With three devices, index 3 gives "Device Missing" and 4 "Invalid Index"; on an empty list index
// 0 is already missing. The member pointer lets the text getters share these checks.
std::string ScopexBridge::IndexText(int index, const std::string chainlister::DeviceRecord::*field) const
{
    if (index < 0 || index > GetDeviceCount())
        return "Invalid Index";
    if (index == GetDeviceCount())
        return "Device Missing";
    return m_devices[static_cast<std::size_t>(index)].*field;
}

std::string ScopexBridge::GetDevicePON(int index) const
{
    return IndexText(index, &chainlister::DeviceRecord::name);
}

int ScopexBridge::GetDeviceID(int index) const
{
    // Signed like the record, so an ID code with its top bit set is negative here.
    return At(index) ? At(index)->id : 0;
}

int ScopexBridge::GetDeviceBypassInstructionLength(int index) const
{
    return At(index) ? At(index)->instrLen : 0;
}

int ScopexBridge::GetDeviceBypassDataLength(int index) const
{
    return At(index) ? At(index)->bypassLen : 0;
}

std::string ScopexBridge::GetDeviceBypassInstruction(int index) const
{
    return IndexText(index, &chainlister::DeviceRecord::instrBits);
}

std::string ScopexBridge::GetDeviceBypassData(int index) const
{
    return IndexText(index, &chainlister::DeviceRecord::bypassBits);
}

std::string ScopexBridge::GetDeviceDataFile(int index) const
{
    return IndexText(index, &chainlister::DeviceRecord::dataFile);
}

int ScopexBridge::Reset()
{
    // Without a usable cable the stored code is returned and the TAP is not moved.
    if (const int r = CableOpen("Reset"); r < 0)
        return r;
    return CableResult("Reset", fnJumpState(RESET));
}

int ScopexBridge::RunTestIdle()
{
    if (const int r = CableOpen("RunTestIdle"); r < 0)
        return r;
    const int moved = fnJumpState(IDLE);
    // The clocks and the delay run only once the TAP is in IDLE; a failed move goes straight to
    // CableResult.
    if (moved >= 0) {
        RunTCK(3);
        fnDelay(1.0f);
    }
    // Success is returned as 0 whatever positive value the move gave.
    return CableResult("RunTestIdle", moved < 0 ? moved : 0);
}

int ScopexBridge::DR_Pause()
{
    if (const int r = CableOpen("DR_Pause"); r < 0)
        return r;
    return CableResult("DR_Pause", fnJumpState(PAUSE_DR));
}

int ScopexBridge::IR_Pause()
{
    if (const int r = CableOpen("IR_Pause"); r < 0)
        return r;
    return CableResult("IR_Pause", fnJumpState(PAUSE_IR));
}

bool ScopexBridge::Shift(bool dataRegister, int bitCount, const uint8_t* tdi, std::size_t tdiBytes,
                         std::vector<uint8_t>& tdo)
{
    // Emptied first, so each failure below leaves the caller without stale bits.
    tdo.clear();
    if (bitCount < 0)
        bitCount = 0;
    // Rounds up to whole bytes: 10 bits need 2. The wide type keeps the sum from overflowing near
    // the largest int.
    const std::size_t n = static_cast<std::size_t>((static_cast<long long>(bitCount) + 7) / 8);
    // Checked before the cable, so a short array moves nothing. With no bits to shift, a null
    // array is accepted.
    if (n > 0 && (!tdi || tdiBytes < n)) {
        SetError(std::string(dataRegister ? "ShiftDR" : "ShiftIR") + ": " + std::to_string(bitCount) +
                 " bits need " + std::to_string(n) + " TDI bytes, the array holds " +
                 std::to_string(tdi ? tdiBytes : 0) + ".");
        return false;
    }
    const char* call = dataRegister ? "ShiftDR" : "ShiftIR";
    if (CableOpen(call) < 0)
        return false;
    jtagShiftBitStream in;
    jtagShiftBitStream out;
    in.InitBuffer(bitCount);
    out.InitBuffer(bitCount);
    // The last byte enters the stream first, the same layout PackBypassBits produces: for 10 bits,
    // tdi[1] and then tdi[0].
    for (std::size_t i = n; i-- > 0;)
        in.SequentialWrite(tdi[i]);
    int result = kCableOk;
    if (dataRegister) {
        result = fnJumpState(PAUSE_DR);
        // The second move is tried only from a PAUSE_DR that was reached.
        if (result >= 0)
            result = fnJumpState(SHIFT_DR);
    }
    if (result >= 0)
        result = iscShiftData(dataRegister ? kScanDR : 0, in, &out);
    // What came back from a shift that failed is no register's contents.
    if (CableResult(call, result) < 0)
        return false;
    tdo.resize(n);
    // Reading has to start at the beginning of the stream. The first byte read belongs at the end
    // of tdo, mirroring the write above.
    out.ResetIndex();
    for (std::size_t i = n; i-- > 0;)
        tdo[i] = out.SequentialRead();
    fnDelay(1.0f);
    return true;
}

bool ScopexBridge::ShiftIR(int bitCount, const uint8_t* tdi, std::size_t tdiBytes, std::vector<uint8_t>& tdo)
{
    return Shift(false, bitCount, tdi, tdiBytes, tdo);
}

bool ScopexBridge::ShiftDR(int bitCount, const uint8_t* tdi, std::size_t tdiBytes, std::vector<uint8_t>& tdo)
{
    return Shift(true, bitCount, tdi, tdiBytes, tdo);
}

void ScopexBridge::ENDIR(int state)
{
    // The number is passed on as it stands, so it has to be that of an eStates value.
    fnSetEndIR(static_cast<eStates>(state));
}

void ScopexBridge::ENDDR(int state)
{
    fnSetEndDR(static_cast<eStates>(state));
}

void ScopexBridge::SetRegisterEnd(bool instruction, bool header, int bitCount, const uint8_t* bits, std::size_t bytes)
{
    // A count of zero or less leaves the earlier setting in place; it does not clear it.
    if (bitCount <= 0)
        return;
    const Setter set = instruction ? (header ? fnSetHIR : fnSetTIR) : (header ? fnSetHDR : fnSetTDR);
    const std::size_t n = static_cast<std::size_t>((static_cast<long long>(bitCount) + 7) / 8);
    if (bits) {
        // Nothing is returned, so a caller learns of the refusal only from the error text. The
        // earlier setting stays.
        if (bytes < n) {
            SetError(std::string("Set") + (header ? "H" : "T") + (instruction ? "IR" : "DR") + ": " +
                     std::to_string(bitCount) + " bits need " + std::to_string(n) + " bytes, the array holds " +
                     std::to_string(bytes) + ".");
            return;
        }
        set(bitCount, bits, false);
        return;
    }
    // Without an array the instruction side is filled with ones, the JTAG BYPASS instruction, and
    // the data side with zeros. For 12 instruction bits that is two bytes of 0xFF.
    const std::vector<uint8_t> fill(n, instruction ? 0xFF : 0x00);
    set(bitCount, fill.data(), false);
}

void ScopexBridge::SetHIR(int bitCount, const uint8_t* bits, std::size_t bytes)
{
    SetRegisterEnd(true, true, bitCount, bits, bytes);
}

void ScopexBridge::SetTIR(int bitCount, const uint8_t* bits, std::size_t bytes)
{
    SetRegisterEnd(true, false, bitCount, bits, bytes);
}

void ScopexBridge::SetHDR(int bitCount, const uint8_t* bits, std::size_t bytes)
{
    SetRegisterEnd(false, true, bitCount, bits, bytes);
}

void ScopexBridge::SetTDR(int bitCount, const uint8_t* bits, std::size_t bytes)
{
    SetRegisterEnd(false, false, bitCount, bits, bytes);
}

} // namespace bridge
