// Enciphered chain files: the file cipher over any bytes, and the chain file
// reader over what it deciphers.
#include <vector>

#include "chain/XcfCodec.h"
#include "chain/cx0714.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    cx0714 cipher;
    std::vector<unsigned char> plain;
    const bool checkKey = size > 0 && (data[0] & 1) != 0;
    if (cipher.DechipherBytes(data, size, plain, checkKey) < 0) {
        fuzz::Require(plain.empty(), "a failed deciphering gives no bytes");
        return 0;
    }
    // The file form of the cipher agrees with the in-memory one.
    const std::string in = fuzz::WriteInput("in.xcf", data, size);
    const std::string out = fuzz::Path("plain.xcf");
    if (cipher.Dechipher(in.c_str(), out.c_str(), checkKey) == 0)
        fuzz::Require(fuzz::ReadFile(out) == std::string(plain.begin(), plain.end()),
                      "the file and memory forms decipher alike");

    // Enciphering the plain bytes and deciphering them gives them back.
    std::vector<unsigned char> sealed, back;
    if (cipher.ChipherBytes(plain.data(), plain.size(), sealed) == 0) {
        fuzz::Require(cipher.DechipherBytes(sealed.data(), sealed.size(), back, true) == 0, "own output deciphers");
        fuzz::Require(back == plain, "encipher then decipher gives the bytes back");
    }

    XcfCodec codec;
    if (codec.InitXCFFile(fuzz::WriteInput("plain.xcf", std::string(plain.begin(), plain.end())).c_str(),
                          fuzz::ProgramDir(), "READ") >= 0)
        codec.Read();
    codec.CloseFile();
    return 0;
}
