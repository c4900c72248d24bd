/*
 * Turns settings requests and answers into lines of text and back, and checks an answer against
 * the request it replies to. Each text ends with a closing word, and the readers accept nothing
 * before they meet it, so a text cut short is told from a whole one. Text that arrives in pieces
 * goes to answerDecided until that says true, then to readAnswer; both judge a line through
 * answerLine and so agree on where an answer stops. The readers check only the form of a value, so
 * offeredValues has to follow before a setting is used.
 */
#include "SettingsProtocol.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <sstream>
#include <unistd.h>

namespace vlsane {

// One write may take only part of the text, so `done` counts the bytes already gone and the next
// call starts behind them. An empty text succeeds without a call.
bool writeWhole(int descriptor, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t written = ::write(descriptor, text.data() + done, text.size() - done);
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as a failure too: going on without progress could loop forever.
        if (written <= 0) return false;
        done += static_cast<size_t>(written);
    }
    return true;
}
namespace {

constexpr const char* Header = "vlsane-settings 1";

// Takes the word only as a whole and leaves `value` alone on failure. Parsing in 64 bits lets the
// range test see what does not fit: "2147483648" parses but is refused, and "12a" is refused
// because `end` stops at the "a".
bool parseNumber(const std::string& word, int32_t& value) {
    if (word.empty()) return false;
    // strtoll sets errno on overflow but never clears it, so an older error would make a good
    // number look bad.
    errno = 0;
    char* end = nullptr;
    const long long number = std::strtoll(word.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || number < INT32_MIN || number > INT32_MAX) return false;
    value = static_cast<int32_t>(number);
    return true;
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> result;
    for (std::string word; in >> word;)
        result.push_back(word);
    return result;
}

// Keys and names are single words; a line break in a device name would end the line early.
std::string oneLine(std::string text) {
    for (char& c : text)
        if (c == '\n' || c == '\r') c = ' ';
    return text;
}

// Reads by position: "choice resolution range 300 100 600 100" gives current 300 and the items
// 100, 600, 100. On false `choice` may be half filled, which is why readRequest drops it.
bool readChoice(const std::vector<std::string>& w, SettingsChoice& choice) {
    if (w.size() < 4) return false;
    choice.key = w[1];
    if (w[2] == "list")
        choice.kind = SettingsChoice::List;
    else if (w[2] == "range")
        choice.kind = SettingsChoice::Range;
    else if (w[2] == "bool")
        choice.kind = SettingsChoice::Bool;
    else
        return false;
    if (!parseNumber(w[3], choice.current)) return false;
    for (size_t i = 4; i < w.size(); ++i) {
        int32_t value = 0;
        if (!parseNumber(w[i], value)) return false;
        choice.items.push_back(value);
    }
    // The number of items depends on the kind, so it is checked once all are read. Whether
    // `current` is among the items is not asked here.
    switch (choice.kind) {
    case SettingsChoice::List:
        return !choice.items.empty();
    case SettingsChoice::Range:
        return choice.items.size() == 3 && choice.items[0] <= choice.items[1] && choice.items[2] > 0;
    case SettingsChoice::Bool:
        return choice.items.empty();
    }
    return false;
}

} // namespace

std::string writeRequest(const SettingsRequest& request) {
    std::string text = std::string(Header) + "\n";
    text += "device " + oneLine(request.device) + "\n";
    text += "language " + oneLine(request.language) + "\n";
    text += std::string("mayScan ") + (request.mayScan ? "1" : "0") + "\n";
    for (const SettingsChoice& choice : request.choices) {
        const char* kind = choice.kind == SettingsChoice::List    ? "list"
                           : choice.kind == SettingsChoice::Range ? "range"
                                                                  : "bool";
        text += "choice " + oneLine(choice.key) + " " + kind + " " + std::to_string(choice.current);
        for (int32_t item : choice.items)
            text += " " + std::to_string(item);
        text += "\n";
    }
    return text + "end\n";
}

// Collects into `read` and moves it out only at "end", so a failed call leaves the caller's
// request as it was. Settings whose line is absent keep their defaults, and text after "end" is
// not looked at.
bool readRequest(const std::string& text, SettingsRequest& request) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line) || line != Header) return false;
    SettingsRequest read;
    while (std::getline(in, line)) {
        if (line == "end") {
            request = std::move(read);
            return true;
        }
        const std::vector<std::string> w = words(line);
        if (w.empty()) continue;
        // Cut from the line itself, not from its words, so that spaces inside a name survive:
        // "device " is 7 characters long, and "device My Scanner" gives "My Scanner". An empty
        // name leaves nothing behind them.
        if (w[0] == "device")
            read.device = line.size() > 7 ? line.substr(7) : std::string();
        else if (w[0] == "language" && w.size() == 2)
            read.language = w[1];
        else if (w[0] == "mayScan" && w.size() == 2)
            read.mayScan = w[1] == "1";
        else if (w[0] == "choice") {
            SettingsChoice choice;
            if (!readChoice(w, choice)) return false;
            read.choices.push_back(std::move(choice));
        } else
            return false;
    }
    return false;
}

