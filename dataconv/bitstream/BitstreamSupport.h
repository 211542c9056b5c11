#pragma once

#include <string>

class BLog;
class DeviceInfo;
class XFPBitstreamModel;

// Pieces the bitstream conversions share.
namespace bitconv {

// The value of a header-comment entry: the text after the label and one
// more character, trimmed, cut at the first blank, tab or line end; empty
// when the label is missing.
std::string HeaderEntry(const std::string& comment, const char* label);

// The configuration model of the file, logging into the conversion log,
// which the call takes (the next conversion gets none unless one is set).
int BuildConfigModel(XFPBitstreamModel& model, DeviceInfo& device, const char* path);

// The extension of the path (the text after its last "."), as written.
std::string Extension(const char* path);

} // namespace bitconv
