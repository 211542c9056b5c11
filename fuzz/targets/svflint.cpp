// The SVF syntax checker over any file.
#include "algorithm/SvfLint.h"
#include "fuzz/FuzzSupport.h"

// Checks the same bytes through a written file and from memory, holding both ways in to one
// result.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    svflint::Finding fromFile, fromText;
    const int rc = svflint::CheckFile(fuzz::WriteInput("in.svf", data, size), &fromFile);
    const int again = svflint::CheckText(std::string_view(reinterpret_cast<const char*>(data), size), &fromText);
    // A nonzero code is no failure here; only a differing code or line is.
    fuzz::Require(rc == again && fromFile.line == fromText.line, "the file and the text check agree");
    return 0;
}
