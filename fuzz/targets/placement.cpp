// A window's placement as the profile holds it: any text read back, and a
// record that reads writes the same text again.
#include <cctype>
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "widgets/models/WindowPlacement.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto record = widgets::WindowPlacementRecord::FromHex(text);
    if (!record)
        return 0;
    std::string upper = text;
    for (char& c : upper)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fuzz::Require(record->ToHex() == upper, "a record writes the text it was read from");
    const auto moved = widgets::KeepOnScreens(record->normal, {{0, 0, 1920, 1080}, {1920, 0, 3840, 1200}});
    fuzz::Require(moved == record->normal || (moved.left >= 0 && moved.right <= 3840 && moved.top >= 0 &&
                                              moved.bottom <= 1200),
                  "a moved placement lies on a screen");
    widgets::CentreOnScreen(record->normal, 1920, 1080);
    return 0;
}
