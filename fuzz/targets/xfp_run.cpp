// REDO_Dare configuration scripts run: the script is read, then its
// operation "Write_Configuration_Embedded_Bitstream" builds an embedded
// bitstream from a small bitstream model of named frames, as the generator
// does for a device's family script. The first byte picks the generation:
// bits 0-2 the operation (6 also runs the verify pass over a second model),
// bit 3 comments, bit 4 compression, bits 5-6 the output form, bit 7 an
// encrypted model. Loops are what a script asks for: a statement budget
// bounds each run.
#include <string>
#include <vector>

#include "bitstream/scripts/XfpCodec.h"
#include "bitstream/tests/EmbeddedTestSupport.h"
#include "fuzz/FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const unsigned mode = data[0];
    const std::string script = fuzz::WriteInput("in.xfp", data + 1, size - 1);
    // A fresh message file each time, so that it does not grow over the run.
    fuzz::WriteInput("xfp.log", "");
    XfpCodec codec;
    if (codec.InitXFPFile(script.c_str(), fuzz::ProgramDir(), fuzz::Path("xfp.log").c_str()) < 0 || codec.Read() < 0)
        return 0;
    codec.SetStatementBudget(20000);
    codec.SetTDODataVec({0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0});

    static const char* const kForms[] = {"Binary", "C-Code", "Intel Hex", "Text (Debug Only)"};
    const int operation = mode & 7;
    xfptest::TestModel model = xfptest::TestModel::Rovip(3, 12);
    model.encrypted = (mode & 0x80) != 0;
    xfptest::TestModel verify = xfptest::TestModel::Rovip(3, 12, 7);
    const std::string out = fuzz::Path("out.bin");
    const int rc = codec.GenerateEmbeddedBitstream(model, out.c_str(), (mode & 0x08) != 0, kForms[(mode >> 5) & 3],
                                                   "fuzz", true, "ROVIP_S100", {true, false}, false, false,
                                                   operation, operation == 6 ? &verify : nullptr, nullptr, "1.0",
                                                   (mode & 0x10) != 0);
    fuzz::Require(rc < 0 || !fuzz::ReadFile(out).empty(), "a generation that succeeds writes its stream");
    codec.ClearAllMemory();
    return 0;
}
