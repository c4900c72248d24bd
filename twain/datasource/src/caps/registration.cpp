// The registration list of every open source instance, row by row in order of registration, with
// each row's query-support flags and condition, then the aliases. A row's handler answers for the
// row's id, and its operation line ("Get 0101") names that id; an alias copies its target's handler,
// so it answers and logs as the target does.
#include "caps/capability_host.h"
#include "caps/capability_support.h"
#include "caps/constant_caps.h"
#include "caps/handlers.h"
#include "caps/option_bridge.h"

#include <variant>

namespace caps {
namespace {

using Scanner = vlsane::ScannerInterface;

// Asked for presence alone: wanted() passes null outputs and uses just the result of the query.
constexpr std::uint16_t kLanguagePresenceOption = 0x885C;

// Conditions are tested while the rows are being registered, not when a message arrives. A row
// that fails its condition stays out of the registry until registration runs again.
enum class Needs {
    Always,
    Indicators, // hasIndicators answered true (asked once, before the first such row)
    Language,   // the driver has option 0x885C
    OptionId,   // the row's option-id getter answers more than 0
};

// A handler bound to the instance, one that writes no operation line of its own, the parameters of a
// shared shape (shared_shapes.h), or a constant handler made when the row is registered (constants
// write no line either).
struct Unlogged {
    // Wrapped in a type of its own because a bare HostHandler in the variant would select the
    // bind() overload that writes an operation line.
    HostHandler handler;
};
using MakeConstant = CapHandler (*)();
using RowHandler = std::variant<HostHandler, Unlogged, MakeConstant, BoolListShape, DiscardShape, OnOffShape,
                                IntListShape, TextShape, RangeShape, const MappedListShape*>;

// A row with Needs::OptionId must also set optionId: wanted() calls through the member pointer
// without testing it for null. Rows with another condition leave it at null, and it is not read
// for them.
struct CapRow {
    std::uint16_t id;
    std::int32_t flags;
    Needs needs;
    RowHandler handler;
    std::int32_t (Scanner::*optionId)() = nullptr;
};

// These factories get neither the host nor the row's id, so their answers cannot depend on the
// scanner, and one factory can serve several rows, as nativeResolution does for 0x1116 and 0x1117.
// Each is called once per row at registration, and the handler it returns is what the registry
// keeps.
CapHandler uiControllable() {
    return constantBoolHandler(Twpp::Bool(true));
}
CapHandler unitsInches() {
    return constantUInt16Handler(0);
}
CapHandler bitOrderMsbFirst() {
    return constantOneValueHandler(1);
}
CapHandler planarChunky() {
    return constantUInt16Handler(0);
}
// Whole part 200 and fraction 0, that is 200.0.
CapHandler nativeResolution() {
    return constantFix32Handler(Twpp::Fix32(200, 0));
}
CapHandler pixelFlavorChocolate() {
    return constantUInt16Handler(0);
}
CapHandler enableDsUiOnly() {
    return constantBoolListHandler(Twpp::Bool(true));
}
CapHandler paperDetectable() {
    return constantBoolHandler(Twpp::Bool(true));
}
CapHandler duplexOnePass() {
    return constantDuplexHandler(1);
}

// The parameters of the rows of a shared shape (shared_shapes.h).
//                                          option
constexpr BoolListShape kBorderDetection = {&Scanner::borderDetectionOptionId};
// The shapes hold a pointer to the scanner's getter instead of an option id. That lets them be
// compile-time constants, built before any scanner is known.
constexpr BoolListShape kCustom8097 = {&Scanner::optionId8097};
constexpr DiscardShape kDiscardBlankPages = {&Scanner::discardBlankOptionId};
constexpr DiscardShape kCustom8091 = {&Scanner::optionId8091};
//                                   option                 refusal
constexpr OnOffShape kCustom8037 = {&Scanner::optionId8037, Twpp::ConditionCode::BadValue};
constexpr OnOffShape kCustom8111 = {&Scanner::optionId8111, Twpp::ConditionCode::SeqError};
constexpr OnOffShape kCustom8114 = {&Scanner::optionId8114, Twpp::ConditionCode::SeqError};
//                                     option                 unsigned
constexpr IntListShape kCustom8113 = {&Scanner::optionId8113, false};
constexpr IntListShape kCustom8022 = {&Scanner::optionId8022, false};
constexpr IntListShape kCustom8104 = {&Scanner::optionId8104, true};
//                                 option                 bytes
constexpr TextShape kCustom8105 = {&Scanner::optionId8105, 32};
constexpr TextShape kCustom8025 = {&Scanner::optionId8025, 255};
constexpr TextShape kCustom8200 = {&Scanner::optionId8200, 255};
// option, value type, Set refused beyond the limits, Reset answers
constexpr RangeShape kResolutionRange = {&Scanner::resolutionOptionId, RangeValue::Int32, false, true};
constexpr RangeShape kGammaRange = {&Scanner::gammaOptionId, RangeValue::Float, true, false};

// Rows 1-62 (the driver options and fixed custom capabilities follow them).
const CapRow kLeadingRows[] = {
    // id     flags        registered when    handler
    {0x115E, kReadOnly, Needs::Always, Unlogged{&onSupportedExtImageInfoCap}},
    {0x1005, kReadOnly, Needs::Always, &onSupportedCapsCap},
    {0x0001, kNegotiable, Needs::Always, &onXferCountCap},
    {0x100E, kReadOnly, Needs::Indicators, &uiControllable},
    {0x100B, kNegotiable, Needs::Indicators, &onIndicatorsCap},
    {0x100F, kReadOnly, Needs::Always, &onDeviceOnlineCap},
    {0x0100, kNegotiable, Needs::Always, &onCompressionCap},
    {0x102C, kNegotiable, Needs::Language, &onLanguageCap},
    {0x0102, kNegotiable, Needs::Always, &unitsInches},
    {0x112B, kNegotiable, Needs::Always, &kBitDepthList},
    {0x111C, kNegotiable, Needs::Always, &bitOrderMsbFirst},
    {0x1120, kNegotiable, Needs::Always, &planarChunky},
    {0x1118, kNegotiable, Needs::Always, kResolutionRange},
    {0x1119, kNegotiable, Needs::Always, Unlogged{&onYResolutionCap}}, // logs as ICAP_XRESOLUTION
    {0x1116, kReadOnly, Needs::Always, &nativeResolution},
    {0x1117, kReadOnly, Needs::Always, &nativeResolution},
    {0x1122, kNegotiable, Needs::Always, &onSupportedSizesCap},
    {0x1111, kReadOnly, Needs::Always, &onPhysicalWidthCap},
    {0x1112, kReadOnly, Needs::Always, &onPhysicalHeightCap},
    {0x111F, kNegotiable, Needs::Always, &pixelFlavorChocolate},
    {0x0103, kNegotiable, Needs::Always, &onXferMechCap},
    {0x0101, kNegotiable, Needs::Always, &kPixelTypeList},
    {0x1159, kNegotiable, Needs::Always, &onAutomaticColorEnabledCap},
    {0x115A, kNegotiable, Needs::Always, &onColorNonColorPixelTypeCap},
    {0x1153, kNegotiable, Needs::Always, &onJpegQualityCap},
    {0x1110, kNegotiable, Needs::Always, &onOrientationCap},
    {0x1121, kNegotiable, Needs::Always, &onRotationCap},
    {0x1014, kReadOnly, Needs::Always, &enableDsUiOnly},
    {0x100D, kReadOnly, Needs::Always, &paperDetectable},
    {0x1002, kNegotiable, Needs::Always, &onFeederEnabledCap},
    {0x1012, kReadOnly, Needs::Always, &duplexOnePass},
    {0x1013, kNegotiable, Needs::Always, &onDuplexEnabledCap},
    {0x1007, kNegotiable, Needs::Always, &onAutoFeedCap},
    {0x110C, kNegotiable, Needs::Always, &onImageFileFormatCap},
    {0x1151, kNegotiable, Needs::Always, &onAutomaticDeskewCap},
    {0x1152, kNegotiable, Needs::Always, &onAutomaticRotateCap},
    {0x1024, kReadOnly, Needs::Always, &onSerialNumberCap},
    {0x1010, kNegotiable, Needs::OptionId, &onAutoScanCap, &Scanner::autoScanOptionId},
    {0x1156, kNegotiable, Needs::Always, &onAutoSizeCap},
    {0x1150, kNegotiable, Needs::Always, kBorderDetection},
    {0x1134, kNegotiable, Needs::Always, kDiscardBlankPages},
    {0x8091, kNegotiable, Needs::Always, kCustom8091},
    {0x1106, kNegotiable, Needs::Always, &kFilterList},
    {0x1101, kNegotiable, Needs::Always, &onBrightnessCap},
    {0x1103, kNegotiable, Needs::Always, &onContrastCap},
    {0x8092, kNegotiable, Needs::Always, &onCustom8092Cap},
    {0x1108, kNegotiable, Needs::Always, kGammaRange},
    {0x1015, kReadOnly, Needs::Always, &onCustomDsDataCap},
    {0x103F, kNegotiable, Needs::Always, &onDoubleFeedDetectionCap},
    {0x1157, kReadOnly, Needs::Always, &onCropUsesFrameCap},
    {0x1003, kReadOnly, Needs::Always, &onFeederLoadedCap},
    {0x8037, kNegotiable, Needs::OptionId, kCustom8037, &Scanner::optionId8037},
    {0x8107, kNegotiable, Needs::OptionId, &onCustom8107Cap, &Scanner::optionId8107},
    {0x8106, kNegotiable, Needs::OptionId, &onCustom8106Cap, &Scanner::optionId8106},
    {0x8113, kNegotiable, Needs::OptionId, kCustom8113, &Scanner::optionId8113},
    {0x8111, kNegotiable, Needs::OptionId, kCustom8111, &Scanner::optionId8111},
    {0x8114, kNegotiable, Needs::OptionId, kCustom8114, &Scanner::optionId8114},
    {0x8105, kReadOnly, Needs::OptionId, kCustom8105, &Scanner::optionId8105},
    {0x8104, kNegotiable, Needs::OptionId, kCustom8104, &Scanner::optionId8104},
    {0x8097, kNegotiable, Needs::OptionId, kCustom8097, &Scanner::optionId8097},
    {0x8022, kNegotiable, Needs::OptionId, kCustom8022, &Scanner::optionId8022},
    {0x8007, kNegotiable, Needs::OptionId, &kCustom8007List, &Scanner::optionId8007},
};

// Rows 63 and 64, after the driver options and fixed custom capabilities.
const CapRow kTrailingRows[] = {
    {0x8025, kReadOnly, Needs::Always, kCustom8025},
    {0x8200, kReadOnly, Needs::Always, kCustom8200},
};

// The rows that demand their target point into the bridged range 0x8801-0x8848, where an option
// may be absent. The others point to 0x1024, 0x8025 and 0x8200, whose rows are registered
// unconditionally, so the target is sure to be there.
struct AliasRow {
    std::uint16_t alias;
    std::uint16_t target;
    bool onlyWithTarget; // added only when the target (a driver option) was registered
};

// In order of addition.
constexpr AliasRow kAliases[] = {
    {0x8094, 0x881A, true}, {0x8005, 0x8831, true},  {0x8004, 0x882B, true},  {0x8098, 0x8825, true},
    {0x8099, 0x8824, true}, {0x8100, 0x8823, true},  {0x8018, 0x8829, true},  {0x8101, 0x880D, true},
    {0x8102, 0x880E, true}, {0x8026, 0x8805, true},  {0x8095, 0x8806, true},  {0x8006, 0x8834, true},
    {0x8021, 0x8835, true}, {0x8090, 0x882D, true},  {0x8096, 0x8832, true},  {0x8016, 0x8822, true},
    {0x8108, 0x881B, true}, {0x8109, 0x8807, true},  {0x8110, 0x8808, true},  {0x8103, 0x8815, true},
    {0x8112, 0x8801, true}, {0x8856, 0x1024, false}, {0x8857, 0x8025, false}, {0x8858, 0x8200, false},
};

// Decides for each row whether it applies and turns its variant into a CapHandler. One registrar
// serves both tables of a registration. It holds references to the caller's host pointer and
// registry, so it must stay local to that call; the handlers it makes capture their own copy of
// the host pointer instead.
class RowRegistrar {
public:
    RowRegistrar(const HostPtr& host, CapabilityRegistry& registry) : m_host(host), m_registry(registry) {}

