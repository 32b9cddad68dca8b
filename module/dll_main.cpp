// The library's entry routine on Windows.
#include <windows.h>

// The module keeps no per-thread state, so the loader need not call in for every thread that
// starts or ends in the host's process.
extern "C" BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID /*reserved*/)
{
    if (reason == DLL_PROCESS_ATTACH) {
        DisableThreadLibraryCalls(instance);
    }
    return TRUE;
}
