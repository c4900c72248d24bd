// A scripted scanner with every feature of the data source, its options numbered as the full
// test profile numbers them.
#pragma once

#include "scripted_scanner.h"

namespace caps_test {

namespace opt {
// The numbers must stay in step with the profile, because tests use them both as option codes and
// as capability ids: opt::resolution is also the bridged capability 0x8801. Ids 0x8801 to 0x881F
// are one run of 31 options; the last five constants lie outside it.
constexpr std::int32_t resolution = 0x8801, colorMode = 0x8802, duplex = 0x8803, scanCount = 0x8804,
                       paperSize = 0x8805, discardBlank = 0x8806, brightness = 0x8807, contrast = 0x8808,
                       gamma = 0x8809, o8092 = 0x880A, borderDetection = 0x880B, deskew = 0x880C,
                       doubleFeed = 0x880D, o8107 = 0x880E, autoScan = 0x880F, o8113 = 0x8810,
                       autoColor = 0x8811, o8022 = 0x8812, orientation = 0x8813, autoSize = 0x8814,
                       o8106 = 0x8815, rotation = 0x8816, o8097 = 0x8817, o8091 = 0x8818, o8037 = 0x8819,
                       filter = 0x881A, o8007 = 0x881B, o8111 = 0x881C, o8114 = 0x881D, o8105 = 0x881E,
                       o8104 = 0x881F, fileFormat = 0x1001, serial = 0x8856, o8025 = 0x8857, o8200 = 0x8858,
                       language = 0x102C;
} // namespace opt

// A record value with nothing but its code set. The file format list is built from these, and the
// tests compare the codes.
inline vlsane::OptionRecord record(std::int32_t code) {
    return vlsane::OptionRecord{code, {0, 0, 0, 0, 0}};
}

inline void scriptFullScanner(ScriptedScanner& s) {
    // Maps each feature name to the option id that the calls below fill with values. The language
    // option and 0x885C have no name here and are scripted by number alone.
    s.features = {{"resolution", opt::resolution},
                  {"colorMode", opt::colorMode},
                  {"duplex", opt::duplex},
                  {"scanCount", opt::scanCount},
                  {"paperSize", opt::paperSize},
                  {"discardBlank", opt::discardBlank},
                  {"brightness", opt::brightness},
                  {"contrast", opt::contrast},
                  {"gamma", opt::gamma},
                  {"8092", opt::o8092},
                  {"borderDetection", opt::borderDetection},
                  {"deskew", opt::deskew},
                  {"doubleFeed", opt::doubleFeed},
                  {"8107", opt::o8107},
                  {"autoScan", opt::autoScan},
                  {"8113", opt::o8113},
                  {"autoColor", opt::autoColor},
                  {"8022", opt::o8022},
                  {"orientation", opt::orientation},
                  {"autoSize", opt::autoSize},
                  {"8106", opt::o8106},
                  {"rotation", opt::rotation},
                  {"8097", opt::o8097},
                  {"8091", opt::o8091},
                  {"8037", opt::o8037},
                  {"filter", opt::filter},
                  {"8007", opt::o8007},
                  {"8111", opt::o8111},
                  {"8114", opt::o8114},
                  {"8105", opt::o8105},
                  {"8104", opt::o8104},
                  {"imageFileFormat", opt::fileFormat},
                  {"serialNumber", opt::serial},
                  {"8025", opt::o8025},
                  {"8200", opt::o8200}};
    // After the id come minimum, maximum, step, current and default. Current 200 and default 300
    // differ, so a handler that mixes them up fails a test.
    s.intRange(opt::resolution, 100, 600, 50, 200, 300);
    // Lists take their items, then current and default: code 2 is current, at index 2, and code 1
    // is the default, at index 1.
    s.intList(opt::colorMode, {0, 1, 2}, 2, 1);
    // Booleans and single integers take the current value, then the default.
    s.boolValue(opt::duplex, false, false);
    s.intValue(opt::scanCount, -1, -1);
    s.intList(opt::paperSize, {1, 3, 4, 5}, 1, 3);
    s.boolValue(opt::discardBlank, false, false);
    // The current value sits at the minimum, so Brightness reads -1000 until something is written.
    s.intRange(opt::brightness, 0, 255, 1, 0, 128);
    s.intRange(opt::contrast, -100, 100, 1, 30, 0);
    s.floatRange(opt::gamma, 0.5f, 4.0f, 0.1f, 2.2f, 1.0f);
    s.floatRange(opt::o8092, 0.5f, 2.0f, 0.25f, 1.0f, 1.5f);
    s.boolValue(opt::borderDetection, true, true);
    s.boolValue(opt::deskew, false, true);
    s.boolValue(opt::doubleFeed, true, false);
    // The current 50 of 0 to 100 reads as 155 on the capability's scale of 10 to 300: 10 + 50 *
    // 290 / 100.
    s.intRange(opt::o8107, 0, 100, 1, 50, 20);
    // The default is true here, yet the tests expect AutoScan to answer false for GetDefault.
    s.boolValue(opt::autoScan, true, true);
    // The default 7 is not among the items, so its index comes out as 3, the number of items.
    s.intList(opt::o8113, {5, 10, 20}, 10, 7);
    s.intValue(opt::autoColor, 2, 2);
    s.intList(opt::o8022, {1, 2}, 2, 1);
    s.boolValue(opt::orientation, false, false);
    s.boolValue(opt::autoSize, true, false);
    s.boolValue(opt::o8106, true, false);
    s.floatList(opt::rotation, {0.0f, 90.0f, 180.0f, 270.0f}, 90.0f, 0.0f);
    s.boolValue(opt::o8097, true, false);
    s.boolValue(opt::o8091, false, false);
    s.boolValue(opt::o8037, true, true);
    s.intList(opt::filter, {0, 1, 2, 3}, 2, 0);
    s.intList(opt::o8007, {0, 1, 2, 3}, 1, 0);
    s.boolValue(opt::o8111, false, false);
    s.boolValue(opt::o8114, false, false);
    // 40 bytes, longer than the 32 that the answer of 0x8105 carries, so the cut shows.
    s.stringValue(opt::o8105, std::string(40, 'v'));
    s.intList(opt::o8104, {100, 200}, 200, 100);
    // Records are written out item by item. The tests expect code 2, the item flagged 0x01, as the
    // default. Code 7 is listed by the driver but is not a format the application can rely on
    // getting back from Reset.
    s.options[opt::fileFormat] = {vlsane::ValueRecord,
                                  vlsane::ConstraintList,
                                  {{Value(record(0)), 0, 1},
                                   {Value(record(2)), 0x01, 1},
                                   {Value(record(4)), 0x02, 1},
                                   {Value(record(7)), 0, 1}}};
    s.stringValue(opt::serial, "R7A0000001");
    s.stringValue(opt::o8025, "R700");
    s.stringValue(opt::o8200, "H2");
    s.intList(opt::language, {2, 5, 9, 11}, 11, 11);
    s.intValue(0x885C, 1, 1);
}

} // namespace caps_test
