#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "base/BObject.h"
#include "base/FileStamp.h"

// One error definition of the message catalogue, or one recorded error.
// code: error number in the low 16 bits, group in the high 16 bits.
// flag: 1 processing may continue, 0 it stops ("STOP" in the catalogue).
class ErrorElement : public BObject {
public:
    ErrorElement() = default;
    ErrorElement(const ErrorElement&) = delete;
    ErrorElement& operator=(const ErrorElement&) = delete;
    ~ErrorElement() override;

    // Replaces the message by a copy; null changes nothing.
    void SetErrorMessage(const char* text);
    // The message (borrowed); null when none was set.
    char* GetErrorMessage() const;

    uint32_t code = 0;
    uint16_t flag = 1;

private:
    mutable std::string m_message;
    bool m_hasMessage = false;
};

class XmlWalker;

// The error definitions of one or more components, loaded from the message
// catalogue "ErrorList.txt", and the errors that occurred during a run.
//
// The catalogue file is read once per path and kept in memory: lookups never
// touch the file again, and the handlers of one process share what was read
// while the file stays as it was, so that a program whose every file read
// makes a handler parses its catalogue once. Recording works whether or not a catalogue was found,
// so no error is lost.
//
// Results of Initialize and GetErrorList: 0 success; -1 no file name
// (Initialize) or no definition block / file ends inside a comment
// (GetErrorList); -2 the catalogue cannot be opened; -3 the default directory
// is not an enterable directory; -4 (GetErrorList) a statement of the
// selected part does not follow its form (an entry without two <S/>, a number
// or group that is not decimal, a last statement without <E/>); the sound
// entries are loaded and GetCatalogueProblem says where.
//
// The XML walker binds its codec's catalogue with SetDefaultDir and
// SetErrorFilename (it is a friend); other code can use Initialize(name, -2).
class ErrorHandler : public BObject {
public:
    ErrorHandler();
    ErrorHandler(const ErrorHandler&) = delete;
    ErrorHandler& operator=(const ErrorHandler&) = delete;
    ~ErrorHandler() override;

    // The directory of the catalogue (the program directory); null or empty
    // sets an empty directory text, which is not an enterable directory.
    void SetDefaultDir(const char* dir);
    // Discards all definitions and records, then loads group g (-1: all
    // groups; below -1: none, which binds the catalogue path only).
    int Initialize(const char* fileName, int group);
    // Appends the definitions of one group (-1: all) from the catalogue path.
    int GetErrorList(int group);
    // The first definition whose code is number + group * 65536; null if none.
    ErrorElement* GetErrorElement(unsigned short number, unsigned short group);

    // Append a record holding a copy of the text (null records an empty text).
    void SetErrorOccured(const char* text);
    // Replace the most recent record (append the first when there is none).
    void SetLastErrorOccured(const char* text);
    // The same, keeping the error's number and group in the record's code.
    void SetErrorOccured(const char* text, unsigned short number, unsigned short group);
    void SetLastErrorOccured(const char* text, unsigned short number, unsigned short group);
    // The text of record index (borrowed); null when out of range.
    char* GetErrorOccured(int index);
    // The code of record index (0 when none was given or out of range).
    uint32_t GetErrorOccuredCode(int index) const;
    int GetNumberOfErrorOccured() const;
    // Records every record of other whose index is at or beyond this
    // handler's count at the start of the call; null changes nothing.
    void AppendErrorOccured(ErrorHandler* other);

    // The default directory and the catalogue path; null when unset.
    const char* GetDefaultDir() const;
    const char* GetErrorFilename() const;
    // Why the last load returned a negative code, with the line number; empty
    // after a clean load.
    const char* GetCatalogueProblem() const;

    // How many times this process has read and parsed a catalogue file.
    static unsigned long CatalogueFileReads();

protected:
    // The catalogue path: default directory, "/" and the name when a
    // directory text is set (also an empty one), else the name alone. Null or
    // empty changes nothing.
    void SetErrorFilename(const char* fileName);

private:
    friend class XmlWalker; // binds the catalogue of the file codecs

    struct Catalogue;
    void Record(const char* text, uint32_t code, bool replaceLast);
    // The parsed catalogue of the current path, read from the file when it
    // is not held yet (or when reload is set); its result code.
    int LoadCatalogue(bool reload);
    // The same with the stamp of the path taken by the caller: a kept
    // catalogue of that file state was readable when it was read.
    int LoadCatalogue(bool reload, const bkit::FileStamp& stamp);
    // GetErrorList once the default directory is known to be enterable.
    int ListGroup(int group);

    std::vector<std::unique_ptr<ErrorElement>> m_definitions;
    std::vector<std::unique_ptr<ErrorElement>> m_occurred;
    std::string m_defaultDir;
    bool m_hasDefaultDir = false;
    std::string m_path;
    bool m_hasPath = false;
    std::shared_ptr<const Catalogue> m_catalogue;
    std::string m_problem;
};
