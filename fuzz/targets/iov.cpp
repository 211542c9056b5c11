// The I/O vector file reader on any bytes: a file it accepts is a grid the
// editor could have written (one row per row label, each row as long as the
// column labels), and written again and read back it gives the same grid and
// the same bytes. The head reader agrees with the whole reader on the path.
#include <cstdint>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "programs/tarkon/dialogs/diagnostics/IovCodec.h"

namespace {

using dialogs::IovCodec;

bool Same(const widgets::PinGridFile& a, const widgets::PinGridFile& b)
{
    return a.bsdlFile == b.bsdlFile && a.fontName == b.fontName && a.fontSize == b.fontSize &&
           a.rowLabels == b.rowLabels && a.columnLabels == b.columnLabels && a.rows == b.rows &&
           a.pinCount == b.pinCount && a.tag == b.tag && a.sequential == b.sequential;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::optional<widgets::PinGridFile> file = IovCodec::Decode(data, size);
    const std::string path = fuzz::WriteInput("vector.iov", data, size);
    const std::optional<dialogs::IovHead> head = IovCodec::ReadHead(path);
    widgets::PinGridFile read;
    const IovCodec::ReadResult result = IovCodec::Read(path, read);
    if (!file) {
        fuzz::Require(result != IovCodec::ReadResult::kRead, "a file that does not decode is not read");
        return 0;
    }
    fuzz::Require(file->rows.size() == file->rowLabels.size(), "one row per row label");
    for (const std::vector<std::uint8_t>& row : file->rows)
        fuzz::Require(row.size() == file->columnLabels.size(), "each row as long as the column labels");
    fuzz::Require(head && head->bsdlFile == file->bsdlFile, "the head names the file's BSDL path");
    if (result == IovCodec::ReadResult::kRead)
        fuzz::Require(Same(read, *file) && read.tag == std::optional<std::string>("Tarkon"),
                      "a file read is the decoded grid with the tag");

    const std::vector<std::uint8_t> written = IovCodec::Encode(*file);
    const std::optional<widgets::PinGridFile> again = IovCodec::Decode(written.data(), written.size());
    fuzz::Require(again && Same(*again, *file), "written and read again gives the same grid");
    fuzz::Require(IovCodec::Encode(*again) == written, "written twice gives the same bytes");
    return 0;
}
