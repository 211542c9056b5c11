/*
 * Turns what a finished read operation left behind into something the user can see: a mark on the
 * device's row, a message, log lines or a register dialog. PostProcess enters through ReadDisplay,
 * which recognises the operation, has an m_view decoder fill a text value from the read-back file
 * beside the algorithm, and passes register values on to the Show methods. After each decode
 * AdoptReadBackData takes over whatever data the view holds, whether the decode succeeded or not.
 * InWindowMode and m_readOutsInStatus then decide between dialog and message. A false return from
 * ReadDisplay leaves the operation to PostProcess's other branches.
 */
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "cable/CableLink.h"
#include "chain/XcfChainDev.h"
#include "chain/XcfDevOption.h"
#include "dataconv/jedec/ConvUtil.h"
#include "devicedb/DeviceInfo.h"
#include "programs/tarkon/chainview/CMyListView.h"
#include "programs/tarkon/dialogs/registers/RegisterEditors.h"
#include "programs/tarkon/engine/ChainEngine.h"
#include "programs/tarkon/engine/StepSupport.h"
#include "programs/tarkon/shell/ShellContext.h"
#include "programs/tarkon/shell/ShellUi.h"
#include "programs/tarkon/shell/data/FileUtilities.h"
#include "programs/tarkon/shell/output/MessageSinks.h"
#include "rules/CharFileUtil.h"
#include "rules/FamilyRules.h"
#include "rules/OperationRules.h"

using engine::Text;

namespace {

constexpr const char* kControlReadFailed = "\r\n\tRead Control Register: Operation Failed.\r\n";
// Shared by showBit and the status register read, so both report a failure in the same words.
constexpr const char* kStatusReadFailed = "\r\n\tRead Status: Operation Failed.\r\n";

// Bytes from the digits after "0x", each written least significant bit first.
std::string BitText(const std::string& value)
{
    // The first two characters are dropped unchecked, so the value must carry its "0x"; anything
    // of two characters or fewer gives no bits.
    const std::string digits = value.size() > 2 ? value.substr(2) : "";
    std::string bits;
    for (std::size_t i = 0; i < digits.size(); i += 2) {
        const int high = _CharToHex(digits[i]);
        // An odd last digit counts as the high half of its byte. "0x0180" becomes 10000000 for 01,
        // then 00000001 for 80.
        const int low = i + 1 < digits.size() ? _CharToHex(digits[i + 1]) : 0;
        const int byte = high << 4 | low;
        for (int b = 0; b < 8; ++b)
            bits += (byte >> b) & 1 ? '1' : '0';
    }
    return bits;
}

// One line per named status entry, the list's last entry first.
void WriteBitLines(tarkon::ShellContext& context, const std::vector<CControlStatus>& list, const std::string& bits,
                   const char* separator)
{
    const std::size_t n = list.size();
    // The index is unsigned, so it is tested before it is lowered; an empty list ends the loop at
    // once.
    for (std::size_t i = n; i-- > 0;) {
        if (list[i].GetBitName().empty())
            continue;
        // Position 0 of the bits belongs to the last entry: with 8 entries, entry 7 takes bits[0]
        // and entry 0 takes bits[7]. An unnamed entry prints nothing but still uses up its
        // position, so the others stay aligned. Positions past the end of the bits read as 0.
        const std::size_t at = n - 1 - i;
        const char bit = at < bits.size() ? bits[at] : '0';
        WriteLogMessage(context, "\r\n" + list[i].GetBitName() + separator + std::string(1, bit) + "\r\n");
    }
}

// Whole names are matched; an operation spelled any other way goes on to the IsReadInst categories
// in ReadDisplay.
bool IsFeatureRowRead(const std::string& op)
{
    return op == "Security Read Feature Row" || op == "Security Read Feature Row with Flash Protect" ||
           op == "Slave SPI Read Feature Row" || op == "Slave SPI Read Feature Row with Flash Protect";
}

// The register's bits, the last character bit 0; a register shorter than
// width reads its missing high bits as 0.
std::string RegisterBits(const std::string& value, std::size_t width)
{
    std::string bits = HexToBin(value.size() > 2 ? value.substr(2) : "");
    // Padding goes in front so that bit 0 stays the last character. A value longer than width is
    // not cut, which is why fields are counted from the end.
    if (bits.size() < width)
        bits.insert(0, width - bits.size(), '0');
    return bits;
}

// A field of width bits whose lowest bit is fromEnd places above bit 0: (bits, 9, 9) takes bits 17
// to 9. The text must hold at least fromEnd + width characters, or the unsigned start wraps and
// substr throws; RegisterBits pads the text beforehand for this reason.
unsigned long FieldValue(const std::string& bits, std::size_t fromEnd, std::size_t width)
{
    const std::string field = bits.substr(bits.size() - fromEnd - width, width);
    return std::stoul(BinToHex(field), nullptr, 16);
}

// The feature row as its editor shows it: the bytes bit-reversed and in
// the opposite order; positions no byte fills are 0.
std::string FeatureRowView(const std::string& value)
{
    unsigned char row[10] = {};
    const std::string digits = value.size() > 2 ? value.substr(2) : "";
    // Only complete digit pairs count, and at most ten of them; a single digit left at the end is
    // ignored.
    for (std::size_t i = 0; i < 10 && 2 * i + 1 < digits.size(); ++i) {
        const auto byte = static_cast<std::uint8_t>(_CharToHex(digits[2 * i]) << 4 | _CharToHex(digits[2 * i + 1]));
        // The first byte read lands last: a leading 01 becomes 80 in row[9]. A short value
        // therefore leaves its zero bytes at the front of the text.
        row[9 - i] = ReversedByte(byte);
    }
    std::string text;
    for (unsigned char b : row) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%.2X", b);
        text += hex;
    }
    return text;
}

