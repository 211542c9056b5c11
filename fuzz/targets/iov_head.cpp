// The head of an I/O vector file: any bytes either give a string that ends
// inside the input and encodes back to the bytes it took (one-byte
// characters), or nothing; never a read past the end.
#include <cstdint>
#include <string>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::size_t used = 0;
    const std::optional<std::string> text = dialogs::IovCodec::DecodeString(data, size, used);
    if (!text)
        return 0;
    fuzz::Require(used <= size, "the string ends inside the input");
    const bool wide = size >= 3 && data[0] == 0xFF && data[1] == 0xFE && data[2] == 0xFF;
    if (!wide) {
        const std::vector<std::uint8_t> again = dialogs::IovCodec::EncodeString(*text);
        // A short string written with a long length form reads back the same.
        const std::size_t head = used - text->size();
        fuzz::Require(again.size() <= used, "the shortest form is never longer");
        fuzz::Require(std::string(again.end() - static_cast<long>(text->size()), again.end()) ==
                          std::string(reinterpret_cast<const char*>(data) + head, text->size()),
                      "the characters as read");
    }
    if (size > dialogs::IovCodec::kMostHeadBytes)
        return 0;
    const std::string path = fuzz::WriteInput("head.iov", data, size);
    const std::optional<dialogs::IovHead> fromFile = dialogs::IovCodec::ReadHead(path);
    fuzz::Require(fromFile && fromFile->bsdlFile == *text, "the file reads as the bytes do");
    return 0;
}
