#include "StandardFileName.h"

#include <VLBase.h>

#include <algorithm>
#include <vector>

QString standardiseFileName(const QString& fileName) {
    const QByteArray bytes = fileName.toUtf8();
    // Room for the whole path, so that a long one is never cut.
    std::vector<char> buffer(std::max<size_t>(512, size_t(bytes.size()) + 1), '\0');
    if (VLBase_StandardiseFileName(bytes.constData(), buffer.data(), unsigned(buffer.size())) != 0)
        return QString();
    return QString::fromUtf8(buffer.data());
}