// The record's status entries; none without a record.
const std::vector<CControlStatus>& StatusList(const DeviceInfo* record)
{
    // The function returns a reference, so the empty list has to outlive the call; a static one
    // does.
    static const std::vector<CControlStatus> none;
    return record ? record->GetlistControlStatus() : none;
}

// Goes by the record's family, not the device's. Without a record the answer is false, which sends
// the manufacturing register down the control register path and leaves a feature row undisplayed.
bool IsJuvo2Record(const DeviceInfo* record)
{
    return record != nullptr && IsJuvo2Family(record->GetFamily()) != 0;
}

} // namespace

// A register read is shown in its editor in a window; the command line
// shows no editor and logs the value.
void ChainEngine::ShowRegisterRead(engine::OperationStep& step, engine::RegisterEditor editor,
                                   const std::string& value)
{
    if (!InWindowMode() || m_readOutsInStatus)
        DisplayMessage(m_context, "\r\n\t" + value + "\r\n");
    if (!InWindowMode())
        return;
    // The wait window has to go before a dialog opens; the same order is kept before each dialog
    // here.
    m_context.ui->StopWaitWindow();
    engine::RegisterEdit request;
    request.editor = editor;
    request.value = value;
    request.device = Text(step.device->GetName());
    request.readBack = true;
    StepDialogs().EditRegister(request);
}

