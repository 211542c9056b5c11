// PROM images typed as hexadecimal text into binary images: every input is
// either refused with no image left, or gives one byte for each two of its
// hex digits, in order.
#include <cctype>
#include <filesystem>
#include <string>

#include "dataconv/hex/HexReaders.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string in = fuzz::WriteInput("image.mem", data, size);
    const std::string out = fuzz::Path("image.bin");
    std::error_code ec;
    std::filesystem::remove(out, ec);
    const int rc = HexText2BIN(in.c_str(), out.c_str());
    fuzz::Require(rc == kHexOk || rc == kHexNotText, "a readable text gives an image or is refused");
    if (rc != kHexOk) {
        fuzz::Require(!std::filesystem::exists(out, ec), "a refused text leaves no image");
        return 0;
    }
    std::string digits;
    for (std::size_t i = 0; i < size; ++i)
        if (std::isxdigit(data[i]))
            digits += static_cast<char>(data[i]);
    const std::string image = fuzz::ReadFile(out);
    fuzz::Require(image.size() == digits.size() / 2, "one byte for every two digits");
    for (std::size_t i = 0; i < image.size(); ++i)
        fuzz::Require(static_cast<unsigned char>(image[i]) == std::stoul(digits.substr(2 * i, 2), nullptr, 16),
                      "the digits' value, first digit high");
    std::filesystem::remove(out, ec);
    return 0;
}