    // The condition is tested before the handler is built, so a rejected row costs no factory call
    // or capture. Rows enter the registry in table order.
    void registerRows(const CapRow* rows, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            if (wanted(rows[i])) m_registry.add(rows[i].id, rows[i].flags, handlerOf(rows[i]));
    }

private:
    // Every condition but Always also requires a scanner. With none attached, the unconditional
    // rows are still registered and the rest are left out, without a call through a null pointer.
    bool wanted(const CapRow& row) {
        Scanner* scanner = m_host->scanner();
        switch (row.needs) {
        case Needs::Always:
            return true;
        case Needs::Indicators:
            // The first such row, 0x100E, asks the scanner; 0x100B then reuses the answer kept in
            // the host's fields. Both rows are therefore registered or both left out, even if the
            // scanner would answer differently a second time.
            if (!m_indicatorsAsked) {
                m_host->fields().indicators = scanner && scanner->hasIndicators();
                m_indicatorsAsked = true;
            }
            return m_host->fields().indicators;
        case Needs::Language:
            return scanner && scanner->queryOptionDescriptor(kLanguagePresenceOption, nullptr, nullptr, 0);
        case Needs::OptionId:
            // An answer of 0 or below means no such option: a getter that returns 0 or -1 drops
            // the row, while 1 keeps it.
            return scanner && (scanner->*row.optionId)() > 0;
        }
        return false;
    }