// Shows a status register in one of two ways. Families with named status bits get one line per
// entry of the record's list; the others get the raw value as a message and, in a window, the
// status register dialog.
void ChainEngine::ShowStatusRegister(engine::OperationStep& step, const std::string& value)
{
    const char* family = step.device->GetFamily();
    const std::string name = Text(family);
    // "Tavrin2" contains "Tavrin", so it has to be excluded by name.
    const bool tavrin = name.find("Tavrin") != std::string::npos && name.find("Tavrin2") == std::string::npos;
    if (IsDirectSPIDevice(family) == 3 || tavrin) {
        const std::vector<CControlStatus>& list = StatusList(step.record);
        if (list.empty())
            return;
        std::string bits = BitText(value);
        if (!InWindowMode()) {
            WriteBitLines(m_context, list, bits, " (Yes=1,No=0) = ");
            return;
        }
        m_context.ui->StopWaitWindow();
        // The lines are written from the bits the dialog hands back; when it returns nothing,
        // nothing is logged.
        const std::optional<std::string> shown = StepDialogs().DeviceStatus(Text(step.device->GetName()), bits);
        if (shown)
            WriteBitLines(m_context, list, *shown, " (Yes=1,No=0) = ");
        return;
    }
    if (!InWindowMode() || m_readOutsInStatus)
        DisplayMessage(m_context, "\r\n\t" + value + "\r\n");
    if (!InWindowMode())
        return;
    m_context.ui->StopWaitWindow();
    // Selects the dialog's layout: 3 for a Juvo2 family, 2 or 1 for direct SPI category 2 with or
    // without Rovip3, and 0 for the rest.
    int kind = 0;
    if (IsJuvo2Family(family)) {
        kind = 3;
    } else if (IsDirectSPIDevice(family) == 2) {
        kind = IsRovip3Family(family) ? 2 : 1;
        // With read-outs in the Status panel the value was already shown above, so this test keeps
        // it from appearing twice.
        if (!m_readOutsInStatus)
            DisplayMessage(m_context, "\r\n\t" + value + "\r\n");
    }
    StepDialogs().StatusRegister(value, kind);
}

// The programming pins as the boundary-scan register captured them, one
// line per named status entry.
void ChainEngine::ShowProgrammingPins(engine::OperationStep& step)
{
    const std::vector<CControlStatus>& list = StatusList(step.record);
    if (list.empty()) {
        DisplayMessage(m_context, "\r\nOperation " + step.operation + " is not supported in this version.\r\n");
        MarkFail(step);
        step.deviceFailed = true;
        if (CountFailure()) {
            step.stepResult = engine::kFailed;
            step.endDevice = true;
            return;
        }
    }
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    step.stepResult = m_view.DisplayBoundaryScanRegister(readBack.c_str(), step.device);
    // Adopted before the result is tested, so that a failed decode leaves no data behind in the
    // view.
    AdoptReadBackData(step.device);
    if (step.stepResult < 0) {
        engine::RemoveFile(readBack);
        FailStep(step, "\r\n\tDisplay Boundary Scan Register: Operation Failed.\r\n");
        return;
    }
    const XcfDevOption* option = step.device->GetDeviceOption();
    // A preload length set on the device wins over the record's boundary-scan length; with
    // neither, the length is 0 and the vector stays empty.
    const long length = option->GetPreloadLength() != 0 ? option->GetPreloadLength()
                                         : (step.record ? static_cast<long>(step.record->GetBSCANLength()) : 0);
    std::string status = length > 0 ? Text(option->GetTDOIOVector()) : "";
    // One hexadecimal digit holds four pins, rounded up, with nine more characters allowed: a
    // length of 101 gives 26 + 9 = 35. Anything beyond that is cut off.
    const std::size_t longest = static_cast<std::size_t>((length + 3) / 4 + 9);
    if (length > 0 && status.size() > longest)
        status.resize(longest);
    if (!InWindowMode()) {
        // The values the Device Programming Status dialog would show: the
        // captured vector is hexadecimal, one digit for four pins.
        const int bscan = step.record ? static_cast<int>(step.record->GetBSCANLength()) : 0;
        WriteBitLines(m_context, list, dialogs::CDeviceStatusModel::ShownStatus(list, status, bscan), " = ");
        return;
    }
    m_context.ui->StopWaitWindow();
    if (const std::optional<std::string> shown = StepDialogs().DeviceStatus(Text(step.device->GetName()), status))
        WriteBitLines(m_context, list, *shown, " = ");
}

