// What the driver and its settings window tell each other, and the window's language.
#include <gtest/gtest.h>
#include <private_user_folders.h>

#include <signal.h>
#include <sys/stat.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "SettingsProtocol.h"
#include "SettingsWindow.h"

namespace vlsane::test {
namespace {

TEST(SettingsProtocol, ARequestReadsBackAsWritten) {
    SettingsRequest request;
    // The format gives each entry its own line, so a raw line break in the name would leave
    // "second line" standing as an entry of its own. The writer is expected to turn the break into
    // a space.
    request.device = "VORLASCAN R700\nsecond line";
    request.language = "zh_CN";
    request.mayScan = true;
    // A list's numbers are its items, a range's are minimum, maximum and step, and a bool has
    // none. The last entry's current value, -5, is negative and not among its items 1, 3 and 5. It
    // must still come back as written, so reading does not tie the current value to the items.
    request.choices = {{SettingColorMode, SettingsChoice::List, 2, {0, 1, 2}},
                       {SettingResolution, SettingsChoice::Range, 200, {100, 600, 50}},
                       {SettingDuplex, SettingsChoice::Bool, 1, {}},
                       {SettingPaperSize, SettingsChoice::List, -5, {1, 3, 5}}};
    SettingsRequest read;
    ASSERT_TRUE(readRequest(writeRequest(request), read));
    EXPECT_EQ(read.device, "VORLASCAN R700 second line") << "a name stays on its line";
    EXPECT_EQ(read.language, "zh_CN");
    EXPECT_TRUE(read.mayScan);
    // This has to stop the test on a mismatch, because the loop below uses the read list's length
    // to index the request's own list.
    ASSERT_EQ(read.choices.size(), 4u);
    for (size_t i = 0; i < read.choices.size(); ++i) {
        EXPECT_EQ(read.choices[i].key, request.choices[i].key);
        EXPECT_EQ(read.choices[i].kind, request.choices[i].kind);
        EXPECT_EQ(read.choices[i].current, request.choices[i].current);
        EXPECT_EQ(read.choices[i].items, request.choices[i].items);
    }
}

TEST(SettingsProtocol, BrokenRequestsAreRefused) {
    // In a choice line the current value comes first and the kind's numbers follow, so "range 1
    // 600 100 50" has current 1, minimum 600, maximum 100 and step 50. The bool line is refused
    // for carrying a number after its current value, and 99999999999 does not fit the 32 bits of a
    // value.
    const char* const broken[] = {
        "",
        "vlsane-settings 2\nend\n",
        "vlsane-settings 1\ndevice x\n",                                  // no end
        "vlsane-settings 1\nchoice colorMode list 2\nend\n",              // a list without items
        "vlsane-settings 1\nchoice resolution range 1 600 100 50\nend\n", // minimum above maximum
        "vlsane-settings 1\nchoice resolution range 1 100 600 0\nend\n",  // no step
        "vlsane-settings 1\nchoice duplex bool 1 1\nend\n",
        "vlsane-settings 1\nchoice colorMode list x 1\nend\n",
        "vlsane-settings 1\nchoice colorMode list 99999999999 1\nend\n",
        "vlsane-settings 1\nchoice colorMode wheel 1 1\nend\n",
        "vlsane-settings 1\nunknown line\nend\n",
    };
    for (const char* text : broken) {
        // A new request for each text keeps whatever an earlier refused text may have filled in
        // out of the next reading.
        SettingsRequest request;
        EXPECT_FALSE(readRequest(text, request)) << text;
    }
}

TEST(SettingsProtocol, AnswersReadBackAndAnythingElseIsACancel) {
    // Cancel is the result both for a real "cancel" and for text that is broken or incomplete, so
    // the action alone does not tell whether to go on reading. The separate flag does: "set duplex
    // 1\n" is a Cancel that more text could still turn into an Accept.
    struct Case {
        const char* text;
        SettingsAnswer::Action action;
        size_t values;
        bool decided; // more text would change nothing: the driver takes it now
    };
    // A Cancel carries no values, even when valid "set" lines came before it. A last word counts
    // only with its line break, so "acc" leaves the answer open. A bad line followed by "accept"
    // is decided all the same, as its last word has arrived and waiting could not mend it.
    const Case cases[] = {
        {"set colorMode 1\nset resolution 300\naccept\n", SettingsAnswer::Accept, 2, true},
        {"set duplex 1\nscan\n", SettingsAnswer::Scan, 1, true},
        {"set duplex 1\nscan\nstray words after the last\n", SettingsAnswer::Scan, 1, true},
        {"set duplex 1\ncancel\n", SettingsAnswer::Cancel, 0, true},
        {"set duplex 1\n", SettingsAnswer::Cancel, 0, false},    // the window ended before its answer
        {"set duplex 1\nacc", SettingsAnswer::Cancel, 0, false}, // the last word not yet whole
        {"", SettingsAnswer::Cancel, 0, false},
        {"set duplex one\naccept\n", SettingsAnswer::Cancel, 0, true},
        {"garbage\naccept\n", SettingsAnswer::Cancel, 0, true},
    };
    for (const Case& c : cases) {
        const SettingsAnswer answer = readAnswer(c.text);
        EXPECT_EQ(answer.action, c.action) << c.text;
        EXPECT_EQ(answer.values.size(), c.values) << c.text;
        EXPECT_EQ(answerDecided(c.text), c.decided) << c.text;
    }
    // The other direction, from the driver's structure to text and back. It uses Scan because a
    // Cancel would come back without its values and show nothing about them.
    SettingsAnswer written;
    written.action = SettingsAnswer::Scan;
    written.values = {{SettingColorMode, 0}, {SettingResolution, 300}};
    const SettingsAnswer read = readAnswer(writeAnswer(written));
    EXPECT_EQ(read.action, SettingsAnswer::Scan);
    EXPECT_EQ(read.values, written.values);
}

TEST(SettingsProtocol, OnlyTheValuesTheRequestOfferedAreTaken) {
    SettingsRequest request;
    request.choices = {{SettingColorMode, SettingsChoice::List, 2, {0, 1, 2}},
                       {SettingResolution, SettingsChoice::Range, 200, {100, 600, 50}},
                       {SettingDuplex, SettingsChoice::Bool, 0, {}}};
    using Values = std::vector<std::pair<std::string, int32_t>>;
    // Every answered pair ends up either in the taken values or in the refused count. The pair of
    // colorMode answers shows it: 0 is taken, and 1, although on the list, adds one to the
    // refused.
    struct Case {
        const char* name;
        Values answered;
        Values taken;
        size_t refused;
    };
    // Both numbers outside the range are close calls: 50 is a whole step below the minimum of 100,
    // and 601 is one above the maximum of 600. The setting names the request lacks are refused
    // whatever their value.
    const Case cases[] = {
        {"each offered kind",
         {{"colorMode", 1}, {"resolution", 300}, {"duplex", 1}},
         {{"colorMode", 1}, {"resolution", 300}, {"duplex", 1}},
         0},
        {"a setting the window did not offer", {{"paperSize", 5}, {"brightness", 3}}, {}, 2},
        {"not an item of the list", {{"colorMode", 7}}, {}, 1},
        {"outside the range", {{"resolution", 50}, {"resolution", 601}}, {}, 2},
        {"range ends", {{"resolution", 100}}, {{"resolution", 100}}, 0},
        {"a bool that is neither 0 nor 1", {{"duplex", 2}}, {}, 1},
        {"named twice: the first", {{"colorMode", 0}, {"colorMode", 1}}, {{"colorMode", 0}}, 1},
    };
    for (const Case& c : cases) {
        SettingsAnswer answer;
        answer.action = SettingsAnswer::Accept;
        answer.values = c.answered;
        // One entry is added for each refused pair. Just their number is compared, so the wording
        // of the entries can change without touching this test.
        std::vector<std::string> refused;
        EXPECT_EQ(offeredValues(request, answer, &refused), c.taken) << c.name;
        EXPECT_EQ(refused.size(), c.refused) << c.name;
    }
}

// The window program stood in for by shell scripts: what reaches the driver, and that closing ends
// even a program that does not end by itself.
class SettingsWindowRun : public PrivateFoldersTest {
protected:
    // An executable script with `body` after its first line.
    static std::string script(const std::string& name, const std::string& body) {
        const char* tmp = std::getenv("TMPDIR");
        const std::string path = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + name;
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement. It must be closed before the script is run, since starting a file that is
        // still open for writing can fail as busy.
        std::ofstream(path) << "#!/bin/sh\n" << body << "\n";
        ::chmod(path.c_str(), 0755);
        return path;
    }
    // The scripts below answer colorMode 1, which is one of the items offered here.
    static SettingsRequest request() {
        SettingsRequest r;
        r.device = "VORLASCAN R700";
        r.choices = {{SettingColorMode, SettingsChoice::List, 2, {0, 1, 2}}};
        return r;
    }
    // Opens the window and waits for its answer (at most 20 s).
    static std::optional<SettingsAnswer> answerOf(const std::string& program) {
        // The callback refers to this promise, so the promise is declared before the window and
        // therefore destroyed after it, on the early returns too. A second call of the callback
        // would throw, because a promise takes its value once.
        std::promise<SettingsAnswer> answered;
        std::future<SettingsAnswer> answer = answered.get_future();
        std::unique_ptr<SettingsWindow> window =
            SettingsWindow::open(program, request(), [&](const SettingsAnswer& a) { answered.set_value(a); });
        if (!window) return std::nullopt;
        if (answer.wait_for(std::chrono::seconds(20)) != std::future_status::ready) return std::nullopt;
        return answer.get();
    }
};

TEST_F(SettingsWindowRun, TheAnswerComesOnItsOwnDescriptorAndNothingElseCounts) {
    // The request arrives on the standard input, whole.
    const std::string checkRequest =
        "read first; [ \"$first\" = 'vlsane-settings 1' ] || exit 9; cat >/dev/null; ";
    struct Case {
        const char* name;
        std::string body;
        SettingsAnswer::Action action;
        size_t values;
    };
    // Each script first checks the request's opening line and then reads to the end of its input,
    // which comes only when the driver closes its side. A wrong opening line makes it exit without
    // an answer, and that also reads as Cancel, so it is the Accept and Scan cases that prove the
    // request arrived.
    const Case cases[] = {
        {"an answer", checkRequest + "printf 'set colorMode 1\\naccept\\n' >&3", SettingsAnswer::Accept, 1},
        {"a stray line on the standard output first",
         checkRequest + "echo cancel; echo garbage; printf 'set colorMode 1\\nscan\\n' >&3",
         SettingsAnswer::Scan, 1},
        {"an answer on the standard output only", checkRequest + "printf 'set colorMode 1\\naccept\\n'",
         SettingsAnswer::Cancel, 0},
        {"a program that dies without a word", checkRequest + "kill -9 $$", SettingsAnswer::Cancel, 0},
        {"a program that ends before its last word", checkRequest + "printf 'set colorMode 1\\n' >&3; exit 3",
         SettingsAnswer::Cancel, 0},
        {"an oversized answer",
         checkRequest + "yes 'set colorMode 1' | head -c " + std::to_string(LongestAnswer + 100) +
             " >&3; echo >&3; echo accept >&3",
         SettingsAnswer::Cancel, 0},
    };
    int number = 0;
    // In the oversized case the filler may be cut in the middle of a line. The bare echo ends that
    // line, so "accept" stands whole on its own, and the length alone is what turns the answer
    // into a Cancel.
    for (const Case& c : cases) {
        const std::string program = script("window-" + std::to_string(++number), c.body);
        const std::optional<SettingsAnswer> answer = answerOf(program);
        // A missing answer must stop the test here, as the lines below dereference the optional.
        ASSERT_TRUE(answer) << c.name << ": no answer";
        EXPECT_EQ(answer->action, c.action) << c.name;
        EXPECT_EQ(answer->values.size(), c.values) << c.name;
    }
}

// The answer is taken at its last word: a program still ending, or one that left the descriptor to a
// program of its own, does not keep it back (the program here ends only once the answer has come).
TEST_F(SettingsWindowRun, TheAnswerIsTakenAtItsLastWordWhileTheDescriptorStaysOpen) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = std::string(tmp && *tmp ? tmp : "/tmp") + "/";
    struct Case {
        const char* name;
        std::string tail; // after the answer; ends once the file "released" is there
    };
    // Also ends once the test's folder is gone, so that no program outlives the test.
    const std::string waitForRelease =
        "while [ -d '" + folder + "' ] && [ ! -e '" + folder + "released' ]; do sleep 0.05; done";
    // In the first case the shell itself lingers. In the second it exits at once, but its
    // background subshell has inherited descriptor 3, so the reader sees no end of file there
    // although the program is gone.
    const Case cases[] = {
        {"a slow end", waitForRelease},
        {"a grandchild holding the descriptor", "( " + waitForRelease + " ) & exit 0"},
    };
    int number = 0;
    // The release file of the case before is removed first. If it stayed, the next program would
    // end at once and the descriptor would close, which is the very thing this test has to hold
    // back.
    for (const Case& c : cases) {
        ::unlink((folder + "released").c_str());
        const std::string program =
            script("lingering-window-" + std::to_string(++number),
                   "cat >/dev/null; printf 'set colorMode 1\\nscan\\n' >&3; " + c.tail);
        std::promise<SettingsAnswer> answered;
        std::future<SettingsAnswer> answer = answered.get_future();
        std::unique_ptr<SettingsWindow> window =
            SettingsWindow::open(program, request(), [&](const SettingsAnswer& a) { answered.set_value(a); });
        ASSERT_TRUE(window) << c.name;
        // The outcome is stored and the programs are released before it is checked, so a failed
        // check does not leave them looping. Creating the file any earlier would let the answer
        // arrive through the descriptor's end.
        const bool came = answer.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        std::ofstream(folder + "released") << "go";
        ASSERT_TRUE(came) << c.name << ": the answer waited for the descriptor's end";
        const SettingsAnswer got = answer.get();
        EXPECT_EQ(got.action, SettingsAnswer::Scan) << c.name;
        EXPECT_EQ(got.values, (std::vector<std::pair<std::string, int32_t>>{{"colorMode", 1}})) << c.name;
        window.reset();
    }
}

TEST_F(SettingsWindowRun, ClosingEndsAWindowThatIgnoresTheRequestToEnd) {
    const char* tmp = std::getenv("TMPDIR");
    const std::string pidFile = std::string(tmp && *tmp ? tmp : "/tmp") + "/stubborn.pid";
    // The trap is set before the pid is written, so once the pid can be read the program surely
    // ignores TERM. Closing sooner could end it by the ordinary signal and never reach the kill.
    const std::string program =
        script("stubborn-window", "trap '' TERM; echo $$ > '" + pidFile + "'; while :; do sleep 0.1; done");
    bool answered = false;
    std::unique_ptr<SettingsWindow> window =
        SettingsWindow::open(program, request(), [&](const SettingsAnswer&) { answered = true; });
    ASSERT_TRUE(window);
    pid_t pid = 0;
    // Waits up to 2000 times 10 ms, about 20 s. The shell creates the file before writing to it,
    // so a missing or still empty file leaves the pid at 0 and is opened afresh on the next pass.
    for (int i = 0; i < 2000 && pid <= 0; ++i) {
        std::ifstream(pidFile) >> pid;
        if (pid <= 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(pid, 0);
    window.reset(); // returns: the program is killed after the grace time
    EXPECT_FALSE(answered) << "a closed window's answer is not handed on";
    // Signal 0 delivers nothing and just asks whether the process exists. A dead child that nobody
    // has waited for still exists, so a failure here shows that closing also collected it.
    EXPECT_NE(::kill(pid, 0), 0) << "the program is gone and reaped";
}

TEST_F(SettingsWindowRun, TheWindowOutlivesTheThreadThatOpenedIt) {
    // It ends with its host, not with whichever of the host's threads asked for it.
    const std::string program = script("slow-window", "cat >/dev/null; sleep 0.5; printf 'accept\\n' >&3");
    std::promise<SettingsAnswer> answered;
    std::future<SettingsAnswer> answer = answered.get_future();
    std::unique_ptr<SettingsWindow> window;
    // The thread has ended by the close of this statement, while the script still sleeps for half
    // a second. On Linux a parent-death signal follows the creating thread, not the process, so a
    // program tied that way would die in its sleep and the answer would be Cancel.
    std::thread([&] {
        window =
            SettingsWindow::open(program, request(), [&](const SettingsAnswer& a) { answered.set_value(a); });
    }).join();
    ASSERT_TRUE(window);
    ASSERT_EQ(answer.wait_for(std::chrono::seconds(20)), std::future_status::ready);
    EXPECT_EQ(answer.get().action, SettingsAnswer::Accept);
}

TEST(SettingsWindowLanguage, TheHostsLanguageThenTheLocale) {
    // Any Chinese locale gives "zh_CN", as the zh_TW row shows, and everything else gives "en". A
    // non-empty LC_ALL decides even when its language is not Chinese: with de_DE there, the zh_CN
    // in LANG is not consulted.
    struct Case {
        int32_t hostLanguage;
        const char* lcAll;
        const char* lang;
        const char* expected;
    };
    // This test program has no language library: without a host language the locale decides.
    const Case cases[] = {
        {37, "C", "C", "zh_CN"},       // TWLG_CHINESE
        {39, "C", "C", "zh_CN"},       // TWLG_CHINESE_SIMPLIFIED
        {2, "zh_CN.UTF-8", "", "en"},  // TWLG_ENGLISH wins over the locale
        {13, "zh_CN.UTF-8", "", "en"}, // TWLG_USA
        {-1, "zh_CN.UTF-8", "C", "zh_CN"},
        {-1, "", "zh_TW.UTF-8", "zh_CN"}, // LC_ALL empty: LANG
        {-1, "de_DE.UTF-8", "zh_CN", "en"},
        {-1, "", "", "en"},
    };
    // LC_MESSAGES ranks between LC_ALL and LANG, so it is removed; a value from the surrounding
    // environment would otherwise decide the rows whose LC_ALL is empty.
    for (const Case& c : cases) {
        ::setenv("LC_ALL", c.lcAll, 1);
        ::setenv("LANG", c.lang, 1);
        ::unsetenv("LC_MESSAGES");
        EXPECT_EQ(SettingsWindow::chooseLanguage(c.hostLanguage), c.expected)
            << c.hostLanguage << " " << c.lcAll << " " << c.lang;
    }
}

TEST(SettingsWindowProgram, TheWindowProgramLiesBesideTheDriver) {
    // The window program is built 64-bit only; a 32-bit driver finds it in the program folder beside
    // its own, which a 32-bit test program does not stand in.
    if (sizeof(void*) == 4) GTEST_SKIP() << "the window program is built 64-bit only";
    const std::string program = SettingsWindow::programPath();
    // Checked first, so that a program that was not found is reported as such and not as a wrong
    // name.
    ASSERT_FALSE(program.empty());
    EXPECT_NE(program.find("vlsane-settings"), std::string::npos);
}

} // namespace
} // namespace vlsane::test
