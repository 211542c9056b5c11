#pragma once

#include <functional>
#include <string>
#include <vector>

class DeviceList;

namespace promwright {

// One row of the "Device List" tree and the rows below it.
struct DeviceListNode {
    std::string text;
    std::vector<DeviceListNode> children;
};

// The tree's column title: "Database v" and the database's version.
std::string DeviceListTitle(const DeviceList& db);
// The database in its own order: each family that is not hidden, its
// devices by code name, each device's packages as "<type>---<part number>".
std::vector<DeviceListNode> DeviceListTree(const DeviceList& db);

// The splash screen's text while the database loads: the status grows by
// ".." with each message; below it the message, cut where its width first
// reaches the label's width less 20 and ended by "....." when wider.
// width measures a text in the label's font.
std::string SplashText(std::string& status, const std::string& message, int labelWidth,
                       const std::function<int(const std::string&)>& width);

} // namespace promwright
