// The entry routine of a library that links this layer: the loader calls it, never our code, and
// only a library's start-up code refers to it, so a program that links the layer leaves it out.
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
