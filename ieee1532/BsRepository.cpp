#include "ieee1532/BsRepository.h"

#include <sys/stat.h>

#include "ieee1532/BsDevice.h"
#include "ieee1532/BsErrors.h"
#include "ieee1532/BsIscData.h"
#include "ieee1532/BsMessageLog.h"
#include "ieee1532/BsScheduler.h"
#include "ieee1532/BsUnit.h"
#include "ieee1532/BsdlCompile.h"

BsHandleTable& BsHandleTable::Instance()
{
    return BsUnit::Get().Handles();
}

BsHandleTable::~BsHandleTable() = default;

int BsHandleTable::Register(int handle, std::unique_ptr<BsScheduler> scheduler)
{
    if (handle == 0) {
        handle = NextHandle();
        m_entries[handle] = std::move(scheduler);
        return handle;
    }
    const auto it = m_entries.find(handle);
    if (it == m_entries.end())
        throw BsErrorNotFound();
    it->second = std::move(scheduler); // the old context goes
    return handle;
}

BsScheduler& BsHandleTable::Lookup(int handle) const
{
    const auto it = m_entries.find(handle);
    if (it == m_entries.end() || !it->second)
        throw BsErrorNotFound();
    return *it->second;
}

void BsHandleTable::Release(int handle)
{
    const auto it = m_entries.find(handle);
    if (it == m_entries.end())
        return;
    // Out of the table first: the scheduler's teardown may purge the repository.
    std::unique_ptr<BsScheduler> gone = std::move(it->second);
    m_entries.erase(it);
}

BsRepository& BsRepository::Instance()
{
    return BsUnit::Get().Repository();
}

template <typename Model>
BsRepository::Cached<Model>& BsRepository::Entry(Cache<Model>& cache, const std::string& fileName)
{
    const auto it = cache.find(fileName);
    if (it == cache.end())
        throw BsErrorNotFound();
    return it->second;
}

template <typename Model>
void BsRepository::Release(Cache<Model>& cache, const std::string& fileName)
{
    if (fileName.empty())
        return;
    Cached<Model>& e = Entry(cache, fileName);
    if (e.uses > 0)
        --e.uses;
}

template <typename Model, typename Loader>
void BsRepository::Refresh(Cache<Model>& cache, const std::string& fileName, Loader load)
{
    Cached<Model>& e = cache[fileName];
    try {
        struct stat st {};
        if (::stat(fileName.c_str(), &st) != 0 || S_ISDIR(st.st_mode))
            throw BsErrorFileAccess();
        const int64_t mtime = static_cast<int64_t>(st.st_mtim.tv_sec) * 1000000000LL + st.st_mtim.tv_nsec;
        const int64_t size = static_cast<int64_t>(st.st_size);
        if (e.model && mtime == e.mtimeNs && size == e.size)
            return; // current
        std::shared_ptr<const Model> model = load(fileName);
        ++m_loads;
        e.model = std::move(model); // users of the old model keep theirs
        e.mtimeNs = mtime;
        e.size = size;
    } catch (const BsErrorFileAccess&) {
        BsMessageLog& log = BsMessageLog::Instance();
        log.Begin(fileName);
        log.Add(bscode::kFileAccess, "not accessible");
        log.End();
        log.Check();
        throw BsErrorInternal("not throwing error list exception");
    }
}

void BsRepository::AcquireBsdl(const std::string& fileName)
{
    Entry(m_bsdl, fileName).uses++;
}

void BsRepository::AcquireData(const std::string& fileName)
{
    Entry(m_data, fileName).uses++;
}

void BsRepository::ReleaseBsdl(const std::string& fileName)
{
    Release(m_bsdl, fileName);
}

void BsRepository::ReleaseData(const std::string& fileName)
{
    Release(m_data, fileName);
}

void BsRepository::RefreshBsdl(const std::string& fileName)
{
    Refresh(m_bsdl, fileName, [](const std::string& name) -> std::shared_ptr<const BsDevice> {
        std::unique_ptr<BsDevice> device = BsCompileBsdl(name);
        BsMessageLog::Instance().Check();
        if (!device)
            throw BsErrorInternal("wrong compiling error message");
        return std::shared_ptr<const BsDevice>(std::move(device));
    });
}

void BsRepository::RefreshData(const std::string& fileName)
{
    Refresh(m_data, fileName, [](const std::string& name) -> std::shared_ptr<const BsIscData> {
        std::unique_ptr<BsIscData> data = ParseIscDataFile(name, true);
        if (!data)
            throw BsErrorFileAccess();
        return std::shared_ptr<const BsIscData>(std::move(data));
    });
}

std::shared_ptr<const BsDevice> BsRepository::GetBsdl(const std::string& fileName) const
{
    const auto it = m_bsdl.find(fileName);
    if (it == m_bsdl.end() || !it->second.model)
        throw BsErrorNotFound();
    return it->second.model;
}

std::shared_ptr<const BsIscData> BsRepository::GetData(const std::string& fileName) const
{
    const auto it = m_data.find(fileName);
    if (it == m_data.end() || !it->second.model)
        throw BsErrorNotFound();
    return it->second.model;
}

void BsRepository::Purge()
{
    for (auto it = m_bsdl.begin(); it != m_bsdl.end();)
        it = it->second.uses == 0 ? m_bsdl.erase(it) : std::next(it);
    for (auto it = m_data.begin(); it != m_data.end();)
        it = it->second.uses == 0 ? m_data.erase(it) : std::next(it);
}
