#include "platform/file_sync.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace velmora::platform {

bool sync_file_to_disk(int fd) {
    if (fd < 0) return false;
#ifdef _WIN32
    return _commit(fd) == 0;
#else
    return ::fsync(fd) == 0;
#endif
}

}  // namespace velmora::platform
