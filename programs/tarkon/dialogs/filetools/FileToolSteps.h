#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

class DeviceInfo;

namespace tarkon {
struct ShellContext;
}

// The engine half of the file-tool dialogs: the ISC data file converter's
// data-file check and the "View" buttons of the converter and the JEDEC
// comparison.
namespace dialogs {

// A target another window or the program has in use: true after the box
// in the door's words ("Error:  output file X is the <role> file Y"),
// shown before any question about the file.
bool RefusedInUse(tarkon::ShellContext& context, const std::string& target);

// Starts a viewer without waiting: its process id, or 0 when it could not
// be started. The default starts xdg-open.
using ViewerStart = std::function<int(const std::string& program, const std::vector<std::string>& args)>;
ViewerStart DefaultViewerStart();

// What a program says where the file tools' texts differ.
struct FileToolTexts {
    // The comparison report that cannot be opened.
    const char* reportNotOpened = "Open not done.";
    // The converter's ISC data file label and its usercode box.
    const char* iscFileLabel = "&ISC Data File (*.isc):";
    const char* overwriteUsercode = "Over&write Usercode in ISC Data File with CRC";
};

// Whether the converter may convert the data file for the device: 0, or -1
// after the message box. A bitstream or ASCII bitstream of another size
// than the device's fuse count gives the dialog's own copy of the device
// (made from the database's when it has none) that size.
int CheckConverterDataFile(tarkon::ShellContext& context, const std::string& device, const std::string& dataFile,
                           std::unique_ptr<DeviceInfo>& ownDevice);

// The converter's "View...": the ISC data file in the viewer; an empty name
// does nothing. 0, or -1 after the message.
int ViewIscDataFile(tarkon::ShellContext& context, const std::string& file, const ViewerStart& start);

// The comparison's "View": its report in the viewer. 0, or -1 after the
// message.
int ViewCompareReport(tarkon::ShellContext& context, const std::string& report, const ViewerStart& start,
                      const FileToolTexts& texts = {});

// The small Select Device dialog of the converter: the families with an
// ISC release, the chosen family's devices, the chosen device's packages,
// and the package's description. Empty texts choose the first entry.
struct CompactSelection {
    std::string family, device, package;
    std::vector<std::string> families, devices, packages;
    std::string description;
};
// 1 when the lists and choices are filled; 0 after the message (box and
// log) naming what is not valid.
int InitCompactSelection(tarkon::ShellContext& context, CompactSelection& selection);

} // namespace dialogs
