// Prints the module's file, which a host would load, and the name of the export it would ask for.
#include "oxa/module.h"

#include <cstdio>

int main()
{
    std::printf("%s %s\n", WZ_FACADE_MODULE, oxa::module_exports::GetObjectFactoryName);
    return 0;
}
