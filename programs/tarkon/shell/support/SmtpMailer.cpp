/*
 * Composes mails, plain or as MIME parts, and sends them to a server over SMTP. BuildMessage fills
 * a mail's header and body; CMimeMail adds its own header fields and turns its list of parts into
 * the body, using part writers looked up in one registry shared by the process. CSmtpMailer talks
 * through an SmtpTransport: opening a connection reads the greeting and sends HELO, Deliver builds
 * and transmits a mail, and closing sends QUIT. Deliver needs an open connection. The mailer's
 * failures return false and leave their reason in m_strError.
 */
#include "programs/tarkon/shell/support/SmtpMailer.h"

#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <fstream>

namespace {

constexpr const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
// A multiple of three, so full blocks encode without padding in the middle of a file: 54 / 3 * 4
// gives lines of 72 characters.
constexpr std::size_t kBase64Block = 54;
// Bounds the text held in m_pending while ReadReply still waits for a line feed, so a line that
// never ends cannot grow it forever.
constexpr std::size_t kMaxReply = 64 * 1024;
constexpr const char* kNotConnected = "Cannot connect to Mail Server.\nPlease check your Mail Server settings.";

struct ExpectedReply {
    int code;
    const char* error;
};
// ReadReply takes an index into this table, so the order matters: 0 after ordinary commands and
// the finished mail, 1 for the greeting, 2 after DATA, 3 after QUIT.
const ExpectedReply kReplies[] = {
    {250, "SMTP server error"},
    {220, "SMTP server not available"},
    {354, "SMTP server not ready for data"},
    {221, "SMTP server didn't terminate session"},
};

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

std::string Trim(const std::string& s)
{
    std::size_t a = 0, b = s.size();
    while (a < b && IsBlank(s[a]))
        ++a;
    while (b > a && IsBlank(s[b - 1]))
        --b;
    return s.substr(a, b - a);
}

// Header fields and SMTP commands end at a line break, so one inside a value would start a new
// field or command. Each CR and each LF becomes a space: "a\r\nb" turns into "a", two spaces, "b".
std::string OneLine(std::string s)
{
    for (char& c : s)
        if (c == '\r' || c == '\n')
            c = ' ';
    return s;
}

// Cuts at the last slash of either kind; a path without one is returned whole.
std::string BaseName(const std::string& path)
{
    const std::size_t slash = path.find_last_of("/\\");
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A file name as a quoted string of a header parameter.
std::string Quoted(const std::string& name)
{
    std::string q = "\"";
    for (const char c : OneLine(name)) {
        // A quote or backslash inside a quoted string needs a backslash before it, or the name
        // would end early: a"b is written as "a\"b".
        if (c == '"' || c == '\\')
            q += '\\';
        q += c;
    }
    return q + "\"";
}

// Adds CR-LF unless the text already ends with it, so calling it twice does no harm. An empty
// string becomes a lone CR-LF.
void EndLine(std::string& s)
{
    if (s.size() < 2 || s.compare(s.size() - 2, 2, "\r\n") != 0)
        s += "\r\n";
}

// Writes the text itself as a part, wrapped at the given length. The params follow "text/plain"
// directly, so they have to bring their own leading semicolon.
class TextPartWriter : public CMimePartWriter {
public:
    explicit TextPartWriter(int lineLength) : CMimePartWriter(kMimeTextPlain), m_nLineLength(lineLength) {}
    bool WritePart(const std::string& content, const std::string& params, int, int, std::string& out) override
    {
        out += "Content-Type: text/plain" + OneLine(params) + "\r\nContent-Transfer-Encoding: 7Bit\r\n\r\n";
        out += WrapLines(content, m_nLineLength);
        return true;
    }

private:
    int m_nLineLength;
};

// Writes a file as a base64 attachment. Here the content is a path, and the file is opened only
// when the mail is built, so it must still exist then. An empty path or a file that does not open
// returns false before anything is added to out.
class FilePartWriter : public CMimePartWriter {
public:
    FilePartWriter() : CMimePartWriter(kMimeOctetStream) {}
    bool WritePart(const std::string& path, const std::string&, int, int, std::string& out) override
    {
        if (path.empty())
            return false;
        std::ifstream in(path, std::ios::binary);
        if (!in)
            return false;
        const std::string name = Quoted(BaseName(path));
        out += "Content-Type: application/octet-stream; name=" + name + "\r\n";
        out += "Content-Transfer-Encoding: base64\r\n";
        out += "Content-Disposition: attachment; filename=" + name + "\r\n\r\n";
        unsigned char block[kBase64Block];
        for (;;) {
            in.read(reinterpret_cast<char*>(block), kBase64Block);
            // A short block marks the end of the file: 100 bytes are read as 54 and 46. A file of
            // exactly 54 bytes takes a second pass that reads nothing and adds just an empty line.
            const std::size_t got = static_cast<std::size_t>(in.gcount());
            out += Base64Encode(block, got) + "\r\n";
            if (got < kBase64Block)
                break;
        }
        out += "\r\n";
        return true;
    }
};

// The socket, every wait bounded by the time-out.
class SocketTransport : public SmtpTransport {
public:
    // Takes over the descriptor, which the destructor closes.
    SocketTransport(int fd, int timeoutSeconds) : m_fd(fd), m_timeoutMs(timeoutSeconds * 1000) {}
    ~SocketTransport() override { ::close(m_fd); }
    bool Send(const std::string& data) override
    {
        std::size_t done = 0;
        while (done < data.size()) {
            if (!Wait(POLLOUT))
                return false;
            // The socket does not block, so send may take just part of the data; done keeps the
            // position for the next round. MSG_NOSIGNAL turns a connection closed by the peer into
            // an error return instead of a SIGPIPE, which by default ends the process.
            const ssize_t n = ::send(m_fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            if (n <= 0)
                return false;
            done += static_cast<std::size_t>(n);
        }
        return true;
    }
    long Receive(char* into, std::size_t n) override
    {
        for (;;) {
            if (!Wait(POLLIN))
                return -1;
            const ssize_t got = ::recv(m_fd, into, n, 0);
            if (got < 0 && (errno == EINTR || errno == EAGAIN))
                continue;
            // Zero means that the peer has closed the connection; ReadReply treats it as a
            // failure, like -1.
            return static_cast<long>(got);
        }
    }

private:
    bool Wait(short events)
    {
        // The time-out covers one wait, not a whole transfer, and starts afresh after an
        // interrupting signal. POLLHUP is not counted as an error, so data that arrived before the
        // peer hung up can still be read.
        pollfd p{m_fd, events, 0};
        int rc;
        do
            rc = ::poll(&p, 1, m_timeoutMs);
        while (rc < 0 && errno == EINTR);
        return rc > 0 && !(p.revents & (POLLERR | POLLNVAL));
    }
    int m_fd;
    int m_timeoutMs;
};

// Distinct from -1, so that OpenConnection can report a missing socket and an unreachable server
// differently.
constexpr int kNoSocket = -2;

bool OutOfDescriptors(int error)
{
    return error == EMFILE || error == ENFILE;
}

// The connected descriptor, kNoSocket when no socket could be made, -1 when
// the server was not reached.
int ConnectWithTimeout(const std::string& host, int port, int timeoutSeconds)
{
    addrinfo hints{};
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int looked = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &found);
    // With EAI_SYSTEM the cause is in errno. The lookup may need descriptors too, so running out
    // of them here is reported as no socket.
    if (looked != 0)
        return looked == EAI_SYSTEM && OutOfDescriptors(errno) ? kNoSocket : -1;
    int fd = -1;
    bool created = false;
    for (addrinfo* a = found; a && fd < 0; a = a->ai_next) {
        // Each address found is tried in turn until one connects, and the time-out applies to each
        // of them separately.
        fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, a->ai_protocol);
        if (fd < 0)
            continue;
        created = true;
        if (::connect(fd, a->ai_addr, a->ai_addrlen) == 0)
            break;
        pollfd p{fd, POLLOUT, 0};
        int error = 0;
        socklen_t len = sizeof error;
        // Writable only means that the pending connect has finished, not that it succeeded;
        // SO_ERROR tells which.
        if (errno == EINPROGRESS && ::poll(&p, 1, timeoutSeconds * 1000) == 1 &&
            getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &len) == 0 && error == 0)
            break;
        ::close(fd);
        fd = -1;
    }
    freeaddrinfo(found);
    // If at least one socket was made, the failure lies in reaching the server, hence -1.
    return fd < 0 && !created ? kNoSocket : fd;
}

} // namespace

