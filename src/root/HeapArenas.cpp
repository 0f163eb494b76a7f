/*
 * Caps glibc's malloc at two arenas unless the environment already sets a limit; with other C
 * libraries it returns false.
 */
#include "root/HeapArenas.h"

#include <QByteArray>
#include <QtGlobal>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kalvane {

bool limitHeapArenas()
{
#if defined(__GLIBC__)
    if (qEnvironmentVariableIsSet("MALLOC_ARENA_MAX") || qgetenv("GLIBC_TUNABLES").contains("arena_max"))
        return false;
    return mallopt(M_ARENA_MAX, 2) == 1;
#else
    return false;
#endif
}

} // namespace kalvane
