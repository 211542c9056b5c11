// The user flash dialog's measure of a PROM text: the file's count equals
// the text's, one byte for every two characters that are not white space,
// and the measure never reads past the input.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/xmlwalker/XmlWalker.h"
#include "programs/tarkon/dialogs/selectdevice/OptionModels.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*>(data);
    std::size_t characters = 0;
    for (std::size_t i = 0; i < size; ++i)
        characters += XmlWalker::IsWhiteSpace(text[i]) ? 0 : 1;
    const std::uint64_t bytes = dialogs::MeasurePromText(text, size);
    fuzz::Require(bytes == characters / 2, "one byte for every two characters");
    const std::string path = fuzz::WriteInput("flash.mem", data, size);
    fuzz::Require(dialogs::MeasurePromFile(path) == bytes, "the file measures as its text");
    return 0;
}