// Packs three bytes into 24 bits and writes them as four characters of six bits each. Missing
// bytes count as zero and show as "=": the single byte 77 gives the values 19 and 16, so "TQ==".
// No input gives an empty string.
std::string Base64Encode(const unsigned char* bytes, std::size_t n)
{
    std::string out;
    out.reserve((n + 2) / 3 * 4);
    for (std::size_t i = 0; i < n; i += 3) {
        const std::uint32_t v = (bytes[i] << 16) | (i + 1 < n ? bytes[i + 1] << 8 : 0) | (i + 2 < n ? bytes[i + 2] : 0);
        out += kAlphabet[(v >> 18) & 63];
        out += kAlphabet[(v >> 12) & 63];
        out += i + 1 < n ? kAlphabet[(v >> 6) & 63] : '=';
        out += i + 2 < n ? kAlphabet[v & 63] : '=';
    }
    return out;
}

// Every line end becomes CR-LF first: the edit box and the closing lines
// bring bare line feeds, which would neither reset the column nor be
// allowed in the mail's data.
std::string CrLfLineEnds(const std::string& text)
{
    std::string out;
    out.reserve(text.size() + text.size() / 32);
    for (std::size_t i = 0; i < text.size(); ++i) {
        // The CR of a pair is dropped because the LF after it writes both characters; a lone CR or
        // LF becomes a pair as well.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        if (text[i] == '\r' || text[i] == '\n')
            out += "\r\n";
        else
            out += text[i];
    }
    return out;
}

