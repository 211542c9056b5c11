// A program with one sanitizer finding of each kind, on request, for the
// check that a finding in a program a test starts fails the test.
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Kept out of the optimiser's sight, so that each finding really happens.
volatile int g_sink;

int UseAfterFree()
{
    int* value = new int(7);
    delete value;
    g_sink = *value;
    return 0;
}

int SignedOverflow(int by)
{
    int value = INT_MAX - 1 + g_sink;
    value += by;
    return value == 0;
}

void* volatile g_block;

[[gnu::noinline]] void LoseBlock()
{
    g_block = std::malloc(4096);
    g_block = nullptr;
}

int Leak()
{
    LoseBlock();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const char* kind = argc > 1 ? argv[1] : "";
    if (!std::strcmp(kind, "heap"))
        return UseAfterFree();
    if (!std::strcmp(kind, "undefined"))
        return SignedOverflow(argc + 1);
    if (!std::strcmp(kind, "leak"))
        return Leak();
    if (!std::strcmp(kind, "clean"))
        return 0;
    std::fprintf(stderr, "usage: sanitizer_probe heap|undefined|leak|clean\n");
    return 2;
}