    // The alternative held by the variant picks the bind() overload at compile time. The exact
    // non-template overloads win over the template, which is left with the shape structs. A new
    // shape type therefore needs an answerShaped overload that takes it, or this will not compile.
    CapHandler handlerOf(const CapRow& row) const {
        return std::visit([this, &row](const auto& handler) { return bind(row.id, handler); }, row.handler);
    }

    // The factory runs right here, during registration. Its handler is stored as it is, with no
    // wrapper that could log or pass on the id.
    CapHandler bind(std::uint16_t, MakeConstant make) const { return make(); }
    // The host pointer is copied into the closure under a new name. Capturing this or the
    // reference member would leave the handler dangling, because handlers are called after the
    // registrar has been destroyed.
    CapHandler bind(std::uint16_t cap, Unlogged quiet) const {
        return [host = m_host, cap, handler = quiet.handler](Msg msg, Capability& data) {
            return handler(*host, cap, msg, data);
        };
    }
    // The operation line is written before the handler runs, so a message the handler goes on to
    // refuse is logged as well. The row's id is captured because handlers receive it as an
    // argument, and one function may serve several ids.
    CapHandler bind(std::uint16_t cap, HostHandler handler) const {
        return [host = m_host, cap, handler](Msg msg, Capability& data) {
            logCapabilityOperation(*host, cap, msg);
            return handler(*host, cap, msg, data);
        };
    }
    // The handler keeps a copy of the shape's parameters.
    template <class Shape>
    CapHandler bind(std::uint16_t cap, const Shape& shape) const {
        return [host = m_host, cap, shape](Msg msg, Capability& data) {
            logCapabilityOperation(*host, cap, msg);
            return answerShaped(*host, cap, msg, data, shape);
        };
    }
    // Captures the pointer, not the list, so the list has to outlive the registry; the rows point
    // at namespace-level constants such as kBitDepthList. Without this overload the template would
    // take the pointer itself for a shape.
    CapHandler bind(std::uint16_t cap, const MappedListShape* list) const {
        return [host = m_host, cap, list](Msg msg, Capability& data) {
            logCapabilityOperation(*host, cap, msg);
            return answerShaped(*host, cap, msg, data, *list);
        };
    }

    const HostPtr& m_host;
    CapabilityRegistry& m_registry;
    // Belongs to the registrar, not the host, so every new registration asks the scanner afresh.
    bool m_indicatorsAsked = false;
};

} // namespace

// Clearing first makes a repeated call start from an empty registry, with no rows left over from
// another set of driver options. The host pointer must not be null, as the conditions and handlers
// dereference it. The order matters: driver options go between the two tables, and aliases come
// last because they need their targets in place.
void registerStandardCaps(const HostPtr& host, CapabilityRegistry& registry) {
    registry.clear();
    RowRegistrar registrar(host, registry);
    registrar.registerRows(kLeadingRows, std::size(kLeadingRows));
    registerCustomCaps(host, registry);
    registrar.registerRows(kTrailingRows, std::size(kTrailingRows));
    // For example, 0x8094 is added only if registerCustomCaps has registered 0x881A, whereas
    // 0x8856 is added for 0x1024 without asking. Running this loop any earlier would lose the
    // aliases of options not registered yet.
    for (const AliasRow& row : kAliases)
        if (!row.onlyWithTarget || registry.contains(row.target)) registry.alias(row.alias, row.target);
}

} // namespace caps
