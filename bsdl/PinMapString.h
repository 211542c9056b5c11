#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace bsdl {

// Walks the entries of a PIN_MAP_STRING value ("A:1, B:(2,3)") and calls pin
// with each port name, the pin's place k in the port's list (from 0) and the
// pin name, in order. 0, or kBadValue (-8) for an entry that is not a port
// name, a ':' and a pin or a parenthesised list of pins.
using PinVisitor = void (*)(void* context, std::string_view port, int k, std::string_view pin);
int ForEachPin(std::string_view value, PinVisitor visit, void* context);

template <class Pin>
int ForEachPin(std::string_view value, Pin&& pin)
{
    using Callable = std::remove_reference_t<Pin>;
    return ForEachPin(
        value,
        [](void* context, std::string_view port, int k, std::string_view name) {
            (*static_cast<Callable*>(context))(port, k, name);
        },
        const_cast<void*>(static_cast<const void*>(std::addressof(pin))));
}

// Splits text at the commas that stand outside parentheses; each piece trimmed.
void SplitTopLevel(const std::string& text, std::vector<std::string>& pieces);
void SplitTopLevel(std::string_view text, std::vector<std::string_view>& pieces);

} // namespace bsdl
