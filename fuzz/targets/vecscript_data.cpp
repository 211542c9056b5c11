// The vector scripts' bitstream loaders: the input is a data file that a
// DATA declaration of a script loads. The first byte picks the declaration:
// bits 0-1 the form (BIT, RBT, MRBT, or "--" for the run's data file),
// bit 2 the data file's extension (.rbt or .bit) for "--", bits 3-5 the
// declared rows and width, bit 6 a file named as the temporary bitstream
// (no header to skip).
#include <string>

#include "fuzz/FuzzSupport.h"
#include "vecscript/ScriptEngine.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const char* const kForms[] = {"BIT", "RBT", "MRBT", "--"};
    struct Geometry {
        const char* rows;
        const char* width;
    };
    static const Geometry kGeometries[] = {{"--", "--"}, {"1", "--"},  {"--", "8"},  {"2", "--"},
                                           {"--", "32"}, {"4", "16"},  {"1", "5306"}, {"3", "7"}};
    const unsigned mode = data[0];
    const char* form = kForms[mode & 3];
    const Geometry& g = kGeometries[(mode >> 3) & 7];
    const std::string name = std::string(mode & 0x40 ? "tmpBitstream" : "image") + (mode & 4 ? ".rbt" : ".bit");
    const std::string file = fuzz::WriteInput(name, data + 1, size - 1);

    vecscript::ScriptEngine engine;
    engine.Settings().dataPath = file;
    const std::string path = form == std::string("--") ? "--" : file;
    const bool loaded =
        engine.fnDeclareData(std::string("D(") + g.rows + ", " + g.width + ", FILE(" + form + ", " + path + "))");
    fuzz::Require(loaded || !engine.ErrorText().empty(), "a file that does not load says why");
    if (!loaded)
        return 0;
    const vecscript::ScriptDataBuffer& buffer = engine.DataBuffers().back();
    if (buffer.rows.empty())
        return 0; // a file without bits
    const std::size_t bytes = buffer.rows.front().bytes.size();
    for (const vecscript::ScriptDataRow& row : buffer.rows)
        fuzz::Require(row.bytes.size() == bytes && row.bits == buffer.width, "every row has the buffer's width");
    // A file's bits fill the rows (an ASCII file's characters stand for a
    // bit or a byte each); memory follows what the file holds.
    fuzz::Require(buffer.rows.size() * bytes <= 8 * size + 8 * buffer.rows.size() + 5306,
                  "the rows hold no more than the file can mean");
    return 0;
}
