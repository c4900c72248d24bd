// The whole chain: this library, the manager, the maker's data source and the simulated scanner.
#include "ClientFixture.h"

#include <filesystem>

namespace fs = std::filesystem;

namespace {

const fs::path kDataSource = fs::path(VL_PROGRAM_DIR) / "twain" / "vorlantwain700.ds";

TEST(EndToEnd, ThreeSamplePagesArriveAsImages) {
    if (!fs::exists(kDataSource)) GTEST_SKIP() << "data source missing: " << kDataSource;
    GTEST_SKIP() << "not wired yet";
}

} // namespace
