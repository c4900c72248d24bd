// Reading the answer envelope of the version server: {"code": number, "data": ...}.
#pragma once

#include <cjson/cJSON.h>

#include <functional>

namespace vlversion {

// 0 when some top-level member "code" is a number that, cut to an integer, is 1; else 1
// (also for a null root: an answer that did not parse).
int successOf(const cJSON* root);

// Calls visit for every top-level member of root whose key is exactly key, in order.
void forEachMember(const cJSON* root, const char* key, const std::function<void(const cJSON*)>& visit);

// A member's value as an integer: a number cut towards zero (limited to the int range),
// 1 for true, 0 for false and every other type.
int integerValueOf(const cJSON* item);

// A text read as a signed 64-bit decimal: leading white space and a sign accepted, digits up to
// the first other character, 0 without digits; values past the range stop at its ends.
long long decimalValueOf(const char* text);

} // namespace vlversion