// Breaks at the last blank seen once the column passes lineLength. With a length of 5, "aaa bbb"
// reaches column 6 at its last letter and is cut at the blank, giving "aaa" and "bbb" on two
// lines.
std::string WrapLines(const std::string& text, int lineLength)
{
    constexpr std::size_t kNone = std::string::npos;
    std::string w = CrLfLineEnds(text);
    // A line breaks only at a blank of its own: a word too long for a line
    // after a line break stays whole rather than splitting an earlier line.
    std::size_t lastSpace = 0;
    int column = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        if (w[i] == ' ')
            lastSpace = i;
        // An existing line end restarts the count and forgets earlier blanks, so a later break
        // cannot fall in the line before it.
        if (w.compare(i, 2, "\r\n") == 0) {
            column = 0;
            lastSpace = kNone;
        }
        if (column > lineLength && lastSpace != kNone) {
            std::string left = w.substr(0, lastSpace);
            // Blanks on both sides of the break are dropped, so the break replaces them and the
            // new line does not begin with one.
            while (!left.empty() && IsBlank(left.back()))
                left.pop_back();
            std::size_t r = lastSpace;
            while (r < w.size() && IsBlank(w[r]))
                ++r;
            w = left + "\r\n" + w.substr(r);
            column = 0;
            lastSpace = kNone;
        } else {
            ++column;
        }
    }
    return w;
}

// In the data of a mail, a line holding a single dot ends the mail. Each dot at the start of a
// line is therefore doubled, and the receiver takes the extra one off again: ".a" is sent as
// "..a". The first character counts as a line start too, as the body follows the header.
std::string StuffDots(const std::string& body)
{
    std::string out;
    out.reserve(body.size() + 16);
    bool lineStart = true;
    for (const char c : body) {
        if (lineStart && c == '.')
            out += '.';
        out += c;
        lineStart = c == '\n';
    }
    return out;
}

CSmtpMail::CSmtpMail() : m_strMailer("RZ Mail") {}

void CSmtpMail::AppendRecipient(const std::string& address, const std::string& name)
{
    m_arrRecipients.push_back({address, name});
}

// An index out of range returns false and leaves both strings untouched.
bool CSmtpMail::GetRecipientAt(int index, std::string& address, std::string& name) const
{
    if (index < 0 || index >= GetRecipientCount())
        return false;
    address = m_arrRecipients[static_cast<std::size_t>(index)].strAddress;
    name = m_arrRecipients[static_cast<std::size_t>(index)].strName;
    return true;
}