// Returns true when the operation was one of the reads handled here, even if the read failed; the
// failure travels in step.stepResult and step.endDevice, which PostProcess tests next. False means
// nothing was done.
bool ChainEngine::ReadDisplay(engine::OperationStep& step)
{
    const char* op = step.operation.c_str();
    const std::string readBack = engine::ReadBackPath(step.algorithmFile);
    const int row = StatusRow(step.chainIndex, step.deviceIndex);
    std::string value;
    // The decoder call is the argument, so it has already run and filled value when the body
    // starts. The body adopts the view's data and stores the result that PostProcess later tests.
    auto read = [&](int rc) {
        AdoptReadBackData(step.device);
        step.stepResult = rc;
        return rc >= 0;
    };
    if (IsDisplayIDInst(op)) {
        const bool ok = read(m_view.DisplayID(readBack.c_str(), value));
        engine::RemoveFile(readBack);
        if (!ok)
            FailStep(step, "\r\n\tDisplay ID: Operation Failed.\r\n");
        else
            Mark(row, ("0x" + value).c_str(), chainview::kImagePass);
        return true;
    }
    if (IsReadDONEInst(op)) {
        // With the DONE pin connected the cable is asked directly and the read-back file is not
        // decoded.
        if (m_run.doneConnected) {
            char text[8];
            std::snprintf(text, sizeof text, "0x%.2X", GetDONEBit());
            Mark(row, text, chainview::kImagePass);
            return true;
        }
        const int bit = Text(step.device->GetDeviceOption()->GetAccessMode()) == "SERIAL" ? 1 : 3;
        const bool ok = read(m_view.DisplayDoneBit(readBack.c_str(), value, bit));
        engine::RemoveFile(readBack);
        if (!ok)
            FailStep(step, "\r\n\tRead DONE bit: Operation Failed.\r\n");
        else
            Mark(row, ("0x0" + value).c_str(), chainview::kImagePass);
        return true;
    }
    if (IsDisplayUSERCODEInst(op)) {
        const bool ok = read(m_view.DisplayUsercode(readBack.c_str(), step.record, step.jtagChain, value));
        engine::RemoveFile(readBack);
        if (!ok)
            FailStep(step, "\r\n\tDisplay USERCODE: Operation Failed.\r\n");
        else
            Mark(row, value.c_str(), chainview::kImagePass);
        return true;
    }
    if (step.operation == "Read Manufacturing Register") {
        // The family decides both the decoder and the editor, so the two choices must stay in
        // step.
        const bool juvo2 = IsJuvo2Record(step.record);
        const bool ok = read(juvo2 ? m_view.DisplayStatusBit(readBack.c_str(), value, -1)
                                   : m_view.DisplayControlRegister(readBack.c_str(), value, 0));
        if (!ok) {
            engine::RemoveFile(readBack);
            FailStep(step, "\r\n\tRead Manufacturing Register: Operation Failed.\r\n");
            return true;
        }
        ShowRegisterRead(step, juvo2 ? engine::RegisterEditor::kMfgRegister : engine::RegisterEditor::kMfgRegisterEdit,
                         value);
        return true;
    }
    if (IsFeatureRowRead(step.operation)) {
        // Nothing is displayed for other families, but the operation still counts as handled; its
        // result stays as it was and PostProcess goes on to DeviceResult.
        if (!IsJuvo2Record(step.record))
            return true;
        if (!read(m_view.DisplayStatusBit(readBack.c_str(), value, -1))) {
            engine::RemoveFile(readBack);
            FailStep(step, "\r\n\tRead Feature Row: Operation Failed.\r\n");
            return true;
        }
        ShowRegisterRead(step, engine::RegisterEditor::kFeatureRow, FeatureRowView(value));
        return true;
    }
    const int code = IsReadInst(op);
    // A status or configuration bit: shown only where read-outs go to the
    // Status panel; categories 5 and 7 ask the bit inverted.
    auto showBit = [&](int rc, bool inverted) {
        if (!read(rc)) {
            if (m_readOutsInStatus)
                FailStep(step, kStatusReadFailed);
            return true;
        }
        // Only an exact "0x01" turns into "0x00"; every other text becomes "0x01".
        if (inverted)
            value = value == "0x01" ? "0x00" : "0x01";
        if (m_readOutsInStatus)
            DisplayMessage(m_context, "\r\n\t" + value + "\r\n");
        return true;
    };
    // Categories without a case return false; 12 is one of them, and PostProcess gives it to
    // ReadEbr.
    switch (code) {
    case 1:
        return showBit(m_view.DisplayStatusBit(readBack.c_str(), value, 1), false);
    case 2:
    case 3:
        return showBit(m_view.DisplayConfigBits(readBack.c_str(), value, 0), false);
    case 4:
    case 5:
        return showBit(m_view.DisplayConfigBits(readBack.c_str(), value, 2), code == 5);
    case 6:
    case 7:
        return showBit(m_view.DisplayConfigBits(readBack.c_str(), value, 1), code == 7);
    case 8:
    case 9:
        // The comparison picks the register to decode, 1 for category 9 and 0 for category 8, and
        // the editor below follows the same test.
        if (!read(m_view.DisplayControlRegister(readBack.c_str(), value, code == 9))) {
            engine::RemoveFile(readBack);
            FailStep(step, kControlReadFailed);
            return true;
        }
        ShowRegisterRead(step,
                         code == 9 ? engine::RegisterEditor::kControlRegister1
                                   : engine::RegisterEditor::kControlRegister0,
                         value);
        return true;
    case 10:
        if (read(m_view.DisplayStatusBit(readBack.c_str(), value, -1)))
            ShowStatusRegister(step, value);
        else if (m_readOutsInStatus)
            FailStep(step, kStatusReadFailed);
        return true;
    case 11:
        ShowProgrammingPins(step);
        return true;
    case 15: {
        if (!read(m_view.DisplayStatusBit(readBack.c_str(), value, -1))) {
            engine::RemoveFile(readBack);
            FailStep(step, "\r\n\tRead MES Register: Operation Failed.\r\n");
            return true;
        }
        // From bit 0 upwards the 56 bits hold X (9), Y (9), wafer (6) and lot (32).
        // "0x00000012140607" gives X = 7, Y = 3, wafer 5 and lot 12 hexadecimal.
        const std::string bits = RegisterBits(value, 56);
        const std::string lot = BinToHex(bits.substr(bits.size() - 56, 32));
        DisplayMessage(m_context, "\r\nX coordinate = " + std::to_string(FieldValue(bits, 0, 9)) + "\r\n");
        DisplayMessage(m_context, "\r\nY coordinate = " + std::to_string(FieldValue(bits, 9, 9)) + "\r\n");
        DisplayMessage(m_context, "\r\nWafer # = " + std::to_string(FieldValue(bits, 18, 6)) + "\r\n");
        DisplayMessage(m_context, "\r\nLot # = 0x" + lot + "\r\n");
        if (InWindowMode()) {
            m_context.ui->StopWaitWindow();
            engine::RegisterEdit request;
            request.editor = engine::RegisterEditor::kMesFuses;
            request.value = value;
            request.device = Text(step.device->GetName());
            request.readBack = true;
            StepDialogs().EditRegister(request);
        }
        return true;
    }
    case 16: {
        if (!read(m_view.DisplayStatusBit(readBack.c_str(), value, -1))) {
            engine::RemoveFile(readBack);
            FailStep(step, "\r\n\tRead DTR Register: Operation Failed.\r\n");
            return true;
        }
        const std::string digits = value.size() > 2 ? value.substr(2) : "";
        unsigned byte = 0;
        // Each pass overwrites the byte, so only the last pair remains: "0x00A5" leaves A5. A
        // value without digits leaves 0, which is reported as invalid.
        for (std::size_t i = 0; i < digits.size(); i += 2)
            byte = static_cast<unsigned>(_CharToHex(digits[i]) << 4 |
                                         (i + 1 < digits.size() ? _CharToHex(digits[i + 1]) : 0));
        // Bit 7 marks a valid reading and the low six bits are the temperature code. A5 has bit 7
        // set and gives code 25 hexadecimal, 37; 25 alone is invalid.
        if ((byte & 0x80) == 0)
            DisplayMessage(m_context, "\r\nDTR = " + value + " -- invalid code\r\n");
        else
            DisplayMessage(m_context, "\r\nDTR =" + value + "\r\nTemp.Reading(C) = " +
                                          GetDTRTemperatureText(byte & 0x3F) + "\r\n");
        return true;
    }
    default:
        return false;
    }
}
