// The sizing pass of tke2hex12, tke2hex10 and tke2hex8: the first byte picks
// the program, the rest is the TKE file.
#include "fuzz/FuzzSupport.h"
#include "tools/tkehex/TkeSizing.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const tkehex::Dialect dialects[] = {tkehex::Dialect::kTke12, tkehex::Dialect::kTke10, tkehex::Dialect::kTke8};
    const tkehex::Dialect dialect = dialects[data[0] % 3];
    const tkehex::Bytes file(data + 1, data + size);
    tkehex::Maxima maxima;
    tkehex::UnknownRecord unknown;
    tkedecode::Cut cut;
    const int rc = tkehex::SizeTke(dialect, file, dialect == tkehex::Dialect::kTke8 ? 0 : 8, maxima, &unknown, &cut);
    // Every dialect fails on a record no walk knows and on a file cut short;
    // only 12.x also on a malformed stream.
    fuzz::Require(rc == tkehex::kSizingOk || (rc == tkehex::kSizingFileError &&
                                              (unknown.found || cut.found || dialect == tkehex::Dialect::kTke12)),
                  "the pass gives 0 or file error");
    fuzz::Require(!unknown.found || unknown.offset < file.size(), "an unknown record lies inside the file");
    fuzz::Require(!cut.found || (cut.offset <= file.size() && cut.insideRecord == (cut.offset < file.size())),
                  "a cut lies in the file");
    fuzz::Require(!cut.found || rc == tkehex::kSizingFileError, "a cut fails the pass");
    fuzz::Require(maxima.lcount <= file.size(), "an LCOUNT block lies inside the file");
    return 0;
}
