#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

class BsDevice;
class BsIscData;
class BsScheduler;

// The programming contexts a host keeps between calls, by handle. Handles
// start at 1 and are never reused.
class BsHandleTable {
public:
    static BsHandleTable& Instance();

    int NextHandle() { return ++m_counter; }
    // Handle 0 takes a new handle; any other must be registered (else
    // BsErrorNotFound, the table unchanged). The object held before is
    // released.
    int Register(int handle, std::unique_ptr<BsScheduler> scheduler);
    BsScheduler& Lookup(int handle) const;
    // An unregistered handle is ignored.
    void Release(int handle);
    bool Holds(int handle) const { return m_entries.count(handle) != 0; }
    // Releases every context (the unit's reset).
    void Clear() { m_entries.clear(); }

    ~BsHandleTable();

private:
    std::map<int, std::unique_ptr<BsScheduler>> m_entries;
    int m_counter = 0;
};

// Compiled BSDL descriptions and ISC data models by file name, reused while
// the file on disk is unchanged. Entries count the devices of living
// contexts that use them; a purge drops the unused ones. A model replaced by
// a newer load lives on as long as a context holds it.
class BsRepository {
public:
    static BsRepository& Instance();

    void RefreshBsdl(const std::string& fileName);
    void RefreshData(const std::string& fileName);
    std::shared_ptr<const BsDevice> GetBsdl(const std::string& fileName) const;
    std::shared_ptr<const BsIscData> GetData(const std::string& fileName) const;
    // BsErrorNotFound for a name without entry.
    void AcquireBsdl(const std::string& fileName);
    void AcquireData(const std::string& fileName);
    // An empty name is ignored; the count stays at 0.
    void ReleaseBsdl(const std::string& fileName);
    void ReleaseData(const std::string& fileName);
    void Purge();

    // How often a file was loaded (for the tests of reuse).
    int Loads() const { return m_loads; }
    size_t Size() const { return m_bsdl.size() + m_data.size(); }

private:
    template <typename Model>
    struct Cached {
        std::shared_ptr<const Model> model;
        int64_t mtimeNs = 0;
        int64_t size = -1;
        int32_t uses = 0;
    };
    template <typename Model>
    using Cache = std::map<std::string, Cached<Model>>;

    template <typename Model>
    static Cached<Model>& Entry(Cache<Model>& cache, const std::string& fileName);
    template <typename Model>
    static void Release(Cache<Model>& cache, const std::string& fileName);
    template <typename Model, typename Loader>
    void Refresh(Cache<Model>& cache, const std::string& fileName, Loader load);

    Cache<BsDevice> m_bsdl;
    Cache<BsIscData> m_data;
    int m_loads = 0;
};
