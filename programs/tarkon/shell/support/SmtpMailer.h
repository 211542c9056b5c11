#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

// An Internet mail with MIME parts and its SMTP client, for the support
// request: the user's text as a plain-text part and a file as a base64
// attachment, sent over plain SMTP (no authentication, no encryption).

struct MailRecipient {
    std::string strAddress;
    std::string strName;
};

// A mail's header fields, recipients, header and body.
class CSmtpMail {
public:
    CSmtpMail();
    virtual ~CSmtpMail() = default;

    void AppendRecipient(const std::string& address, const std::string& name);
    bool GetRecipientAt(int index, std::string& address, std::string& name) const;
    int GetRecipientCount() const { return static_cast<int>(m_arrRecipients.size()); }
    // "name <address>" or "address" items separated by ';'; empty items are
    // skipped. False (items so far kept) at an item with '<' but no '>' after
    // it, or with a line break.
    bool ParseRecipientList(const std::string& text);
    void BuildMessage();
    void SetLineLength(int length) { m_nLineLength = length; }
    int GetLineLength() const { return m_nLineLength; }

    std::string m_strFrom;
    std::string m_strSubject;
    std::string m_strMailer;
    std::string m_strHeader;
    std::time_t m_timeDate = 0;
    std::string m_strBody;

protected:
    virtual void WriteHeaderFields();
    virtual void FinishBody();
    virtual void CloseHeader() { m_strHeader += "\r\n"; }
    virtual void ResetHeader() { m_strHeader.clear(); }
    // Adds a header line; a line break inside a field becomes a blank, so no
    // field can start another.
    virtual void AppendHeaderLine(const std::string& line);

    int m_nLineLength = 76;
    std::vector<MailRecipient> m_arrRecipients;
};

// A part writer: one content type, its part header and its encoded body.
class CMimePartWriter {
public:
    explicit CMimePartWriter(int contentType) : m_nContentType(contentType) {}
    virtual ~CMimePartWriter() = default;
    bool IsType(int contentType) const { return contentType == m_nContentType; }
    virtual bool WritePart(const std::string& content, const std::string& params, int encoding, int flags,
                           std::string& out) = 0;

protected:
    int m_nContentType;
};

// The process's part writers, registered once and shared by every mail.
class CPartWriterRegistry {
public:
    void Register(std::unique_ptr<CMimePartWriter> writer);
    CMimePartWriter* Find(int contentType);

private:
    std::mutex m_lock;
    std::vector<std::unique_ptr<CMimePartWriter>> m_writers;
};
CPartWriterRegistry& PartWriterRegistry();

// Content type codes of the parts.
inline constexpr int kMimeTextPlain = 0, kMimeOctetStream = 1;

// A multipart/mixed mail: the body becomes the first text part.
class CMimeMail : public CSmtpMail {
public:
    CMimeMail();
    bool AddPart(const std::string& content, int contentType, const std::string& params, int encoding, int flags);

protected:
    void WriteHeaderFields() override;
    void FinishBody() override;
    virtual void WriteParts();

private:
    struct MimePartEntry {
        int nEncoding;
        int nContentType;
        std::string strParams;
        int nFlags;
        std::string strContent;
    };
    std::string m_strPreamble = "This is a multi-part message in MIME format.";
    std::string m_strBoundary = "RZ_MAIL_PaRt_BoUnDaRy_05151998";
    std::string m_strContentType = "multipart/mixed";
    std::list<MimePartEntry> m_listParts;
};

// Standard base64 of bytes, without line breaks.
std::string Base64Encode(const unsigned char* bytes, std::size_t n);
// Text wrapped at the line length: at the last blank before the column.
std::string WrapLines(const std::string& text, int lineLength);
// The body as SMTP data: every line that starts with '.' gets one more.
std::string StuffDots(const std::string& body);

// Where the SMTP client reads its replies and writes its commands; the
// socket by default, a script in the tests of the dialogue.
class SmtpTransport {
public:
    virtual ~SmtpTransport() = default;
    virtual bool Send(const std::string& data) = 0;
    // Up to n bytes; 0 for the end, below 0 for an error or a time-out.
    virtual long Receive(char* into, std::size_t n) = 0;
};

// The SMTP client over one TCP connection with time-outs.
class CSmtpMailer {
public:
    CSmtpMailer(const std::string& server = std::string(), int port = 25);
    virtual ~CSmtpMailer();

    void SetServer(const std::string& server, int port);
    const std::string& GetServerName() const { return m_strServer; }
    int GetPort() const { return m_nPort; }
    const std::string& GetErrorText() const { return m_strError; }
    // Seconds a connect, a send or a reply may take.
    void SetTimeout(int seconds) { m_timeoutSeconds = seconds; }

    bool OpenConnection();
    // The dialogue over a transport of the caller's (tests, fuzzing).
    bool OpenConnection(std::unique_ptr<SmtpTransport> transport);
    bool CloseConnection();
    bool Deliver(CSmtpMail& mail);

protected:
    virtual bool PrepareMail(CSmtpMail& mail);
    virtual bool TransmitMail(CSmtpMail& mail);

private:
    bool Greet();
    // Reads one reply to its last line; true when its code is the expected one.
    bool ReadReply(int index);
    void Drop();

    std::string m_strError = "OK";
    bool m_bConnected = false;
    int m_nPort;
    std::string m_strServer;
    int m_timeoutSeconds = 60;
    std::unique_ptr<SmtpTransport> m_transport;
    std::string m_pending; // bytes received past the last reply
};
