#pragma once

// TKE streams for the tests, built record by record; numbers through the
// suite's own TKE number writer.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

#include "algorithm/SvpTkeBytes.h"

namespace tkehextest {

using Bytes = std::vector<unsigned char>;

struct Tke {
    Bytes bytes;

    Tke& B(unsigned char b)
    {
        bytes.push_back(b);
        return *this;
    }
    Tke& N(std::uint64_t value)
    {
        svpport::AppendNumber(bytes, static_cast<long long>(value));
        return *this;
    }
    Tke& Raw(std::initializer_list<unsigned char> data)
    {
        bytes.insert(bytes.end(), data);
        return *this;
    }
    static Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }
};

} // namespace tkehextest
