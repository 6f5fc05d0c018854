#pragma once

namespace velmora::platform {

// Forces an open file descriptor's data to the disk; false on failure.
bool sync_file_to_disk(int fd);

}  // namespace velmora::platform
