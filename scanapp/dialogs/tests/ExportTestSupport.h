// Page files of the export tests and what the generic reader sees of a written file.
#pragma once

#include <QString>

#include <cstdint>
#include <utility>
#include <vector>

struct PageSize {
    uint32_t width;
    uint32_t height;
};

// Writes one file holding the pages, of the pixel type (a multi-page file for several pages).
QString writeFile(const QString& path, const std::vector<PageSize>& pages, uint32_t type = 4);

using Sizes = std::vector<std::pair<uint32_t, uint32_t>>;
// Width and height of every page of a file as the generic reader gives them.
Sizes pagesOf(const QString& path);
