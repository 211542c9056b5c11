#pragma once

#include <string>

class XcfProject;

namespace chain {

// The enciphered form of a chain file: the composed text is enciphered in
// memory with the file cipher and written over the target through a
// temporary file in the target's directory, renamed only on success, so no
// plain copy ever lands on disk. ownerOnly makes the file readable by its
// owner alone (a chain holding keys). 0, or the cipher's negative code with
// a description in error.
int WriteEncipheredChainFile(const std::string& text, const std::string& target, bool ownerOnly,
                             std::string& error);

// True when a device of the project carries a key or a key-file password.
bool ChainHoldsSecrets(const XcfProject& project);

} // namespace chain
