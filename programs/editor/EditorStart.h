#pragma once

// qorEditor before and beside its windows: the program directory and its
// support files, the device database, how a data file is opened (as text,
// as the listing of a bitstream whose device is known, or as a hex dump)
// and the program's settings file.

#include <memory>
#include <string>

#include "devicedb/DeviceList.h"

class DeviceInfo;

namespace editor {

inline constexpr const char* kEditorTitle = "qorEditor Version 1.1";
inline constexpr const char* kIniName = "qoreditor.ini";
inline constexpr const char* kProfilePrefix = "SvfEdit";
// Exit codes.
inline constexpr int kExitDone = 0;
inline constexpr int kExitFailed = -1;

// What start-up fixed: where the program and its database lie, and the
// devices read from there.
struct EditorContext {
    std::string programDirectory;
    std::string databaseDirectory;
    std::unique_ptr<DeviceList> database;
};

// The support files beside the program and the device database, in the
// order they are checked; false with the message that ends the start.
bool PrepareEditor(EditorContext& context, const std::string& programDirectory, std::string& message);

// The device a data file's header names: by code name, by part-order
// number, then by the name before its last '-'; null when none.
DeviceInfo* ResolveDevice(const DeviceList* database, const std::string& name);
// The device name a data file's header gives (empty: none).
std::string DeviceNameOf(const std::string& path);

// How a data file is to be shown. The listing or dump is written into the
// process's private folder, never beside the user's file; the document
// loads it and it is removed.
struct Opening {
    bool ok = false;
    std::string shown;      // the file the document loads
    std::string dataFile;   // the file the document stands for, as typed
    bool hexDump = false;   // read-only, never saved
    bool plainText = false; // the data file itself as text
    bool temporary = false; // shown is a listing to remove after loading
    std::string error;      // why nothing can be shown (ok false)
};
// listingFailed: set when the listing file could not be made ("Cannot Open
// File"); the opening then goes on without a listing.
Opening PlanOpening(const EditorContext& context, const std::string& path, bool& listingFailed);

// "" or the lower-cased text after the last '.' of a file's name.
std::string LowerExtension(const std::string& path);
std::string Lower(std::string text);
std::string Trim(const std::string& text);
// A path ends, case ignored, in one of the suffixes.
bool EndsWithAny(const std::string& path, std::initializer_list<const char*> suffixes);

} // namespace editor
