// Version lists as the C records handed to callers, and their release.
#pragma once

#include "ServerRequests.h"
#include "VLVersion.h"

#include <vector>

namespace vlversion {

// One block of entries with a malloc'd copy of every string; null when memory runs out.
VersionEntry* newVersionArray(const std::vector<VersionInfo>& entries);

// Frees the strings of count entries and the block.
void releaseVersionArray(VersionEntry* list, int count);

} // namespace vlversion
