// The manual TAP tools' presets on any statement text (STAPL and SVF
// files as seeds): the RUNTEST and SIR/SDR presets, the strobe width and the comma list give bounded values
// without crashing, and a hex text turned into bits and back keeps its
// digits.
#include <cmath>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "stepper/BitBuffer.h"
#include "stepper/ManualTapTools.h"
#include "stepper/TextConversion.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const stepper::RunTestPreset run = stepper::ParseRunTestPreset(text);
    fuzz::Require(!run.widthMs || *run.widthMs >= 1, "a preset width is at least 1 ms");
    for (const bool ir : {true, false})
        if (const auto shift = stepper::ParseShiftPreset(text, ir)) {
            fuzz::Require(shift->data.find_first_of(" \t\r\n") == std::string::npos, "the data has no blanks");
            fuzz::Require(shift->expectedTdo.empty() || shift->expectedTdo.back() == ')', "TDO(...) ends its bracket");
        }
    for (const auto unit : {stepper::WidthUnit::Micro, stepper::WidthUnit::Milli, stepper::WidthUnit::Seconds}) {
        const stepper::StrobeWidth width = stepper::ReadStrobeWidth(text, unit);
        fuzz::Require(width.fixed || (width.milliseconds >= 0 && std::isfinite(width.milliseconds)),
                      "no negative or endless wait");
    }
    (void)stepper::StringParse(text, static_cast<int>(size % 5));

    std::string hex;
    for (const char c : text)
        if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))
            hex += c;
    fuzz::Require(stepper::BitsToHex(stepper::HexToBits(hex)) == hex, "hex to bits and back");

    stepper::CBitBuffer buffer;
    buffer.SetHexFlag(size % 2 == 0);
    buffer.SetBitText(hex);
    for (const char c : text)
        buffer.Key(c);
    fuzz::Require(buffer.GetBitText().size() == hex.size(), "typing keeps the length");
    fuzz::Require(buffer.Current().text.size() == stepper::CBitBuffer::kWindow, "the window is 32 characters");
    return 0;
}
