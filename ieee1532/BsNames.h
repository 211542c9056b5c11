#pragma once

#include <memory>
#include <string>
#include <strings.h>
#include <vector>

// Names of instructions, registers, flows, procedures, actions and data
// items compare without regard to case throughout the unit.
inline bool BsSameName(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && strcasecmp(a.c_str(), b.c_str()) == 0;
}

// Deep copy of an owning list.
template <typename T>
std::vector<std::unique_ptr<T>> BsCopyList(const std::vector<std::unique_ptr<T>>& from)
{
    std::vector<std::unique_ptr<T>> to;
    to.reserve(from.size());
    for (const auto& e : from)
        to.push_back(std::make_unique<T>(*e));
    return to;
}
