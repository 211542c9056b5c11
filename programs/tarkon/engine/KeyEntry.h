#pragma once

#include "programs/tarkon/shell/data/KeyEntries.h"

namespace engine {

// The store of an entered encryption key, shared with the device dialogs.
using tarkon::StoreEncryptionKeyEntry;

} // namespace engine
