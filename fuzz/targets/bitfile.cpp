// Bitstream files, raw and text, as the bitstream reader hands them out: the
// first byte chooses the kind of file.
#include <string>
#include <vector>

#include "bitstream/XFPBitstreamFile.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kNames[] = {"in.bit", "in.rbt", "in.rbk", "in.rbka", "in.msk", "in.mska", "in.pcm"};
    const std::string path = fuzz::WriteInput(kNames[data[0] % 7], data + 1, size - 1);
    XFPBitstreamFile file;
    if (file.OpenFile(path.c_str()) < 0)
        return 0;
    std::string comment;
    std::vector<unsigned char> header;
    file.GetComment(comment, &header);
    file.SetToBeginningOfData();
    // A byte a call, so the loop ends within the file's size.
    std::size_t count = 0;
    while (!file.IsEnd() && file.GetByte() >= 0)
        fuzz::Require(++count <= size, "no more data bytes than the file has");
    file.Rewind();
    if (!file.IsBinary()) {
        std::string lines;
        file.CopyUpToFirstBinaryLine(lines);
    }
    file.SetFileLocation("\xAA\x99\x55\x66", 4);
    file.SkipBytes(3);
    file.GetByte();
    file.CloseFile();
    file.GetSize(path.c_str());
    return 0;
}
