#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "programs/tarkon/chainview/DeviceEditors.h"
#include "programs/tarkon/dialogs/deviceinfo/DeviceInfoModel.h"

class IscUserInterface;

namespace tarkon {
struct ShellContext;
}

namespace dialogs {

// The controls of "JTAG-ISC Device Information" by their template ids.
enum JtagIscControl : int {
    kJiOk = 1,
    kJiCancel = 2,
    kJiBrowseBsdl = 45,
    kJiBsdlFile = 47,
    kJiOutputIsc = 59,
    kJiBrowseOutputIsc = 61,
    kJiBrowseInputIsc = 119,
    kJiBypassValue = 311,
    kJiBypassLength = 313,
    kJiIscCrc = 328,
    kJiIdLength = 295,
    kJiIdCode = 298,
    kJiIdMask = 300,
    kJiIdInstruction = 302,
    kJiUsercodeInstruction = 304,
    kJiUsercodeMask = 306,
    kJiInputIsc = 481,
    kJiPartDescription = 592,
    kJiDeviceName = 593,
    kJiActions = 594,
    kJiIRLength = 595,
    kJiIRSpin = 596,
    kJiBypassInstruction = 597,
    kJiPackage = 598,
    kJiUsercode = 599,
    kJiExpand = 600,
    kJiIOState = 601,
    kJiIOVectorFile = 602,
    kJiBrowseIOVector = 603,
    kJiEditIOVector = 604,
    kJiFrame = 605,
    kJiSelect = 606,
    kJiViewLog = 630,
};

// An item of the action tree: an action's name, or the action's name, a
// slash and a procedure's; its state picture (0 none, 1 executes, 2 does
// not, 3 required).
struct ActionTreeItem {
    std::string path;
    int state = 0;
};

// "JTAG-ISC Device Information": an IEEE 1532 or generic JTAG device of the
// chain described by its BSDL file with the IEEE 1532 extensions, its
// input and output ISC data files, its instructions, bypass, actions and
// I/O vector. The chain view fills the fields from the device and stores
// them after OK.
class JtagIscModel {
public:
    JtagIscModel(tarkon::ShellContext& context, DeviceInfoRequests& requests, chainview::JtagIscFields& fields);
    ~JtagIscModel();
    JtagIscModel(const JtagIscModel&) = delete;
    JtagIscModel& operator=(const JtagIscModel&) = delete;

    DialogControl& operator[](int id) { return m_controls[id]; }
    const std::map<int, DialogControl>& Controls() const { return m_controls; }
    static bool IsList(int id) { return id == kJiIOState; }
    // The action tree and the path shown as the chosen one.
    const std::vector<ActionTreeItem>& Tree() const { return m_tree; }
    const std::string& TreeSelection() const { return m_treeSelection; }
    bool m_bCollapsed = false;
    // 0 while open, 1 OK, 2 Cancel.
    int endResult = 0;

    void OnInitDialog();
    void OnEditText(int id, const std::string& text);
    void OnClicked(int id);
    // The user chose an item of the tree, or changed a procedure's state.
    void OnSelectAction(const std::string& path);
    void OnSetProcedureState(const std::string& path, int state);
    void OnOK();

    void OnBsdlFileChanged();
    void OnInputIscChanged();
    void OnIRLengthChanged();
    void OnActionChanged();
    void OnIOStateTyped();
    void OnBrowseBsdl();
    void OnBrowseInputIsc();
    void OnBrowseOutputIsc();
    void OnBrowseIOVector();
    void EditCustomIOVector();
    void OnSelectDevice();
    void OnViewLogFile();
    // -1 and the model's state left at the defaults for a failed parse.
    int ParseBsdlFile(const std::string& path);
    void ResetDefaults();

private:
    void FillTree();
    void SelectTree(const std::string& path);
    void PutText(int id, const std::string& text);
    void Enable(std::initializer_list<int> ids, bool on);
    void Report(const std::string& text);
    void ShowInstructions(const IscUserInterface& model, bool disable);
    void ShowBypassInstruction();
    void ShowBypassValue();
    bool Refuse(const std::string& text);

    tarkon::ShellContext& m_context;
    DeviceInfoRequests& m_requests;
    chainview::JtagIscFields& m_fields;
    std::map<int, DialogControl> m_controls;
    std::vector<ActionTreeItem> m_tree;
    std::string m_treeSelection;
    std::unique_ptr<IscUserInterface> m_model;
    bool m_customBuilt = false;
    bool m_fromOk = false;
    int m_idLength = 32;
};

} // namespace dialogs
