/*
 * Walks the top-level members of a parsed answer and reduces their values to integers, with
 * numbers outside the range held at its ends.
 */
#include "ServerAnswer.h"

#include <climits>
#include <cstdlib>
#include <cstring>

namespace vlversion {
namespace {

// The number cut towards zero into the int range (NaN gives 0).
int cutToInt(double value) {
    if (!(value == value)) return 0;
    // Tested before the cast, because converting a double outside the int range is undefined; 3e9
    // gives INT_MAX.
    if (value >= static_cast<double>(INT_MAX)) return INT_MAX;
    if (value <= static_cast<double>(INT_MIN)) return INT_MIN;
    return static_cast<int>(value);
}

} // namespace

void forEachMember(const cJSON* root, const char* key, const std::function<void(const cJSON*)>& visit) {
    if (!root || !cJSON_IsObject(root)) return;
    // Walks the list itself so that repeated keys are all visited.
    for (const cJSON* item = root->child; item; item = item->next) {
        if (item->string && std::strcmp(item->string, key) == 0) visit(item);
    }
}

int successOf(const cJSON* root) {
    int result = 1;
    forEachMember(root, "code", [&](const cJSON* code) {
        // One matching "code" is enough, and a later one does not undo it; 1.9 is cut to 1 and
        // also counts.
        if (cJSON_IsNumber(code) && cutToInt(code->valuedouble) == 1) result = 0;
    });
    return result;
}

int integerValueOf(const cJSON* item) {
    if (cJSON_IsNumber(item)) return cutToInt(item->valuedouble);
    if (cJSON_IsTrue(item)) return 1;
    return 0;
}

long long decimalValueOf(const char* text) {
    if (!text) return 0;
    return std::strtoll(text, nullptr, 10);
}

} // namespace vlversion