// Values are written for a cancel as well; readAnswer drops them on the other side.
std::string writeAnswer(const SettingsAnswer& answer) {
    std::string text;
    for (const auto& [key, value] : answer.values)
        text += "set " + oneLine(key) + " " + std::to_string(value) + "\n";
    switch (answer.action) {
    case SettingsAnswer::Scan:
        return text + "scan\n";
    case SettingsAnswer::Accept:
        return text + "accept\n";
    case SettingsAnswer::Cancel:
        break;
    }
    return text + "cancel\n";
}

namespace {

// What one line of an answer is.
enum class AnswerLine { Blank, Setting, LastWord, Unreadable };

// Without `value` the number is still parsed, into a local, so both callers get the same verdict
// on a line.
AnswerLine answerLine(const std::vector<std::string>& w, int32_t* value = nullptr) {
    if (w.empty()) return AnswerLine::Blank;
    int32_t number = 0;
    if (w.size() == 3 && w[0] == "set")
        return parseNumber(w[2], value ? *value : number) ? AnswerLine::Setting : AnswerLine::Unreadable;
    if (w.size() == 1 && (w[0] == "scan" || w[0] == "accept" || w[0] == "cancel"))
        return AnswerLine::LastWord;
    return AnswerLine::Unreadable;
}

} // namespace

// getline also hands over a last line that has no line break, so "accept" at the very end of the
// text counts here, while answerDecided would still wait for the break.
SettingsAnswer readAnswer(const std::string& text) {
    std::istringstream in(text);
    SettingsAnswer answer;
    for (std::string line; std::getline(in, line);) {
        const std::vector<std::string> w = words(line);
        int32_t value = 0;
        switch (answerLine(w, &value)) {
        case AnswerLine::Blank:
            break;
        case AnswerLine::Setting:
            answer.values.emplace_back(w[1], value);
            break;
        case AnswerLine::LastWord:
            answer.action = w[0] == "scan"     ? SettingsAnswer::Scan
                            : w[0] == "accept" ? SettingsAnswer::Accept
                                               : SettingsAnswer::Cancel;
            if (answer.action == SettingsAnswer::Cancel) answer.values.clear();
            return answer;
        case AnswerLine::Unreadable:
            // One bad line discards the settings read before it too.
            return {};
        }
    }
    return {}; // no last word: the window ended without an answer
}

// Looks only at lines already closed by a line break: "sca" may be the start of "scan" and would
// otherwise count as unreadable. It starts from the beginning of the text on each call, so it
// keeps no state between pieces.
bool answerDecided(const std::string& text) {
    size_t start = 0;
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        const AnswerLine kind = answerLine(words(text.substr(start, end - start)));
        if (kind == AnswerLine::LastWord || kind == AnswerLine::Unreadable) return true;
    }
    return false;
}

// Goes through the values in the order of the answer and tests each in turn: is the key offered,
// is it still free, is the value allowed. A refusal skips that value only; the others are still
// taken.
std::vector<std::pair<std::string, int32_t>> offeredValues(const SettingsRequest& request,
                                                           const SettingsAnswer& answer,
                                                           std::vector<std::string>* refused) {
    std::vector<std::pair<std::string, int32_t>> taken;
    const auto refuse = [refused](const std::string& key, int32_t value, const char* why) {
        if (refused) refused->push_back(key + " = " + std::to_string(value) + ": " + why);
    };
    for (const auto& [key, value] : answer.values) {
        const SettingsChoice* choice = nullptr;
        for (const SettingsChoice& offered : request.choices)
            if (offered.key == key) {
                choice = &offered;
                break;
            }
        if (!choice) {
            refuse(key, value, "not offered");
            continue;
        }
        // Only values already taken block a key. With a bool "duplex", 7 is refused as a value,
        // and a later 1 for the same key is still taken.
        bool named = false;
        for (const auto& earlier : taken)
            named = named || earlier.first == key;
        if (named) {
            refuse(key, value, "named twice");
            continue;
        }
        bool allowed = false;
        switch (choice->kind) {
        case SettingsChoice::List:
            // The current value is allowed even when the list lacks it, so a setting left
            // unchanged comes back without a refusal.
            allowed = value == choice->current ||
                      std::find(choice->items.begin(), choice->items.end(), value) != choice->items.end();
            break;
        case SettingsChoice::Range:
            // A request built in code has not been through readChoice, so the size is tested
            // before the items are indexed. The step plays no part: 100 to 600 in steps of 100
            // also admits 250.
            allowed = choice->items.size() == 3 &&
                      ((value >= choice->items[0] && value <= choice->items[1]) || value == choice->current);
            break;
        case SettingsChoice::Bool:
            allowed = value == 0 || value == 1;
            break;
        }
        if (!allowed) {
            refuse(key, value, "not a value offered");
            continue;
        }
        taken.emplace_back(key, value);
    }
    return taken;
}

} // namespace vlsane
