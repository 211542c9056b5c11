#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include "programs/promwright/formats/CFGBase.h"

class CGenerateFile;
class CTextDoc;
class DeviceInfo;
class DeviceList;

// One item of the settings tree: a label, a value, the values it offers
// (plain choices or grouped under keys), a kind, and the handlers told of
// every value set. Deleting an item deletes the items under it.
class CSettings : public CFGBase {
public:
    CSettings(CSettings* parent, const char* label);
    // A plain item under parent with its choices and first value (set
    // before anyone is told).
    static CSettings* Make(CSettings* parent, const char* label, std::initializer_list<const char*> choices,
                           const char* value);
    CSettings(const CSettings&) = delete;
    CSettings& operator=(const CSettings&) = delete;
    ~CSettings() override;

    void SetLabel(const std::string& label) { m_label = label; }
    const std::string& GetLabel() const { return m_label; }
    const char* GetText() const { return m_value.c_str(); }
    const std::string& GetValue() const { return m_value; }
    const std::string& GetKind() const { return m_kind; }
    virtual std::string GetDisplayText() const { return m_label + ": " + m_value; }
    bool IsOn() const { return m_value == "ON"; }
    int GetIntValue() const;

    // Sets the value and tells the handlers.
    virtual void SetValue(const char* value);
    // Tells the handlers without changing anything.
    virtual void UpdateText();
    // Pops up the values offered (through the window's PromwrightUi) and,
    // when the item applies picks, takes a value that differs; the index
    // picked, negative for none.
    virtual int ShowChoices();
    bool IsChangedByUser() const { return m_changedByUser; }
    void SetAppliesChoice(bool applies) { m_appliesChoice = applies; }
    // Whether the item offers a choice (the tree marks it).
    bool OffersValues() const { return m_choices.size() > 1 || m_hash.size() > 1; }
    void AddHandler(CFGBase* handler);
    void NotifyHandlers();

    void AddChoice(const char* value, bool unique = true);
    void AddKeyValue(const char* key, const char* value, bool unique = true);
    void RemoveKeyValue(const char* key, const char* value);
    int GetKeyValueCount(const char* key) const;
    void ClearChoices();
    int GetChoiceCount() const;
    const char* GetChoice(int index) const;
    bool HasKey(const char* key) const;
    void ClearKey(const char* key);

    // A hidden item keeps its value and still counts in generation; it is
    // only not offered to the user. Showing and hiding tell no handler.
    void SetHidden(bool hidden) { m_hidden = hidden; }
    void Hide() { m_hidden = true; }
    void Show() { m_hidden = false; }
    bool IsHidden() const { return m_hidden; }

    CSettings* GetParent() const { return m_parent; }
    const std::vector<CSettings*>& GetChildren() const { return m_children; }
    static CSettings* FindChild(CSettings* parent, const char* kind);
    CSettings* FindChildByLabel(const char* label) const;

protected:
    void SetKind(const char* kind) { m_kind = kind; }
    // The popup and the pick's index alone, nothing applied.
    int PopupChoices();
    std::string m_value;
    bool m_changedByUser = false;
    bool m_appliesChoice = true;

private:
    CSettings* m_parent;
    std::vector<CSettings*> m_children;
    std::string m_label;
    std::string m_kind = "SettingDefault";
    std::vector<std::string> m_choices;
    std::vector<std::pair<std::string, std::vector<std::string>>> m_hash;
    std::vector<CFGBase*> m_handlers;
    bool m_hidden = false;
};

// The "Device" item of an input document: the device found for the file
// (named with -dev on the command line, else in the file), or "??????".
class CSettingDevice : public CSettings {
public:
    CSettingDevice(CTextDoc* document, const char* path, CSettings* parent, PromwrightMainWindow& window);
    DeviceInfo* GetDevice() const { return m_device; }
    bool HasDevice() const { return m_device != nullptr; }
    CTextDoc* GetDocument() const { return m_document; }
    void SetDevice(DeviceInfo* device, const char* name);
    // A family with clock-data-recovery parts takes the part the file names.
    void UpdateText() override;
    // A picked device is looked up; an input's generator must accept it,
    // else the item goes back to "??????".
    int ShowChoices() override;
    // The device the file at path names, as the database knows it; null
    // when it names none or one the database lacks.
    DeviceInfo* FromFile(const char* path);

private:
    DeviceInfo* FromCommandLine(PromwrightMainWindow& window);
    void ApplyFilesCdrPart();

