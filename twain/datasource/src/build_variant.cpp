/*
 * Builds the TWAIN identity of this variant during static initialization and hands out a reference
 * to that one constant object, with series and build number taken from the compile-time constants.
 */
#include "build_variant.h"

#include <string>

namespace vlds {
namespace {

Twpp::Identity makeIdentity() {
    Twpp::Identity id{};
    id.Id = 0;
    id.Version.MajorNum = 4;
    id.Version.MinorNum = 50;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = TWCY_CHINA;
    // The std::string operand makes + join text; a build number of "7" would give "v4.50.7.23194".
    Twpp::setFixedField(id.Version.Info, (std::string("v4.50.") + kBuildNumber + ".23194").c_str());
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 3;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    Twpp::setFixedField(id.Manufacturer, "VORLA");
    Twpp::setFixedField(id.ProductFamily, (std::string(kSeries) + " Series").c_str());
    Twpp::setFixedField(id.ProductName, (std::string("VORLASCAN ") + kSeries + " TWAIN").c_str());
    return id;
}

const Twpp::Identity g_identity = makeIdentity();

} // namespace

const Twpp::Identity& sourceIdentity() {
    return g_identity;
}

} // namespace vlds
