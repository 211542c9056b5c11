#pragma once

#include <cctype>
#include <cstdio>
#include <string>

namespace fmap::console {

// Asks on the terminal until one of the allowed letters is typed; end of input answers the last one.
inline char AskChoice(const std::string& question, const std::string& allowed)
{
    std::fputc('\n', stderr);
    for (;;) {
        std::fputs(question.c_str(), stderr);
        std::fflush(stderr);
        int c = std::getchar();
        if (c == EOF)
            return allowed.empty() ? 'E' : allowed.back();
        if (c == '\n')
            continue;
        char up = static_cast<char>(std::toupper(c));
        int d = c;
        while (d != '\n' && d != EOF)
            d = std::getchar();
        if (allowed.find(up) != std::string::npos)
            return up;
    }
}

} // namespace fmap::console
