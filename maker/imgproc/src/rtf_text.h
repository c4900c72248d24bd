// Recognised text as a Rich Text Format document.
#pragma once

#include <string>
#include <vector>

namespace vl::imgproc {

// One document of the pages' UTF-8 texts: lines become paragraphs, pages are separated by page
// breaks, characters outside ASCII are written as Unicode escapes (with '?' for readers without
// Unicode), RTF's own control characters are escaped.
std::string rtfDocument(const std::vector<std::string>& pages);

} // namespace vl::imgproc
