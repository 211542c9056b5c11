#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "base/BObject.h"

class BObjList;
class SvpDataCodec;
namespace platform {
class AtomicFile;
}

// A file that an algorithm declares ("file Name = \"path\";") and then
// opens, writes and closes by its token name: a text file, or a fuse-data
// (DIV_Avid_Iviz) file written through a codec. The token owns its file and
// codec; destroying it closes both.
class FileToken : public BObject {
public:
    // format
    enum : unsigned short { kNotOpened = 0, kText = 1, kFuseData = 2 };
    // access bits
    enum : unsigned short { kAccessWrite = 1, kAccessNew = 2 };

    FileToken();
    FileToken(const FileToken&) = delete;
    FileToken& operator=(const FileToken&) = delete;
    ~FileToken() override;

    // A null or empty text leaves the previous name.
    void SetTokenName(const char* name);
    void SetFileName(const char* name);
    // Null when none.
    const char* GetTokenName() const { return m_hasTokenName ? m_tokenName.c_str() : nullptr; }
    const char* GetFileName() const { return m_hasFileName ? m_fileName.c_str() : nullptr; }

    // Parses "file Name = \"path\";": 0, or -504 for a text without a
    // name, without "=" or without the path in double quotes. The list is
    // not consulted; the caller finds duplicates.
    int SetFileTokenDeclaration(BObjList* list, const char* text);

    // The fuse-data codec, created on first use.
    SvpDataCodec* CreateDataFileHandler();
    SvpDataCodec* GetDataFileHandler() const { return m_codec.get(); }

    // The text file: opened by the access bits (write new, append, read);
    // false when it cannot be opened.
    bool OpenTextFile();
    std::FILE* GetTextFile() const { return m_file; }
    // False when the file could not be written completely.
    bool CloseTextFile();

    unsigned short format = kNotOpened;
    unsigned short access = 0;

private:
    std::FILE* m_file = nullptr;
    // A file written new replaces its old one only when closed whole.
    std::unique_ptr<platform::AtomicFile> m_atomic;
    std::unique_ptr<SvpDataCodec> m_codec;
    std::string m_tokenName;
    std::string m_fileName;
    bool m_hasTokenName = false;
    bool m_hasFileName = false;
};
