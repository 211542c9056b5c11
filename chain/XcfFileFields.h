#pragma once

#include <functional>
#include <string>
#include <vector>

class XcfProject;

namespace chain {

// Called for every file field of a project's devices: its place (chain,
// device, loader part and field), its text and how to set it.
using FileFieldVisit =
    std::function<void(const std::string& place, const char* text, const std::function<void(const char*)>& set)>;

// Every file a project's devices name (data, ISC, mask, BSDL, I/O vector,
// USF and key files, a loader's devices included), in the order of the
// chains and devices, empty ones too.
void VisitFileFields(XcfProject& project, const FileFieldVisit& visit);

// The texts of those fields that name a file, as they stand.
std::vector<std::string> FileFieldTexts(XcfProject& project);

} // namespace chain
