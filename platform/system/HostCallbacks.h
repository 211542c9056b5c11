#pragma once

// Callbacks that a program offers to the libraries it uses, by name
// ("DisplayDLLMessage", "DisplayvgDLLMessage", "DisplayvgDLLRetCode"). The
// program registers them at start; a library looks a callback up at the
// moment it wants to report and skips the report when none is registered.

namespace platform {

using HostTextCallback = void (*)(char* text);
using HostValueCallback = void (*)(int value);

// Registers (or replaces) the callback of a name; null removes it.
void RegisterHostCallback(const char* name, HostTextCallback callback);
void RegisterHostCallback(const char* name, HostValueCallback callback);
void UnregisterHostCallback(const char* name);
void ClearHostCallbacks();

// The callback of the name, or null when none of that kind is registered.
HostTextCallback FindHostTextCallback(const char* name);
HostValueCallback FindHostValueCallback(const char* name);

// Calls the callback of the name; false when there is none (nothing happens).
// A null text is not passed on: the call is skipped and counts as made.
bool CallHostCallback(const char* name, char* text);
bool CallHostCallback(const char* name, int value);

} // namespace platform
