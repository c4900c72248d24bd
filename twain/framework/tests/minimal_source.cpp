// The smallest data source: it opens and closes, every other operation keeps the framework's default.
// Built as a .ds shared object to check what a data source built on the framework exports, how it
// answers and how it finds the manager.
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

protected:
    Twpp::Result identityOpenDs(const Twpp::Identity&, Twpp::Identity&) override {
        return Twpp::Result::success();
    }
    Twpp::Result identityCloseDs(const Twpp::Identity&, Twpp::Identity&) override {
        return Twpp::Result::success();
    }
};

} // namespace

TWPP_DS_ENTRY(MinimalSource)
