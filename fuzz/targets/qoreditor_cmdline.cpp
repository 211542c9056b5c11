// qorEditor's command line, run in process as its start runs it, short of
// the window: the input is its argument vector, one argument a line. More
// than one argument is refused; the one file is planned (listing, dump or
// text) and loaded into a document as the first window would show it.
// "$JED", "$BIT", "$ISC", "$HEX" and "$TXT" are small data files of the
// tree (fuzz/FuzzArgs.h); a listing goes to the process's private folder.
#include <filesystem>
#include <string>
#include <vector>

#include "fuzz/FuzzArgs.h"
#include "programs/editor/EditorDoc.h"
#include "programs/editor/EditorStart.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string src = fuzz::SourceDir();
    static const std::vector<fuzz::Fixture> fixtures = {
        {"$JED", "u3.jed", src + "/examples/u3.jed"},
        {"$BIT", "r2.bit", src + "/fuzz/seeds/bitconv/R2-T8.bit"},
        {"$ISC", "full.isc", src + "/dataconv/tests/data/isc/full.isc"},
        {"$HEX", "tv2_ebr.hex", src + "/examples/tv2_ebr.hex"},
        {"$TXT", "notes.txt", src + "/fuzz/README.md"},
    };
    static editor::EditorContext context;
    static const bool prepared = [] {
        std::string message;
        return editor::PrepareEditor(context, fuzz::ProgramDir(), message);
    }();
    fuzz::Require(prepared, "the editor's support files are found beside the fuzz programs");
    const fuzz::ArgumentRun run(data, size, fixtures);
    // One file at most, as the program takes it.
    if (run.Args().size() != 1 || run.Args()[0].empty())
        return 0;
    bool listingFailed = false;
    const editor::Opening opening = editor::PlanOpening(context, run.Args()[0], listingFailed);
    if (!opening.ok) {
        fuzz::Require(!opening.error.empty(), "a file that cannot be shown says why");
        return 0;
    }
    editor::CTDoc document;
    std::string error;
    const bool loaded =
        document.OnOpenDocument(opening.shown, opening.dataFile, opening.hexDump, opening.plainText, error);
    fuzz::Require(loaded || !error.empty(), "a file that cannot be loaded says why");
    if (opening.temporary) {
        std::error_code ec;
        std::filesystem::remove(opening.shown, ec);
    }
    return 0;
}
