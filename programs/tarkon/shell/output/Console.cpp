#include "programs/tarkon/shell/output/Console.h"

namespace tarkon {


void WriteConsoleText(std::FILE* out, std::string_view text)
{
    // A stream that failed once (a pipe whose reader has gone) is written no more.
    if (!out || std::ferror(out))
        return;
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace tarkon
