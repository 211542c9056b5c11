#pragma once

// Counts one more level of work running inside another (statements, calls)
// for as long as it is in scope, so that a reader can bound how deep its
// input nests.
namespace bkit {

class NestingGuard {
public:
    explicit NestingGuard(int& depth) : m_depth(depth) { ++m_depth; }
    ~NestingGuard() { --m_depth; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    int& m_depth;
};

} // namespace bkit
