#pragma once

#include <memory>
#include <string>

#include "bitstream/XFPBitstreamModel.h"
#include "programs/promwright/formats/CFGBase.h"

class CGenerateFile;
class CSettings;
class CSettingDevice;
class DeviceInfo;
class DeviceList;

namespace promwright {

// What the generator and the settings tree need of a document's window;
// the windows implement it, command-line runs have none.
class DocumentView {
public:
    virtual ~DocumentView();
    // The window's close handling (a modified one asks); false refused.
    virtual bool CloseView() = 0;
    virtual bool IsShown() const = 0;
    // Hidden and shown maximised again, which reloads a changed file.
    virtual void Reshow() = 0;
    // Shown, and the text found at line and column selected.
    virtual void ShowAndSelect(const std::string& text, int line, int column) = 0;
    // The document has taken another path.
    virtual void PathChanged() = 0;
    // The document is going: the window goes with it.
    virtual void DocumentDeleted() = 0;
};

} // namespace promwright

// One input or output file of a generator. Its file-list entry is a
// settings item that carries the document's own items (its "Device").
// A document joins its generator's list when made and leaves it when
// deleted.
class CTextDoc : public CFGBase {
public:
    // A detached document (attach false) stays out of the generator's list.
    CTextDoc(CGenerateFile* generator, const char* path, bool input, bool attach = true);
    CTextDoc(const CTextDoc&) = delete;
    CTextDoc& operator=(const CTextDoc&) = delete;
    ~CTextDoc() override;

    virtual const std::string& GetDocumentType() const = 0;
    virtual bool CheckDevice(const char* deviceName);
    // A bitstream model of the file for "Program", "Read" or "Read_Mask".
    virtual bool BuildModel(XFPBitstreamModel& model, const char* operation);

    const std::string& GetName() const { return m_path; }
    // The document takes a new path: entry, window and model follow.
    void SetFileName(const std::string& path);

    promwright::DocumentView* GetView() const { return m_view; }
    void SetView(promwright::DocumentView* view) { m_view = view; }
    // The modification time seen when the file was last read ("" before).
    bool HasFileChanged() const;
    // What showing the window does with the file: read it (the first time,
    // or changed and the user wants it again) or leave the text as it is.
    // Refuse: the window is not shown (the document said why).
    enum class ShowAction { Read, Keep, Refuse };
    virtual ShowAction PrepareShow();
    // The text the window shows: the file's bytes, or what a kind makes of
    // them; false (warned) when the file cannot be read.
    virtual bool ContentText(std::string& text) { return ReadText(text); }
    // The file's bytes for the window, reported as the status window shows
    // reading; false (warned) when it cannot be read.
    bool ReadText(std::string& text);
    // The bytes to a new name through a private file renamed into place;
    // the document takes the path. False (warned) when it failed.
    bool SaveCopyAs(const std::string& path);
    virtual int LoadModel() { return 0; }
    virtual void ClearModel() {}
    bool IsInputFile() const { return m_input; }
    CSettingDevice* GetDeviceSetting() const { return m_deviceSetting; }
    CSettings* GetListItem() const { return m_entry.get(); }
    CGenerateFile* GetGenerator() const { return m_generator; }

protected:
    CGenerateFile* m_generator;
    bool m_attached;
    std::string m_path;
    bool m_input;
    std::unique_ptr<CSettings> m_entry;
    CSettingDevice* m_deviceSetting = nullptr; // under m_entry
    promwright::DocumentView* m_view = nullptr;
    std::string m_modified; // the file's time stamp when read
};

// A bitstream file (.bit, .rbt, .rbk, .rbka, .msk, .mska, .pcm): its device
// and package are matched against the database when the document is made;
// its window shows the model (the header comment, a line of hexadecimal
// per frame) and its entry the frames and their components.
class CBitstreamDoc : public CTextDoc {
public:
    CBitstreamDoc(CGenerateFile* generator, const char* path, bool input, const char* type, const char* operation,
                  bool attach = true);
    const std::string& GetDocumentType() const override { return m_type; }
    bool BuildModel(XFPBitstreamModel& model, const char* operation) override;
    // The file names its device: another named device is refused.
    bool CheckDevice(const char* deviceName) override;
    XFPBitstreamModel& GetModel() { return m_model; }
    // The model for the kind's own operation; 0 or -1.
    int BuildDefaultModel();
    // The model built; the generator's first input hands it to the
    // bitstream output's format.
    bool LoadBitstream();
    int LoadModel() override;
    // The model, the device and package items and the frame tree dropped.
    void ClearModel() override;
    // A device chosen, its family with a bitstream template and the model
    // built, or Refuse (warned).
    ShowAction PrepareShow() override;
    bool ContentText(std::string& text) override;
    // The model's text; its frames go under the entry.
    std::string ShowContent();
    CSettings* GetPackageSetting() const { return m_packageSetting; }

private:
    int MatchDevice();
    void DropFrameItems();

    std::string m_type;
    std::string m_operation;
    XFPBitstreamModel m_model;
    CSettings* m_packageSetting = nullptr; // under m_deviceSetting
};

// A JEDEC fuse file: its device found by fuse count and name.
class CJEDDoc : public CTextDoc {
public:
    CJEDDoc(CGenerateFile* generator, const char* path, bool input, bool attach = true);
    ~CJEDDoc() override;
    const std::string& GetDocumentType() const override;
    bool CheckDevice(const char* deviceName) override;
    bool BuildModel(XFPBitstreamModel& model, const char* operation) override;

private:
    int MatchDevice();

    std::string m_encryptedDevice; // the name an encrypted file's device was found by
};

// An IEEE 1532 ISC data file: its device found by entity names.
class CISCDoc : public CTextDoc {
public:
    CISCDoc(CGenerateFile* generator, const char* path, bool input, bool attach = true);
    const std::string& GetDocumentType() const override;
    bool CheckDevice(const char* deviceName) override;
    bool BuildModel(XFPBitstreamModel& model, const char* operation) override;

private:
    int MatchDevice();
};

// Every other file (hex images, texts): no device of its own.
class CGenericDoc : public CTextDoc {
public:
    CGenericDoc(CGenerateFile* generator, const char* path, bool input, bool attach = true)
        : CTextDoc(generator, path, input, attach)
    {
    }
    const std::string& GetDocumentType() const override;
};

namespace promwright {

// The text of a bitstream model as its document shows it: the comment and a
// line feed, then per frame its components' hexadecimal and a line feed.
// Each frame becomes a "Frame" label under entry (a named frame's value its
// name, an indexed frame's its index, grouped under "Fuse Data Frames"),
// each component a label under its frame that finds its text at its line
// and column. A named frame closes the group when namedEndsGroup is set.
std::string ShowModel(XFPBitstreamModel& model, CSettings& entry, CTextDoc* document, bool namedEndsGroup);

// The document kind for a path by its last extension; null without one.
std::unique_ptr<CTextDoc> MakeDocument(CGenerateFile* generator, const std::string& path, bool input,
                                       bool attach = true);

// The device an encrypted JEDEC or ISC file names: by code name, by part
// number, then by the code name before the last "-", to which name is then
// cut. Null when none is known.
DeviceInfo* EncryptedFileDevice(const DeviceList& db, std::string& name);

} // namespace promwright