    DeviceInfo* m_device = nullptr;
    const DeviceList* m_devices;
    CTextDoc* m_document;
    std::string m_path;
};

// One 64 KB sector of the PROM image: free, the start or a continuation of
// a bitstream, or a JUMP command.
class CSettingSector : public CSettings {
public:
    CSettingSector(CGenerateFile* generator, CSettings* parent, const char* label, int sectorCount);

    void SetNext(CSettingSector* next) { m_next = next; }
    void SetSizeOverride(int sectors) { m_sizeOverride = sectors; }
    CSettingSector* GetOccupant() const { return m_occupant; }

    void Reset();
    void FillBitstreamChoices();
    void ResetBitstreamChoices();
    // Places the bitstream named by the value here and in the next sectors.
    bool PlaceBitstream();
    void SetJump();
    void ClearSector();
    void Lock() { ClearChoices(); }
    // A pick places a bitstream, writes a JUMP or clears.
    int ShowChoices() override;
    static bool IsAddressText(const std::string& text) { return text.size() == 8 && text.rfind("0x", 0) == 0; }

    bool IsJump() const { return m_value.rfind("JUMP: ", 0) == 0; }
    // A start and its continuations shown under the user's file name while
    // their value names the copy the image is built from; until the next
    // placement or clearing.
    void ShowFileAs(const std::string& file);
    std::string GetDisplayText() const override;
    unsigned GetJumpAddress() const;
    unsigned GetAddress() const;
    bool IsStart() const { return m_occupant == this; }
    bool IsUsed() const { return IsStart() || IsJump() || m_occupant != nullptr; }

private:
    bool ContinueBitstream(const std::string& text, long long remaining, CSettingSector* start);
    void OnlyClear();

    CGenerateFile* m_generator;
    int m_sectorCount;
    CSettingSector* m_next = nullptr;
    CSettingSector* m_occupant = nullptr;
    CSettingSector* m_continuation = nullptr;
    int m_sizeOverride = 0;
    std::string m_shown; // empty: the value
};

// A part of a document shown in the tree (a field of a bitstream's header,
// say): its value is found in the document's text at line and column when
// the item is opened.
class CSettingLabel : public CSettings {
public:
    CSettingLabel(CSettings* parent, const char* label, const char* value, int line, int column, CTextDoc* document);
    // No popup: the document's window shows the value; 0, or -1 without a
    // document or position.
    int ShowChoices() override;
    int GetLine() const { return m_line; }
    int GetColumn() const { return m_column; }

private:
    int m_line;
    int m_column;
    CTextDoc* m_document;
};

// The "Package" item under a device item: the device's part numbers.
class CSettingPackage : public CSettings {
public:
    CSettingPackage(CSettingDevice* device, PromwrightMainWindow& window);
    void OnSettingChanged(CSettings* item) override;
    // The type of the chosen package, or null.
    const char* GetPackageType() const;

private:
    void Fill(DeviceInfo* device);
    CSettingDevice* m_deviceItem;
    const DeviceList* m_devices;
};

// The "Encryption Key" item: the key never shows ("****************"); it
// starts at the default key of the settings file read when it is made.
class CSettingEncryptionKey : public CSettings {
public:
    explicit CSettingEncryptionKey(CSettings* parent);
    void SetKeyText(const std::string& text, bool hexForm);
    const std::string& GetKeyText() const { return m_key; }
    bool GetKeyForm() const { return m_hex; }
    // The 16 key bytes: hex digits right-aligned, ASCII characters
    // right-aligned with "." as a zero byte.
    std::vector<unsigned char> GetKey() const;
    void SetPartName(const std::string& name) { m_partName = name; }
    // "Edit Encryption Key" opens the key dialog; the value stays masked.
    int ShowChoices() override;

private:
    std::string m_key;
    bool m_hex = false;
    std::string m_partName;
};

// The JEDEC generator's "Encryption" item: "ON" brings its key item.
class CSettingDunor2Encryption : public CSettings {
public:
    CSettingDunor2Encryption(CSettings* parent, const char* label);
    void SetValue(const char* value) override;
    void SetPartName(const std::string& name);
    std::vector<unsigned char> GetKey() const;
    void SetKey(const std::string& text, bool hexForm);
    CSettingEncryptionKey* GetKeyItem() const { return m_keyItem; }

private:
    std::string m_partName;
    CSettingEncryptionKey* m_keyItem = nullptr;
};

// The "Operation" item under an input's device item.
class CSettingOperation : public CSettings {
public:
    CSettingOperation(CSettings* parent, const std::vector<std::string>& operations);
};