// Entries are separated by semicolons, each either a bare address or a name with the address in
// angle brackets: "x <y>; z" appends y with the name x, then z without a name. Blank entries and
// empty brackets are skipped. When it returns false, entries ahead of the bad one have already
// been appended.
bool CSmtpMail::ParseRecipientList(const std::string& text)
{
    std::size_t start = 0;
    while (start <= text.size()) {
        std::size_t end = text.find(';', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        start = end + 1;
        // The address later goes into a RCPT command line, which a line break would cut in two.
        if (item.find_first_of("\r\n") != std::string::npos)
            return false;
        if (Trim(item).empty())
            continue;
        const std::size_t lt = item.find('<');
        if (lt == std::string::npos) {
            AppendRecipient(Trim(item), std::string());
            continue;
        }
        const std::size_t gt = item.find('>', lt);
        if (gt == std::string::npos)
            return false;
        const std::string address = Trim(item.substr(lt + 1, gt - lt - 1));
        if (address.empty())
            continue;
        AppendRecipient(address, Trim(item.substr(0, lt)));
    }
    return true;
}

// One call gives exactly one header line, whatever line breaks the value holds.
void CSmtpMail::AppendHeaderLine(const std::string& line) { m_strHeader += OneLine(line) + "\r\n"; }

void CSmtpMail::BuildMessage()
{
    // Fields are appended to m_strHeader, so they have to be written between the reset and the
    // close.
    ResetHeader();
    WriteHeaderFields();
    CloseHeader();
    FinishBody();
}

void CSmtpMail::WriteHeaderFields()
{
    AppendHeaderLine("From: " + m_strFrom);
    std::string to = "To: ";
    for (std::size_t i = 0; i < m_arrRecipients.size(); ++i) {
        if (i)
            to += ",";
        const MailRecipient& r = m_arrRecipients[i];
        // A recipient x with address y, followed by a nameless z, gives "x <y>,<z>".
        to += (r.strName.empty() ? std::string() : r.strName + " ") + "<" + r.strAddress + ">";
    }
    AppendHeaderLine(to);
    m_timeDate = std::time(nullptr);
    std::tm local{};
    localtime_r(&m_timeDate, &local);
    char date[64];
    std::strftime(date, sizeof date, "%a, %d %b %Y %H:%M:%S %z", &local);
    AppendHeaderLine(std::string("Date: ") + date);
    AppendHeaderLine("Subject: " + m_strSubject);
    AppendHeaderLine("X-Mailer: " + m_strMailer);
}

void CSmtpMail::FinishBody() { EndLine(m_strBody); }

void CPartWriterRegistry::Register(std::unique_ptr<CMimePartWriter> writer)
{
    // A null writer is ignored, so Find can call each stored entry without a test.
    if (!writer)
        return;
    const std::lock_guard<std::mutex> guard(m_lock);
    m_writers.push_back(std::move(writer));
}

// Returns the first writer registered for the type, or null. The registry keeps ownership; the
// pointer outlasts the lock because a growing vector moves the unique_ptrs, not the writers they
// hold.
CMimePartWriter* CPartWriterRegistry::Find(int contentType)
{
    const std::lock_guard<std::mutex> guard(m_lock);
    for (const auto& w : m_writers)
        if (w->IsType(contentType))
            return w.get();
    return nullptr;
}

// Made with its two writers once, however many mails are built.
CPartWriterRegistry& PartWriterRegistry()
{
    // Initialising a local static runs once even when several threads arrive together. The object
    // is never deleted, so it can still be used while the program shuts down.
    static CPartWriterRegistry* registry = [] {
        auto* r = new CPartWriterRegistry;
        r->Register(std::make_unique<TextPartWriter>(76));
        r->Register(std::make_unique<FilePartWriter>());
        return r;
    }();
    return *registry;
}

CMimeMail::CMimeMail() { PartWriterRegistry(); }

// What content means depends on the type: the text itself for plain text, a path for a file. Text
// goes to the front of the list, so it comes before the attachments however late it is added.
bool CMimeMail::AddPart(const std::string& content, int contentType, const std::string& params, int encoding,
                        int flags)
{
    MimePartEntry entry{encoding, contentType, params, flags, Trim(content)};
    if (contentType == kMimeTextPlain)
        m_listParts.push_front(std::move(entry));
    else
        m_listParts.push_back(std::move(entry));
    return true;
}

void CMimeMail::WriteHeaderFields()
{
    CSmtpMail::WriteHeaderFields();
    AppendHeaderLine("MIME-Version: 1.0");
    AppendHeaderLine("Content-Type: " + m_strContentType + "; boundary=\"" + m_strBoundary + "\"");
}

void CMimeMail::FinishBody()
{
    // The text has to move into the parts before m_strBody is overwritten below, or it would be
    // lost. An empty body adds no text part.
    if (!m_strBody.empty())
        AddPart(m_strBody, kMimeTextPlain, std::string(), 0, 0);
    m_strBody = m_strPreamble + "\r\n\r\n";
    WriteParts();
    EndLine(m_strBody);
    // The two dashes after the boundary mark the end of the last part.
    m_strBody += "--" + m_strBoundary + "--\r\n";
    CSmtpMail::FinishBody();
}

// Appends every part that has a writer and can be written, each behind its boundary; the others
// are left out of the mail without an error.
void CMimeMail::WriteParts()
{
    for (const MimePartEntry& part : m_listParts) {
        CMimePartWriter* writer = PartWriterRegistry().Find(part.nContentType);
        if (!writer)
            continue;
        // A part that cannot be written leaves nothing, not even its boundary.
        std::string text;
        if (!writer->WritePart(part.strContent, part.strParams, part.nEncoding, part.nFlags, text))
            continue;
        // A boundary counts only at the start of a line.
        EndLine(m_strBody);
        m_strBody += "--" + m_strBoundary + "\r\n" + text;
    }
}

CSmtpMailer::CSmtpMailer(const std::string& server, int port) : m_nPort(port), m_strServer(server) {}

// Closing a connection that is still open sends QUIT and waits for the answer, so destruction can
// take as long as the time-out.
CSmtpMailer::~CSmtpMailer() { CloseConnection(); }

void CSmtpMailer::SetServer(const std::string& server, int port)
{
    // An empty name changes nothing, not even the port. New values take effect at the next
    // connect; an open connection stays with its server.
    if (server.empty())
        return;
    m_strServer = server;
    m_nPort = port;
}

void CSmtpMailer::Drop()
{
    m_transport.reset();
    // Leftover text of the old connection would otherwise be read as the greeting of the next one.
    m_pending.clear();
    m_bConnected = false;
}

bool CSmtpMailer::OpenConnection()
{
    if (m_bConnected)
        return true;
    const int fd = ConnectWithTimeout(m_strServer, m_nPort, m_timeoutSeconds);
    if (fd < 0) {
        m_strError = fd == kNoSocket ? "Unable to create the socket." : "Unable to connect to server";
        return false;
    }
    return OpenConnection(std::make_unique<SocketTransport>(fd, m_timeoutSeconds));
}

// Runs the same greeting over a transport supplied by the caller, and owns it from here on. If a
// connection is already open, that one is kept and the transport passed in is discarded.
bool CSmtpMailer::OpenConnection(std::unique_ptr<SmtpTransport> transport)
{
    if (m_bConnected)
        return true;
    m_transport = std::move(transport);
    m_pending.clear();
    return Greet();
}

// The server speaks first in SMTP, so its greeting is read before HELO is sent. m_bConnected is
// set only after both replies were good; on failure the transport is dropped.
bool CSmtpMailer::Greet()
{
    if (!ReadReply(1)) {
        m_strError = "Server didn't respond.";
        Drop();
        return false;
    }
    char host[256] = "localhost";
    // The length passed leaves the last byte zero, so a name that is cut off still ends. If the
    // call fails, "localhost" is normally what remains.
    gethostname(host, sizeof host - 1);
    if (!m_transport->Send(std::string("HELO ") + OneLine(host) + "\r\n") || !ReadReply(0)) {
        Drop();
        return false;
    }
    m_bConnected = true;
    return true;
}

// A reply is one or more lines "ddd-text" ending with a line "ddd text"; it
// is read whole, so its continuation lines never pass for the next reply.
bool CSmtpMailer::ReadReply(int index)
{
    char buffer[1024];
    int code = -1;
    for (;;) {
        // Received data need not match lines: one read may bring half a line or several, and
        // whatever follows the line taken stays in m_pending for the next round or call.
        const std::size_t eol = m_pending.find('\n');
        if (eol == std::string::npos) {
            if (m_pending.size() > kMaxReply) {
                m_strError = "Socket Error";
                return false;
            }
            const long got = m_transport ? m_transport->Receive(buffer, sizeof buffer) : -1;
            if (got <= 0) {
                m_strError = "Socket Error";
                return false;
            }
            m_pending.append(buffer, static_cast<std::size_t>(got));
            continue;
        }
        const std::string line = m_pending.substr(0, eol + 1);
        m_pending.erase(0, eol + 1);
        const bool digits = line.size() >= 3 && std::isdigit(static_cast<unsigned char>(line[0])) &&
                            std::isdigit(static_cast<unsigned char>(line[1])) &&
                            std::isdigit(static_cast<unsigned char>(line[2]));
        // A line that does not start with three digits counts as code 0, which matches no expected
        // reply.
        code = digits ? std::atoi(line.substr(0, 3).c_str()) : 0;
        // For "250-a" followed by "250 b", the dash keeps the loop going and the second line ends
        // it. The code of the last line is the one compared.
        if (!(line.size() > 3 && line[3] == '-'))
            break;
    }
    if (code == kReplies[index].code)
        return true;
    m_strError = std::to_string(code) + ":" + kReplies[index].error;
    return false;
}

bool CSmtpMailer::Deliver(CSmtpMail& mail)
{
    if (!m_bConnected) {
        m_strError = kNotConnected;
        return false;
    }
    return PrepareMail(mail) && TransmitMail(mail);
}

bool CSmtpMailer::PrepareMail(CSmtpMail& mail)
{
    // Tested before building, so a mail without recipients is left unchanged.
    if (mail.GetRecipientCount() == 0) {
        m_strError = "No Recipients";
        return false;
    }
    mail.BuildMessage();
    return true;
}

// Runs the SMTP dialogue for one mail already built: sender, recipients, DATA, then header and
// body. Each command waits for its reply before the next is sent.
bool CSmtpMailer::TransmitMail(CSmtpMail& mail)
{
    if (!m_bConnected) {
        m_strError = kNotConnected;
        return false;
    }
    const auto send = [this](const std::string& s) {
        if (m_transport->Send(s))
            return true;
        m_strError = "Socket Error";
        return false;
    };
    if (!send("MAIL From: <" + OneLine(mail.m_strFrom) + ">\r\n") || !ReadReply(0))
        return false;
    bool anyAccepted = false;
    for (int i = 0; i < mail.GetRecipientCount(); ++i) {
        std::string address, name;
        mail.GetRecipientAt(i, address, name);
        if (!send("RCPT TO: <" + address + ">\r\n"))
            return false;
        // ReadReply stands first so that it runs for every recipient. The other way round, it
        // would be skipped after the first success, and the unread reply would be taken for the
        // answer to a later command. One accepted recipient is enough to go on.
        anyAccepted = ReadReply(0) || anyAccepted;
    }
    if (!anyAccepted)
        return false;
    if (!send("DATA\r\n") || !ReadReply(2))
        return false;
    // Dots are doubled in the body alone, so the closing line with its single dot keeps its
    // meaning as the end of the data.
    if (!send(mail.m_strHeader) || !send(StuffDots(mail.m_strBody)) || !send("\r\n.\r\n"))
        return false;
    // The mail counts as delivered only with this reply, which the server sends after taking all
    // the data.
    return ReadReply(0);
}

bool CSmtpMailer::CloseConnection()
{
    if (!m_bConnected)
        return true;
    // The connection is dropped whatever the server answers; the result tells only whether QUIT
    // was sent and confirmed.
    const bool ok = m_transport->Send("QUIT\r\n") && ReadReply(3);
    Drop();
    return ok;
}
