// Stand-in for the size checks of the JEDEC and hex conversions until they
// are there.

#include <cstdio>

#include "vecscript/BitstreamChecks.h"

namespace vecscript {

int CheckBitFile(const char* path, unsigned long& bits)
{
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return -2;
    std::fseek(f, 0, SEEK_END);
    const long n = std::ftell(f);
    std::fclose(f);
    if (n > 0)
        bits = 8ul * static_cast<unsigned long>(n);
    return 0;
}

int CheckRbtFile(const char* path, unsigned long& bits)
{
    std::FILE* f = std::fopen(path, "r");
    if (!f)
        return -2;
    unsigned long bytes = 0, data = 0;
    char line[4096];
    bool atStart = true, header = false, comment = false;
    int prev = 0;
    for (int c; (c = std::fgetc(f)) != EOF; prev = c) {
        if (c == '\n' || c == '\r') {
            atStart = true;
            continue;
        }
        if (atStart) {
            atStart = false;
            header = c != '0' && c != '1';
            comment = false;
            if (c == '/') {
                const int d = std::fgetc(f);
                comment = d == '/';
                if (!comment && d != EOF)
                    std::ungetc(d, f);
            }
        }
        if (comment)
            continue;
        if (header) {
            if (c > ' ' && c < 0x7F)
                ++bytes;
        } else if (c == '0' || c == '1') {
            ++data;
        }
    }
    (void)line;
    (void)prev;
    std::fclose(f);
    bits = 8ul * (bytes + data / 8);
    return 1;
}

} // namespace vecscript
