// The smallest data source: every operation keeps the framework's default. Built as a .ds shared
// object to check what a data source built on the framework exports and how it answers.
#include "twpp/routing.h"

namespace {

class MinimalSource : public Twpp::SourceFromThis<MinimalSource, 0> {
public:
    static const Twpp::Identity& defaultIdentity() {
        static const Twpp::Identity identity = [] {
            Twpp::Identity id{};
            id.ProtocolMajor = 2;
            id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
            Twpp::setFixedField(id.ProductName, "Minimal Source");
            return id;
        }();
        return identity;
    }
};

} // namespace

TWPP_DS_ENTRY(MinimalSource)
