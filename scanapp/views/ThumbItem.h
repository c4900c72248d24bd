#pragma once

#include <QImage>

#include <cstdint>
#include <memory>

// The thumbnail of one listed file and the full size of its page; guarded by the store's lock.
struct ThumbItem {
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<QImage> thumbnail;
};
