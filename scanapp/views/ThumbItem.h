#pragma once

#include <QImage>
#include <QString>

#include <cstdint>
#include <memory>

// One entry of the page list. Path, full size and thumbnail are guarded by the list's items lock.
struct ThumbItem {
    QString path;
    int32_t width = 0;
    int32_t height = 0;
    std::unique_ptr<QImage> thumbnail;
    bool selected = false;
};
