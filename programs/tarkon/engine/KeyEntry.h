#pragma once

#include <string>

class SecurityOption;

namespace engine {

struct EncryptionKeyEntry;

// Stores what the "Entering Encryption Key" dialog gave: the key in its
// stored form (the last round key first for a Dunor-family device with
// version 0, whose typed key is also kept as the original key unless a key
// file was named), its version, display, lock and key file. Returns the
// stored key.
std::string StoreEncryptionKeyEntry(SecurityOption& option, const EncryptionKeyEntry& entry, bool dunorFamily);

} // namespace engine
